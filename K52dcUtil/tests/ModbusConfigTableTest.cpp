// The Modbus configuration table messages: known to the generated pool from
// the start, their completeness rules, and their bytes.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include "proto/ModbusConfigTable.pb.h"

namespace {

TEST(ModbusConfigTable, RegisteredUnderItsPathAtStart)
{
    // The lookup matches the exact path the message file was registered under, so moving the file
    // or generating it from another root makes this null. The assertion stops the test there
    // because the lines below dereference the result.
    const auto* file = google::protobuf::DescriptorPool::generated_pool()->FindFileByName(
        "proto/ModbusConfigTable.proto");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->package().empty());
    ASSERT_EQ(file->message_type_count(), 2);
    EXPECT_EQ(file->message_type(0)->name(), "Server");
    EXPECT_EQ(file->message_type(1)->name(), "ModbusBlock");
    const auto* ip = file->message_type(0)->FindFieldByName("IP");
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(ip->number(), 3);
    EXPECT_EQ(ip->type(), google::protobuf::FieldDescriptor::TYPE_UINT32);
    google::protobuf::FileDescriptorProto proto;
    file->CopyTo(&proto);
    // The size covers every name, number, type and label in the descriptor, so an added field or a
    // longer name shows here. A rename of equal length does not.
    EXPECT_EQ(proto.SerializeAsString().size(), 196u);
}

TEST(ModbusConfigTable, ServerNeedsItsIdAndABlockEveryField)
{
    Server server;
    server.set_label("Pompe");
    server.set_ip(0xC0A80001);
    EXPECT_FALSE(server.IsInitialized());
    // Setting the id alone turns the answer from false to true, which shows that it was the one
    // required field missing.
    server.set_id(2);
    EXPECT_TRUE(server.IsInitialized());

    const std::vector<void (*)(ModbusBlock&)> setters = {
        [](ModbusBlock& b) { b.set_block_id(1); },     [](ModbusBlock& b) { b.set_server_id(2); },
        [](ModbusBlock& b) { b.set_start_address(3); }, [](ModbusBlock& b) { b.set_quantity(4); },
        [](ModbusBlock& b) { b.set_function_code(5); },
    };
    // Each pass sets four of the five fields and leaves one out. The failure text prints the
    // position in the list, counted from 1, so the setters' order decides which field it points
    // to.
    for (std::size_t missing = 0; missing < setters.size(); ++missing) {
        ModbusBlock block;
        for (std::size_t i = 0; i < setters.size(); ++i)
            if (i != missing)
                setters[i](block);
        EXPECT_FALSE(block.IsInitialized()) << "field " << missing + 1;
    }
}

TEST(ModbusConfigTable, RoundTripThroughBytes)
{
    Server server;
    server.set_id(7);
    // The label holds a character of three UTF-8 bytes, so the round trip covers text beyond
    // ASCII.
    server.set_label("Station \xE2\x82\xAC");
    server.set_ip(0x0A000102);
    Server serverBack;
    ASSERT_TRUE(serverBack.ParseFromString(server.SerializeAsString()));
    EXPECT_EQ(serverBack.id(), 7u);
    EXPECT_EQ(serverBack.label(), server.label());
    EXPECT_EQ(serverBack.ip(), 0x0A000102u);

    ModbusBlock block;
    block.set_block_id(12);
    block.set_server_id(7);
    block.set_start_address(40001);
    block.set_quantity(8);
    block.set_function_code(3);
    ModbusBlock blockBack;
    ASSERT_TRUE(blockBack.ParseFromString(block.SerializeAsString()));
    EXPECT_EQ(blockBack.SerializeAsString(), block.SerializeAsString());
    EXPECT_EQ(blockBack.start_address(), 40001u);
    EXPECT_EQ(blockBack.function_code(), 3u);
    // Without its required fields a message does not parse.
    ModbusBlock partial;
    // A Server with nothing set serializes to zero bytes, which is well-formed input for any
    // message. The parse therefore fails only on the missing required fields. The partial form is
    // needed because the Server lacks its own id.
    EXPECT_FALSE(partial.ParseFromString(Server().SerializePartialAsString()));
}

}  // namespace

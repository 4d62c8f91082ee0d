// The loader's request and response messages: completeness rules, and the
// same bytes read field for field by the workshop's C++ code and the loader's
// protobuf-c code.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DC46_Msg.pb.h"
#include "ProtobufCSide.h"

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// Returns count consecutive byte values from first on, wrapping after 256: Bytes(2, 1) is 0x01
// 0x02. Long results contain zero bytes, so data cut at a NUL would show up in a comparison.
std::string Bytes(std::size_t count, char first)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(first + i);
    return bytes;
}

// The fields present in a message, named and written as ProtobufCSide.h says.
void Describe(const Message& message, const std::string& prefix, std::map<std::string, std::string>& out)
{
    const auto* reflection = message.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    // ListFields returns only the fields that are set, so an absent field gets no key, while one
    // explicitly set to 0 does. Comparing two maps therefore compares presence as well as values.
    reflection->ListFields(message, &fields);
    for (const FieldDescriptor* field : fields) {
        const std::string name = prefix + field->name();
        switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_UINT32:
            out[name] = std::to_string(reflection->GetUInt32(message, field));
            break;
        case FieldDescriptor::CPPTYPE_ENUM:
            // The enum goes in as its number, so ENDIAN_BIG is written as "1", whatever its
            // symbolic name.
            out[name] = std::to_string(reflection->GetEnumValue(message, field));
            break;
        case FieldDescriptor::CPPTYPE_STRING: {
            const std::string value = reflection->GetString(message, field);
            // Bytes get their length in front, "abc" becoming "3:abc"; plain text stays as it is.
            out[name] = field->type() == FieldDescriptor::TYPE_BYTES
                            ? std::to_string(value.size()) + ":" + value
                            : value;
            break;
        }
        case FieldDescriptor::CPPTYPE_MESSAGE:
            // The dotted prefix keeps equal names in different submessages apart, as in
            // "ZoneTabConf.len". A submessage that is present but empty adds no key, so these maps
            // cannot show its presence.
            Describe(reflection->GetMessage(message, field), name + ".", out);
            break;
        default:
            // A field type without a case fails the running test instead of being left out
            // silently; the loop then goes on with the next field.
            ADD_FAILURE() << "unexpected field type of " << name;
        }
    }
}

std::map<std::string, std::string> Describe(const Message& message)
{
    std::map<std::string, std::string> out;
    Describe(message, "", out);
    return out;
}

TEST(LoaderMessages, RequestNeedsOrderDestinationAndEveryZoneLength)
{
    ::RequestChargeur request;
    request.set_destinataire(5);
    EXPECT_FALSE(request.IsInitialized()) << "no Ordre";
    request.set_ordre(9);
    EXPECT_TRUE(request.IsInitialized());

    // Touching the zone makes it present, and IsInitialized descends into present submessages, so
    // the request becomes incomplete again although its own required fields are set.
    request.mutable_zoneprog()->set_data("abc");
    EXPECT_FALSE(request.IsInitialized()) << "a zone without len";
    // The partial serializer is needed because the normal one requires a complete message; it lets
    // the incomplete bytes reach the C reader.
    EXPECT_FALSE(ReadRequestWithProtobufC(request.SerializePartialAsString()));
    request.mutable_zoneprog()->set_len(3);
    EXPECT_TRUE(request.IsInitialized());

    request.mutable_commparam();  // Com_Type has no required field
    EXPECT_TRUE(request.IsInitialized());

    // The loader refuses what the workshop refuses.
    ::RequestChargeur noOrder;
    noOrder.set_destinataire(3);
    EXPECT_FALSE(ReadRequestWithProtobufC(noOrder.SerializePartialAsString()));
}

TEST(LoaderMessages, ResponseNeedsResultOrderAndWholeIdentity)
{
    ::RespChargeur response;
    response.set_cr(0);
    response.set_ordre(0);
    response.mutable_id()->set_num_dc(46);
    response.mutable_id()->set_version(2);
    const std::string partial = response.SerializePartialAsString();

    ::RespChargeur parsed;
    EXPECT_FALSE(parsed.ParseFromString(partial)) << "Id without indice";
    EXPECT_FALSE(ReadResponseWithProtobufC(partial));

    // An explicit 0 counts as present, which is all a required field asks for.
    response.mutable_id()->set_indice(0);
    // ParseFromString clears its target first, so nothing from the failed parse above remains in
    // parsed.
    ASSERT_TRUE(parsed.ParseFromString(response.SerializeAsString()));
    EXPECT_EQ(parsed.id().num_dc(), 46u);

    ::RespChargeur noOrder;
    noOrder.set_cr(0);
    EXPECT_FALSE(parsed.ParseFromString(noOrder.SerializePartialAsString()));
}

TEST(LoaderMessages, OnlyTwoByteOrders)
{
    EXPECT_TRUE(::endianness_IsValid(::ENDIAN_LITTLE));
    EXPECT_TRUE(::endianness_IsValid(::ENDIAN_BIG));
    EXPECT_EQ(::ENDIAN_BIG, 1);
    EXPECT_FALSE(::endianness_IsValid(2));

    // Field 15 = 2 on the wire is not read as a byte order.
    ::RequestChargeur request;
    request.set_destinataire(1);
    request.set_ordre(6);
    // 0x78 is the tag (15 << 3) | 0, field 15 as a varint, and 0x02 its value. The bytes are
    // appended by hand to bypass the typed setter.
    const std::string bytes = request.SerializeAsString() + std::string("\x78\x02", 2);
    ::RequestChargeur parsed;
    // An unknown enum number does not fail the parse: the value goes to the unknown fields and
    // endians stays unset.
    ASSERT_TRUE(parsed.ParseFromString(bytes));
    EXPECT_FALSE(parsed.has_endians());
}

TEST(LoaderMessages, RequestReadsAlikeOnBothSides)
{
    ::RequestChargeur request;
    request.set_destinataire(5);
    request.set_ordre(9);
    request.mutable_commparam()->set_ipadress(0x0A01A8C0);
    request.mutable_commparam()->set_tcpport(42424);
    request.mutable_commparam()->set_sslpeername("controller");
    request.mutable_commparam()->set_conditioncomsouhaitees(1);
    request.mutable_commparam()->set_portcom("ttyUSB0");
    request.mutable_datacmdcr()->set_len(2);
    request.mutable_datacmdcr()->set_data(Bytes(2, 1));
    request.mutable_zoneprog()->set_len(20480);
    // 20480 bytes run through all 256 byte values 80 times.
    request.mutable_zoneprog()->set_data(Bytes(20480, 7));
    request.mutable_zonetabconf()->set_len(847);  // announced, not carried
    request.set_endians(::ENDIAN_BIG);
    request.set_sizezonedata(77);
    request.set_adressedeplacement(0x1000);
    request.set_nomdefichier("/tmp/x.bin");
    // Each mutable_ call creates its zone inside the request, which keeps ownership; the loop only
    // borrows the pointers.
    for (auto* zone : {request.mutable_binaire2send(), request.mutable_zoneinit(),
                       request.mutable_zoneparam(), request.mutable_zonemetier(),
                       request.mutable_zonecontact(), request.mutable_zonemessage(),
                       request.mutable_zonelabels(), request.mutable_zoneparamcf(),
                       request.mutable_zonemetierslot(), request.mutable_zoneheure(),
                       request.mutable_zonelangues(), request.mutable_zoneservermodbustable(),
                       request.mutable_zoneclientmodbustable()}) {
        zone->set_len(3);
        zone->set_data(Bytes(3, 'a'));
    }
    const std::string bytes = request.SerializeAsString();

    const auto c = ReadRequestWithProtobufC(bytes);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->fields, Describe(request));
    EXPECT_EQ(c->fields.at("ZoneTabConf.len"), "847");
    EXPECT_EQ(c->fields.count("ZoneTabConf.data"), 0u);

    ::RequestChargeur again;
    // The way back: what the C side packed again must yield the same fields in C++. Descriptions
    // are compared, not raw bytes, so the encodings themselves may differ.
    ASSERT_TRUE(again.ParseFromString(c->repacked));
    EXPECT_EQ(Describe(again), Describe(request));
}

TEST(LoaderMessages, ResponseReadsAlikeOnBothSides)
{
    ::RespChargeur response;
    response.set_cr(0);
    response.set_ordre(3);
    response.set_presencemdp(1);
    response.set_mdp(Bytes(8, 'a'));
    response.set_erreur(4);
    response.mutable_id()->set_num_dc(46);
    response.mutable_id()->set_version(2);
    response.mutable_id()->set_indice(0);
    const auto* descriptor = response.GetDescriptor();
    // Fills the bytes fields through reflection, so a new singular one is covered without editing
    // this loop. Length and first character both depend on the index, for example 9 bytes from 'E'
    // at index 4, so swapped fields would be noticed. MDP keeps the 8 bytes set above.
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const FieldDescriptor* field = descriptor->field(i);
        if (field->type() == FieldDescriptor::TYPE_BYTES && field->name() != "MDP")
            response.GetReflection()->SetString(&response, field, Bytes(5 + i, char('A' + i)));
    }
    const auto c = ReadResponseWithProtobufC(response.SerializeAsString());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->fields, Describe(response));
    // Equal maps could still both lack a field; the fixed count rules that out. The identity gives
    // three keys instead of one: 22 + 3 = 25.
    EXPECT_EQ(c->fields.size(), 25u);  // 23 fields, the identity as its three

    ::RespChargeur again;
    ASSERT_TRUE(again.ParseFromString(c->repacked));
    EXPECT_EQ(Describe(again), Describe(response));
}

TEST(LoaderMessages, RegisteredBesideTheControllerFrames)
{
    // The generated pool knows the schemas whose generated code is linked into this program, and
    // its lookups return null for unknown names. Message names are looked up with their package:
    // RequestChargeur has none, SoftwareMessage sits in OSTRANE.
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    EXPECT_NE(pool->FindFileByName("DC46_Msg.proto"), nullptr);
    EXPECT_NE(pool->FindFileByName("ostrane.proto"), nullptr);
    EXPECT_NE(pool->FindMessageTypeByName("RequestChargeur"), nullptr);
    EXPECT_NE(pool->FindMessageTypeByName("OSTRANE.SoftwareMessage"), nullptr);
}

} // namespace

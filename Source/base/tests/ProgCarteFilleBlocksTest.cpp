// The daughter-board configuration's operations for the program's blocks:
// server ids, shared servers, message entries, channels and recipients.
#include "base/BaseDestinataire.h"
#include "base/ProgCarteFille.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Exercises how the daughter-board configuration keeps its tables consistent: Modbus servers are
// numbered, recognised by label and address and dropped when the last request using them goes,
// while messages, channels and recipients are reached by number. The helper here builds a zeroed
// server record, so that the bytes after the label compare equal.
std::unique_ptr<ModbusServerRecord> Server(const char* label, std::uint32_t address)
{
    auto record = std::make_unique<ModbusServerRecord>();
    std::memset(record.get(), 0, sizeof *record);
    std::memcpy(record->Label, label, std::strlen(label));
    record->Address = address;
    return record;
}

}  // namespace

TEST(ProgCarteFilleBlocksTest, ServerIdsAndSharedServers)
{
    CProgCarteFille carte;
    EXPECT_EQ(carte.AddModbusServer(Server("A", 1)), 0u);
    EXPECT_EQ(carte.AddModbusServer(Server("B", 2)), 1u);
    EXPECT_EQ(carte.AddModbusServer(Server("C", 3)), 2u);
    carte.RemoveModbusServer(2);
    EXPECT_EQ(carte.AddModbusServer(Server("D", 4)), 2u);
    carte.RemoveModbusServer(2);
    EXPECT_EQ(carte.AddModbusServer(Server("E", 5)), 2u) << "ids 0, 1 (and 3) taken: 2";
    // The label and address of server 1: its id, its record replaced.
    EXPECT_EQ(carte.AddModbusServer(Server("B", 2)), 1u);
    // Three, because the second B matched label and address and took over entry 1 instead of a new
    // id.
    EXPECT_EQ(carte.GetModbusServerCount(), 3);
    EXPECT_EQ(carte.FindModbusServer(0x101)->Id, 1) << "found by the id's low byte";
    EXPECT_TRUE(carte.FindModbusServerByValue(*Server("E", 5)));
    EXPECT_FALSE(carte.FindModbusServerByValue(*Server("E", 6)));
    // A missing record answers 0, which is also a valid id, so the answer alone does not show a
    // failure.
    EXPECT_EQ(carte.AddModbusServer(nullptr), 0u);

    // In these records the first number is the block and the second the server it uses, here 1 for
    // both.
    carte.AddModbusBlock(std::make_unique<ModbusClientRecord>(ModbusClientRecord{10, 1, 0, 8, 3}));
    carte.AddModbusBlock(std::make_unique<ModbusClientRecord>(ModbusClientRecord{11, 1, 8, 8, 3}));
    EXPECT_EQ(carte.RemoveModbusBlock(10, true), 1);
    EXPECT_NE(carte.FindModbusServer(1), nullptr) << "request 11 still uses it";
    EXPECT_EQ(carte.RemoveModbusBlock(11, true), 1);
    EXPECT_EQ(carte.FindModbusServer(1), nullptr);
    EXPECT_EQ(carte.RemoveModbusBlock(11, true), 0);
}

TEST(ProgCarteFilleBlocksTest, MessagesChannelsAndRecipients)
{
    CProgCarteFille carte;
    MessageRecord record;
    InitMessageRecord(record, false, false);
    record.Kind = 1;
    EXPECT_EQ(carte.CompareMessage(3, record), 1) << "a free entry differs";
    carte.SetMessage(record, 3);
    EXPECT_EQ(carte.Messages().MessageSlots[3], 3);
    EXPECT_EQ(carte.CompareMessage(3, record), 0);
    MessageRecord back;
    EXPECT_EQ(carte.GetMessage(3, back), 1);
    EXPECT_EQ(back.Kind, 1u);
    EXPECT_EQ(carte.GetMessage(27, back), 0);
    carte.SetMessage(record, 27);
    // The 27 slots are numbered 0 to 26. Past them GetMessage answers 0 and CompareMessage also 0,
    // the same as for equal messages.
    EXPECT_EQ(carte.CompareMessage(27, record), 0);

    // A 0 sets the channel's bit and a 1 clears it. Channels count from 1, so 9 and 16 are bits 0
    // and 7 of the second byte, 0x01 + 0x80 = 0x81; 0 and 25 are out of range and change nothing.
    for (const int channel : {1, 9, 16, 24, 0, 25})
        carte.SetDatalogChannel(channel, 0);
    const DatalogSettings& log = carte.Settings().Datalog;
    EXPECT_EQ(log.Channels1to8, 0x01);
    EXPECT_EQ(log.Channels9to16, 0x81);
    EXPECT_EQ(log.Channels17to24, 0x80);
    carte.SetDatalogChannel(16, 1);
    EXPECT_EQ(log.Channels9to16, 0x01);

    RecipientZone& zone = carte.Recipients();
    zone.RecipientCount = 2;
    for (RecipientRecord& recipient : zone.Recipients)
        std::memset(&recipient, 0, sizeof recipient);
    std::memcpy(zone.Recipients[1].Name, "Zo\xEB", 3);
    std::memcpy(zone.Recipients[1].Phone, "06 12", 5);
    zone.Recipients[1].Status = 2;
    CBaseAnnuaireDestinataire directory;
    EXPECT_EQ(carte.RecipientsToDirectory(directory), 1);
    ASSERT_EQ(directory.GetCount(), 2);
    const CBaseDestinataire* second = directory.FindByIndex(0x101);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), QStringLiteral("Zoë"));
    EXPECT_EQ(second->GetPhone(), QStringLiteral("0612"));
    EXPECT_EQ(second->GetStatus(), 2);
}

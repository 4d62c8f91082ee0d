/*
 * Checks the element writers and readers by writing records to text, reading the text back and
 * comparing the bytes. The tests share the Image structure, which fills a CarteFilleData with
 * recognisable values and links it to its two Modbus maps. They cover a full round trip, the
 * replacement of repeated blocks by a mark, the masking of passwords, the label table and dotted
 * addresses. Where a field is not carried by the text, the comparison leaves it out or copies it
 * across first.
 */
#include "ElementTestSupport.h"

#include "base/FctLabelRecords.h"
#include "base/FctLabelTable.h"
#include "instru/elements/CarteFilleElements.h"
#include "instru/elements/ScenarioReaders.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// An image with its maps, as the document builds it: unset bytes are 0xFF.
struct Image {
    CarteFilleServerMap servers;
    CarteFilleClientMap clients;
    CarteFilleData data{};

    Image()
    {
        // The fill comes first, as the lines below overwrite parts of it. Records not set here
        // stay at 0xFF and so test how unset entries survive the round trip.
        std::memset(&data, 0xFF, offsetof(CarteFilleData, alignment));
        data.firstMap = &servers;
        data.secondMap = &clients;
        auto& contacts = *reinterpret_cast<RecipientZone*>(data.contacts);
        contacts.RecipientCount = 3;
        for (int i = 0; i < 3; ++i) {
            std::memset(&contacts.Recipients[i], 0, sizeof(RecipientRecord));
            std::snprintf(reinterpret_cast<char*>(contacts.Recipients[i].Name), 20, "Contact %d", i);
            // The high bytes are set on purpose: the text carries only the low byte, here 0, 1 or
            // 2.
            contacts.Recipients[i].Status = 0xFFFFFF00u | static_cast<uint32_t>(i);
        }
        auto& messages = *reinterpret_cast<MessageZone*>(data.messages);
        // Only the second message is filled, so its neighbours show that an index is not shifted.
        std::memset(&messages.Messages[1], 0, sizeof(MessageRecord));
        messages.Messages[1].Kind = 2;
        messages.Messages[1].SenderId = 7;
        messages.Messages[1].ReplyId = 9;
        std::strcpy(reinterpret_cast<char*>(messages.Messages[1].Body), "Alarme cuve");
        auto& settings = *reinterpret_cast<SettingsZone*>(data.paramCF);
        std::memset(&settings, 0, sizeof settings);
        std::strcpy(reinterpret_cast<char*>(settings.Smtp.Server), "smtp.example.org");
        // Copies 30 characters without a terminator, so the writer has to find the end by the
        // field's width; the round trip expects exactly 30 letters.
        std::memcpy(settings.Smtp.Login, std::string(40, 'L').c_str(), 30);
        std::memcpy(settings.Smtp.TimeoutOrPort, "0587", 4);
        settings.Datalog.Period = 15;
        // Inserted out of order so that the test can see the output sorted by key. The third value
        // is 100 + id, which gives client 20 the address 120.
        for (uint32_t id : {30u, 10u, 20u})
            clients[id] = std::make_unique<ModbusClientRecord>(ModbusClientRecord{id, 1, 100 + id, 2, 3});
        servers[1] = std::make_unique<ModbusServerRecord>(ModbusServerRecord{1, "Pompe", 0xC0A80102});
    }
};

class CarteFilleElementsTest : public ElementTest {};

TEST_F(CarteFilleElementsTest, ImageRoundTripInKeyOrder)
{
    Image source;
    const std::string text = Write([&](CInstruAcqUnit& unit) {
        // With the compare mode at 0 the second image is written in full and not as a mark. The
        // former mode is put back before the unit is used further.
        const int compare = unit.SetCompareMode(0);
        WriteProgCarteFille(unit, kTraceDataIn, 0, &source.data);
        WriteProgCarteFille(unit, kTraceDataIn, 0, &source.data);
        unit.SetCompareMode(compare);
    });
    // Three contacts are in use, but the zone is written with all its records: 2 * 40 = 80.
    EXPECT_EQ(Count(text, "<CONTACT>"), 80u) << "all 40 records, both times";
    const std::string squeezed = Squeeze(text);
    EXPECT_NE(squeezed.find("<CliCliID>10</CliCliID>"), std::string::npos);
    EXPECT_LT(squeezed.find("<CliCliID>10<"), squeezed.find("<CliCliID>30<"));
    EXPECT_NE(squeezed.find("<SmtpIdent>" + std::string(30, 'L') + "</SmtpIdent>"), std::string::npos);
    EXPECT_NE(squeezed.find("<ServIP>192.168.1.2</ServIP>"), std::string::npos);

    Image read;
    // The constructor has already filled this image with the expected values, so they must be
    // wiped or a reader that did nothing would pass. The wipe stops before `alignment`, and the
    // map pointers have to survive it because the reader reaches the maps only through them.
    std::memset(&read.data, 0, offsetof(CarteFilleData, alignment));
    read.clients.clear();
    read.servers.clear();
    ASSERT_TRUE(ReadProgCarteFilleElement(Find(text, "PROG_CARTE_FILLE"), read.data));
    // Not carried: the SMTP reserved byte, the high bytes of a status and of a message kind.
    const auto keep = [&](uint8_t* to, const uint8_t* from, size_t offset, size_t count) {
        std::memcpy(to + offset, from + offset, count);
    };
    keep(read.data.paramCF, source.data.paramCF, offsetof(SmtpSettings, Reserved), 1);
    for (int i = 0; i < kCarteFilleRecipients; ++i)
        keep(read.data.contacts, source.data.contacts, 1 + i * sizeof(RecipientRecord) + 100, 3);
    for (int i = 0; i < kCarteFilleMessages; ++i)
        keep(read.data.messages, source.data.messages, kCarteFilleMessages + i * sizeof(MessageRecord) + 1, 3);
    // The maps lie outside this range and are checked separately below.
    EXPECT_EQ(std::memcmp(&read.data, &source.data, offsetof(CarteFilleData, alignment)), 0);
    ASSERT_EQ(read.clients.size(), 3u);
    EXPECT_EQ(read.clients.at(20)->Address, 120u);
    ASSERT_EQ(read.servers.size(), 1u);
    const uint32_t address = read.servers.at(1)->Address;  // a packed field: copied before comparing
    EXPECT_EQ(address, 0xC0A80102u);
    EXPECT_STREQ(reinterpret_cast<const char*>(read.servers.at(1)->Label), "Pompe");
}

TEST_F(CarteFilleElementsTest, ResponsesRepeatZonesAndSeeChangedModbusRecords)
{
    Image source;
    const std::string text = Write([&](CInstruAcqUnit& unit) {
        WriteProgCarteFille(unit, kTraceDataOut, 0, &source.data);
        WriteZoneContact(unit, kTraceDataOut, 1, reinterpret_cast<const RecipientZone*>(source.data.contacts));
        WriteZoneContact(unit, kTraceDataOut, 1, reinterpret_cast<const RecipientZone*>(source.data.contacts));
        WriteModbusClients(unit, kTraceDataOut, 1, &source.clients);
        WriteModbusClients(unit, kTraceDataOut, 1, &source.clients);
        // Changes a record reached only through a map pointer. The image's own bytes stay the
        // same, so the writer must compare the records as well to notice it.
        source.clients[20]->Quantity = 9;
        WriteProgCarteFille(unit, kTraceDataOut, 0, &source.data);
    });
    const std::string squeezed = Squeeze(text);
    // The key is the unit's command and section: both later zones, and the
    // zone inside the changed image, repeat the first.
    EXPECT_EQ(Count(squeezed, "<ZONE_CONTACT>...</ZONE_CONTACT>"), 3u);
    // Three clients in each of four writings: two images and two direct calls, 12 in all.
    EXPECT_EQ(Count(squeezed, "<CliModbus>"), 3u * 4u) << "maps are always written in full";
    EXPECT_EQ(Count(squeezed, "<PROG_CARTE_FILLE>...</PROG_CARTE_FILLE>"), 0u) << "a changed Modbus record is seen";
}

TEST_F(CarteFilleElementsTest, SecretsAreMaskedAndRefused)
{
    Image source;
    auto& settings = *reinterpret_cast<SettingsZone*>(source.data.paramCF);
    std::strcpy(reinterpret_cast<char*>(settings.Smtp.Password), "s3cret");
    const std::string text = Write([&](CInstruAcqUnit& unit) {
        WriteSmtpServer(unit, kTraceDataOut, 0, &settings.Smtp);
        WriteFtpServer(unit, kTraceDataOut, 0, &settings.Ftp);
        // Written a second time unchanged, which for a block without a password would be the case
        // for a repeat mark.
        WriteSmtpServer(unit, kTraceDataOut, 0, &settings.Smtp);
    });
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_EQ(Count(text, "<SmtpPwd>********</SmtpPwd>"), 2u) << "a block with a secret is never repeated";
    // The constructor zeroed the settings, so this password is empty. It is written as empty and
    // not masked, which is why the FTP block can be read back below.
    EXPECT_NE(text.find("<FtpPwd></FtpPwd>"), std::string::npos);
    SmtpSettings read{};
    // The mask is not a password: accepting it would store the asterisks in place of the real one.
    EXPECT_FALSE(ReadSmtpServerElement(Find(text, "SMTP_SERVER"), read));
    FtpSettings ftp{};
    EXPECT_TRUE(ReadFtpServerElement(Find(text, "FTP_SERVEUR"), ftp));
}

TEST_F(CarteFilleElementsTest, LabelTableRoundTripAndExactComNames)
{
    std::vector<uint8_t> table(CFctLabelTable::kSize);
    // Runs through 0x21 to 0x7A, so no byte is zero and a field that is not read shows up against
    // the zeroed target. The range includes "&" and "<", which XML has to escape.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(0x21 + i % 90);
    // A default value below zero, written with its sign.
    const int16_t negative = -12;
    std::memcpy(table.data() + GetLabelSectionOffset(kLabelXWin, 2) + 24, &negative, 2);
    const std::string text = Write([&](CInstruAcqUnit& unit) { WriteZoneLabel(unit, kTraceDataIn, 0, table.data()); });
    std::vector<uint8_t> read(table.size(), 0);
    pugi::xml_node node = Find(text, "ZONE_LABEL");
    ASSERT_TRUE(ReadZoneLabelElement(node, read.data()));
    // Everything but the Modbus sections and the check word comes back.
    const size_t carried = GetLabelSectionOffset(kLabelXWout, 3) + 24 * sizeof(LABEL_RECORD);
    EXPECT_EQ(std::memcmp(read.data(), table.data(), carried), 0);
    EXPECT_EQ(read[CFctLabelTable::kWordOffset], 0) << "the check word is not read";

    // Most label names may differ in case, so this rename is accepted. It stays in place for the
    // next check, where the renamed COM section alone causes the refusal.
    node.first_child().set_name("LBLEVENT");
    EXPECT_TRUE(ReadZoneLabelElement(node, read.data()));
    node.child("lblXBINCOM0").set_name("lblxbincom0");
    EXPECT_FALSE(ReadZoneLabelElement(node, read.data()));
}

TEST(DottedAddress, ValidAndInvalidTexts)
{
    // The first number goes to the top byte: 10 becomes 0x0A and the final 1 the lowest byte.
    EXPECT_EQ(ParseDottedAddress("10.0.0.1"), 0x0A000001u);
    EXPECT_EQ(ParseDottedAddress("255.255.255.255"), 0xFFFFFFFFu);
    // A refused text gives 0. The list covers too few and too many parts, a part above 255,
    // letters, an empty part, a sign and a masked value.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "a.b.c.d", "1..2.3", "-1.2.3.4", "********"})
        EXPECT_EQ(ParseDottedAddress(bad), 0u) << bad;
}

}  // namespace

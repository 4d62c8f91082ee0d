/*
 * Checks the CONFIGURATION element byte by byte against the flat record it is written from. Sample
 * gives a record with recognisable bytes, Trace writes it and returns the text, and the tests read
 * that text back, either as it is or after altering the parsed nodes. Targets prefilled with 0xEE
 * show which bytes a read has touched, including how far it got before failing. Masked secrets are
 * a special case: they can be written but make the read fail, so a round trip needs a record and a
 * GPRS flag that leave nothing masked.
 */
#include "ElementTestSupport.h"

#include "instru/elements/ConfigurationElement.h"
#include "instru/elements/ElementFields.h"
#include "instru/elements/ScenarioReaders.h"

#include <array>
#include <set>

namespace {

// Offsets in the record that the element leaves out: byte 346, the 27 bytes from 469 to 495, and
// byte 847. A field added to or removed from the element must be reflected here.
constexpr std::array<int, 29> kNotCarried = {346, 469, 470, 471, 472, 473, 474, 475, 476, 477, 478, 479, 480, 481, 482,
                                             483, 484, 485, 486, 487, 488, 489, 490, 491, 492, 493, 494, 495, 847};

// Distinct printable bytes, with the passwords clear.
std::array<uint8_t, kConfigurationRecordBytes> Sample()
{
    std::array<uint8_t, kConfigurationRecordBytes> record{};
    // Values run from 0x21 to 0x7A and repeat only after 90 bytes, since 7 and 90 share no factor.
    // The 128-byte name at offset 0 therefore holds every one of them, '<' and '&' included, which
    // puts the escaping to the test.
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<uint8_t>(0x21 + (i * 7) % 90);
    // A password other than zero would be written masked, and the reader refuses a masked element.
    for (int i = 212; i < 216; ++i)
        record[i] = 0;
    return record;
}

class ConfigurationElementTest : public ElementTest {
protected:
    // With gprs false the PIN bytes are written as they are; leaving the flag unknown would mask
    // them, and the text could not be read back.
    std::string Trace(const uint8_t* record, std::optional<bool> gprs = false)
    {
        return Write([&](CInstruAcqUnit& unit) { WriteConfiguration(unit, kTraceDataIn, 0, record, nullptr, gprs); });
    }
};

TEST_F(ConfigurationElementTest, CarriedBytesComeBackAndTheOthersAreUntouched)
{
    const auto source = Sample();
    const pugi::xml_node node = Find(Trace(source.data()), "CONFIGURATION");
    EXPECT_EQ(ChildNodes(node).size(), 136u);
    std::array<uint8_t, kConfigurationRecordBytes> read;
    // Sample stays below 0x7B, so a byte still at 0xEE was certainly not written by the reader.
    read.fill(0xEE);
    ASSERT_TRUE(ReadConfigurationElement(node, read.data()));
    const std::set<int> untouched(kNotCarried.begin(), kNotCarried.end());
    for (int i = 0; i < static_cast<int>(read.size()); ++i)
        EXPECT_EQ(read[i], untouched.count(i) ? 0xEE : source[i]) << "byte " << i;
}

TEST_F(ConfigurationElementTest, ExtensionTriplesAreWrittenHardwareFirst)
{
    auto record = Sample();
    // Bytes 262 to 273 hold 10 to 21. The expected text opens with 19, 20, 21, taken from 271 to
    // 273, and only then gives 10, 11, 12 from the start of the range.
    for (int i = 0; i < 12; ++i)
        record[262 + i] = static_cast<uint8_t>(10 + i);
    const std::string text = Squeeze(Trace(record.data()));
    const size_t at = text.find("<VersHdXCS1>");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at, text.find("<VersBootLoadXCS1>") - at),
              "<VersHdXCS1>19</VersHdXCS1><IdceHdXCS1>20</IdceHdXCS1><RelHdXCS1>21</RelHdXCS1>"
              "<VersBootXCS1>10</VersBootXCS1><IdceBootXCS1>11</IdceBootXCS1><RelBootXCS1>12</RelBootXCS1>");
    EXPECT_NE(text.find("<TypeEAna>"), std::string::npos);
    EXPECT_NE(text.find(" </TypeEAna>"), std::string::npos) << "word32 children end with a blank";
}

TEST_F(ConfigurationElementTest, WrongChildCountOrOrderFailsBeforeReadingThem)
{
    const auto source = Sample();
    const std::string text = Trace(source.data());
    // Applies one change to a freshly parsed element, so changes do not add up from call to call,
    // and returns the target so that a partial read can be inspected.
    const auto fails = [&](const std::function<void(pugi::xml_node)>& change, bool touchesNothing) {
        pugi::xml_node node = Find(text, "CONFIGURATION");
        change(node);
        std::array<uint8_t, kConfigurationRecordBytes> read;
        read.fill(0xEE);
        EXPECT_FALSE(ReadConfigurationElement(node, read.data()));
        if (touchesNothing) {
            EXPECT_EQ(read[0], 0xEE);
        }
        return read;
    };
    fails([](pugi::xml_node node) { node.remove_child(node.last_child()); }, true);
    fails([](pugi::xml_node node) { node.append_child("BufRUF"); }, true);
    // A comment node is enough to make the read fail before the first byte is stored.
    fails([](pugi::xml_node node) { node.prepend_child(pugi::node_comment).set_value("c"); }, true);
    // NomProg and NomProj swapped: NomFich was read before the misplaced name.
    const auto read = fails(
        [](pugi::xml_node node) {
            // After the first renaming two children are called NomProj; the search then starts
            // from the renamed one to reach the other. The number of children stays right, so only
            // the order is wrong.
            node.child("NomProg").set_name("NomProj");
            node.child("NomProj").next_sibling("NomProj").set_name("NomProg");
        },
        false);
    EXPECT_EQ(read[0], source[0]);
    EXPECT_EQ(read[128], 0xEE);
}

TEST_F(ConfigurationElementTest, NamesCaseCodesAndLongTexts)
{
    const auto source = Sample();
    pugi::xml_node node = Find(Trace(source.data()), "CONFIGURATION");
    // Element names are matched without regard to case.
    node.child("NomFich").set_name("nomfich");
    // Of the 200 characters 128 are kept, filling the field completely. Byte 128 already belongs
    // to the next field and must keep its own value.
    node.child("nomfich").text().set(std::string(200, 'x').c_str());
    // Codes are padded with blanks to eight characters, so an empty text gives eight blanks and
    // "AB" gives "AB" and six blanks.
    node.child("Code8Base").text().set("");
    node.child("Code8XCS1").text().set("AB");
    node.child("MdbsSpd").text().set("255");
    std::array<uint8_t, kConfigurationRecordBytes> read{};
    ASSERT_TRUE(ReadConfigurationElement(node, read.data()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read.data()), 128), std::string(128, 'x'));
    EXPECT_EQ(read[128], source[128]) << "no terminating zero beyond the field";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read.data() + 186), 8), "        ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read.data() + 254), 8), "AB      ");
    // The field is a single byte: 255 was accepted above, and 256 is refused instead of wrapping
    // to 0.
    node.child("MdbsSpd").text().set("256");
    EXPECT_FALSE(ReadConfigurationElement(node, read.data()));
}

TEST_F(ConfigurationElementTest, SecretsAreMaskedAndNeverReadBack)
{
    auto record = Sample();
    // This masks PwdPar in all four cases, so the read is refused even where ParamCarteFille is
    // shown.
    record[212] = 0x34;  // PwdPar
    struct Case {
        std::optional<bool> gprs;
        bool pinSet;
        bool masked;
    };
    // A PIN that is set is masked when GPRS is present or unknown and shown when it is absent;
    // with no PIN set there is nothing to mask.
    const Case cases[] = {{true, true, true}, {false, true, false}, {std::nullopt, true, true}, {true, false, false}};
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i)
            record[567 + 25 + i] = c.pinSet ? '1' : 0;
        // These 16 bytes are kept clear so that the PIN alone decides whether the text is masked.
        for (int i = 0; i < 16; ++i)
            record[567 + 45 + i] = 0;
        const pugi::xml_node node = Find(Trace(record.data(), c.gprs), "CONFIGURATION");
        EXPECT_STREQ(node.child("PwdPar").text().get(), kInstruMaskedText);
        EXPECT_STREQ(node.child("PwdMacro").text().get(), "0");
        EXPECT_EQ(std::string(node.child("ParamCarteFille").text().get()) == kInstruMaskedText, c.masked);
        std::array<uint8_t, kConfigurationRecordBytes> read{};
        EXPECT_FALSE(ReadConfigurationElement(node, read.data()));
    }
    // The stored macro password shows only when it says "none".
    const struct {
        uint16_t stored;
        const char* shown;
    } kPasswords[] = {{0, "0"}, {kStoredNoMacroPassword, "23845"}, {0x1234, kInstruMaskedText}};
    for (const auto& password : kPasswords) {
        SCOPED_TRACE(password.stored);
        // The password is stored low byte first: 0x1234 puts 0x34 at 214 and 0x12 at 215.
        record[214] = static_cast<uint8_t>(password.stored);
        record[215] = static_cast<uint8_t>(password.stored >> 8);
        EXPECT_STREQ(Find(Trace(record.data(), true), "CONFIGURATION").child("PwdMacro").text().get(), password.shown);
    }
}

}  // namespace

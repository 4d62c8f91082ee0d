// The controller image file and the XML application file.
#include "LoaderHarness.h"

#include "FileSizeLimit.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace loadertest {
namespace {

namespace fs = std::filesystem;

// A bitwise CRC-16/MODBUS, independent of the loader's tables.
std::uint16_t Crc(const std::uint8_t* bytes, std::size_t length)
{
    // This is the reflected form of the CRC: it starts from 0xFFFF, takes each byte into the low
    // half and shifts right, so the polynomial appears as 0xA001. An empty input returns 0xFFFF.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

std::uint32_t Le32(const Bytes& b, std::size_t at)
{
    // The bytes 00 50 00 00 give 0x50 << 8, or 20480. The top byte is widened to 32 unsigned bits
    // before its shift because, as a promoted int, a value of 0x80 or more would run into the sign
    // bit. The caller must make sure that four bytes exist at the offset.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

Bytes ReadFile(const fs::path& path)
{
    // A file that can't be opened reads as an empty vector, so a missing file shows up in the
    // caller's size or content checks and not as an exception.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Builds a configuration table of 847 spaces with three fields set: the code at 186, nine version
// bytes at 201 and a second code at 377. The fields left as spaces matter too: the XML test
// expects an empty code and versions of 20.20.20 from them.
Bytes Table()
{
    Bytes table(847, 0x20);
    const std::string code = "ABCDEFGH";
    std::copy(code.begin(), code.end(), table.begin() + 186);
    // Three groups of three bytes. In the XML the first two of a group print as one hex digit and
    // the third as two, so 1, 2, 3 becomes 1.2.03 and 0xA, 0xB, 0xC becomes A.B.0C.
    const Bytes versions = {1, 2, 3, 0xA, 0xB, 0xC, 4, 5, 6};
    std::copy(versions.begin(), versions.end(), table.begin() + 201);
    // The ampersand and angle brackets are there to force XML escaping.
    const std::string ext2 = "R&D<>xyZ";
    std::copy(ext2.begin(), ext2.end(), table.begin() + 377);
    return table;
}

class FileTest : public ChargeurTest {
protected:
    void SetUp() override
    {
        ChargeurTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "k52loader-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's writable
        // buffer. Each test gets its own folder, which lets the tests count or look for files
        // without seeing those of others.
        folder_ = mkdtemp(pattern.data());
    }
    void TearDown() override
    {
        // The overload with an error code doesn't throw, so a folder that can't be removed doesn't
        // keep the base TearDown from closing the modules.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        ChargeurTest::TearDown();
    }
    // Builds a save request, order 62, with a different pattern seed for each generated zone, so
    // that a zone written in another's place doesn't compare equal. Without fullZones the last
    // four zones are left out of the message altogether.
    RequestChargeur Application(std::uint32_t destination, const fs::path& path, bool fullZones)
    {
        RequestChargeur request = Request(destination, 62);
        request.set_nomdefichier(path.string());
        SetZone(request.mutable_zoneinit(), Pattern(20480, 1));
        SetZone(request.mutable_zoneprog(), Pattern(20480, 2));
        SetZone(request.mutable_zoneparam(), Pattern(16384, 3));
        SetZone(request.mutable_zonemetierslot(), Pattern(1000, 4));
        SetZone(request.mutable_zonemetier(), Pattern(544, 5));
        SetZone(request.mutable_zonetabconf(), Table());
        SetZone(request.mutable_zoneheure(), Pattern(6, 6));
        SetZone(request.mutable_zonelangues(), Pattern(10, 7));
        if (fullZones) {
            SetZone(request.mutable_zonemessage(), Pattern(15959, 8));
            SetZone(request.mutable_zonecontact(), Pattern(4003, 9));
            SetZone(request.mutable_zoneparamcf(), Pattern(459, 10));
            SetZone(request.mutable_zonelabels(), Pattern(15394, 11));
        }
        return request;
    }
    fs::path folder_;
};

// Checks the test's own CRC against the well-known check value for this variant, so that a
// mismatch in the file tests points at the file and not at the helper.
TEST(Crc16Modbus, ReferenceValue)
{
    const std::string text = "123456789";
    EXPECT_EQ(Crc(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0x4B37);
}

TEST_F(FileTest, ImageFileWithEmptyOptionalZones)
{
    const fs::path path = folder_ / "app.bin";
    ASSERT_EQ(Call(Application(6, path, false)), 0);
    const Bytes file = ReadFile(path);
    // The header takes 8 + 12 * 4 = 56 bytes, the twelve zones 95566 and the CRC 2, which makes
    // 95624.
    ASSERT_EQ(file.size(), 95624u);
    // The explicit length of 8 keeps the closing zero byte in the comparison; built from the
    // literal alone, the string would stop after seven characters.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 8), std::string("K7-GPRS\0", 8));
    const std::uint32_t sizes[12] = {20480, 20480, 16384, 1000, 544, 847, 6, 10, 15959, 4003, 459, 15394};
    std::size_t offset = 56;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(Le32(file, 8 + 4 * i), sizes[i]) << i;
        // Zones 8 to 11 were not in the request, yet the file gives them their full length in the
        // header and fills them with zeros. The offsets of the zones therefore don't depend on
        // which optional ones were sent.
        if (i >= 8) {
            EXPECT_TRUE(std::all_of(file.begin() + offset, file.begin() + offset + sizes[i],
                                    [](std::uint8_t b) { return b == 0; }))
                << i;
        }
        offset += sizes[i];
    }
    // The fourth zone starts after the header, two zones of 20480 and one of 16384, at byte 57400.
    EXPECT_EQ(Bytes(file.begin() + 56 + 20480 * 2 + 16384, file.begin() + 56 + 20480 * 2 + 16384 + 1000),
              Pattern(1000, 4));
    // The CRC covers everything before it, header included, and is stored high byte first although
    // the sizes in the header are little-endian.
    const std::uint16_t crc = Crc(file.data(), file.size() - 2);
    EXPECT_EQ(file[file.size() - 2], crc >> 8);
    EXPECT_EQ(file[file.size() - 1], crc & 0xFF);
}

TEST_F(FileTest, XmlFileIsWellFormedText)
{
    const fs::path path = folder_ / "app.xml";
    ASSERT_EQ(Call(Application(7, path, true)), 0);
    const Bytes file = ReadFile(path);
    const std::string text(file.begin(), file.end());
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test that doesn't scan the file.
    EXPECT_EQ(text.rfind("<?xml version='1.0' encoding='utf-8'?>\r\n<UserApplication gamme_produit= \"vexa\">\r\n", 0),
              0u);
    // The eighth character of a code is replaced by X: the table holds ABCDEFGH. The second
    // extension code shows the same, its final Z becoming X.
    EXPECT_NE(text.find("<Code_8>ABCDEFGX</Code_8>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<Code_8_ext1></Code_8_ext1>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<Code_8_ext2>R&amp;D&lt;&gt;xyX</Code_8_ext2>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<vir_soft>\r\n<boot>1.2.03</boot>\r\n<btl>A.B.0C</btl>\r\n<fw>4.5.06</fw>\r\n</vir_soft>"),
              std::string::npos);
    EXPECT_NE(text.find("<vir_ext1>\r\n<boot>X.X.XX</boot>\r\n<btl>20.20.20</btl>\r\n<fw>20.20.XX</fw>"),
              std::string::npos);
    const std::size_t binary = text.find("<Binary>");
    ASSERT_NE(binary, std::string::npos);
    EXPECT_EQ(text.substr(binary + 8, 24), "303041333030303035303030");
    // The first line feed must sit right after the first carriage return, which fails if an
    // earlier line ended in a bare line feed.
    EXPECT_EQ(text.find('\n') , text.find("\r\n") + 1);
    EXPECT_EQ(text.substr(text.size() - 31), "</Binary>\r\n</UserApplication>\r\n");

    // The CRC covers the zone bytes only.
    const std::size_t end = text.find("</Binary>");
    // Twelve entries of 24 characters come first, so the digits of the zones begin 288 characters
    // after the 8 of the opening tag. They end with the two CRC bytes, written as hex like the
    // rest.
    const std::string hex = text.substr(binary + 8 + 12 * 24, end - binary - 8 - 12 * 24);
    Bytes zones;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        zones.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    // Stops before the subtraction below, where a size under 2 would wrap round to a huge unsigned
    // length.
    ASSERT_GT(zones.size(), 2u);
    const std::uint16_t crc = Crc(zones.data(), zones.size() - 2);
    EXPECT_EQ(zones[zones.size() - 2], crc >> 8);
    EXPECT_EQ(zones.back(), crc & 0xFF);

    const std::string command = "xmllint --noout '" + path.string() + "' 2>/dev/null";
    // The shell returns 0 only if xmllint is installed and accepts the file, so the test needs
    // that program on the path.
    EXPECT_EQ(std::system(command.c_str()), 0) << "xmllint accepts the file";
}

TEST_F(FileTest, OrdersOtherThanSavingWriteNothing)
{
    for (std::uint32_t destination : {6u, 7u}) {
        for (std::uint32_t order : {9u, 13u, 42u, 48u, 1u, 46u, 63u}) {
            RequestChargeur request = Application(destination, folder_ / "none", true);
            request.set_ordre(order);
            // These four orders report success for a file destination without creating anything,
            // while the rest are refused with 14. All the requests name the same path, so one look
            // at the end covers both destinations and all seven orders.
            const bool accepted = order == 9 || order == 13 || order == 42 || order == 48;
            EXPECT_EQ(Call(request), accepted ? 0 : 14) << destination << " " << order;
        }
    }
    EXPECT_FALSE(fs::exists(folder_ / "none"));
}

TEST_F(FileTest, BadZonesAndUnwritablePaths)
{
    struct Case {
        const char* name;
        std::uint32_t destination;
        fs::path path;
        // The change is applied to a complete, valid request, so each case has exactly one defect
        // to explain its result: 15 for a bad zone, 91 for a path that can't be written.
        std::function<void(RequestChargeur&)> change;
        std::int32_t result;
    } cases[] = {
        {"short program", 6, folder_ / "a", [](RequestChargeur& r) { SetZone(r.mutable_zoneprog(), Bytes(100, 1)); }, 15},
        {"short message zone", 6, folder_ / "a",
         [](RequestChargeur& r) { SetZone(r.mutable_zonemessage(), Bytes(100, 1)); }, 15},
        {"xml zone of another length", 7, folder_ / "a",
         [](RequestChargeur& r) { SetZone(r.mutable_zoneheure(), Bytes(7, 1)); }, 15},
        {"xml table too short", 7, folder_ / "a",
         [](RequestChargeur& r) { SetZone(r.mutable_zonetabconf(), Bytes(392, 0x41)); }, 15},
        {"xml code not printable", 7, folder_ / "a",
         [](RequestChargeur& r) {
             Bytes table = Table();
             // Byte 187 is the second character of the code, which starts at 186.
             table[187] = 0x01;
             SetZone(r.mutable_zonetabconf(), table);
         },
         15},
        {"no folder", 6, folder_ / "missing" / "a", [](RequestChargeur&) {}, 91},
        {"no folder xml", 7, folder_ / "missing" / "a", [](RequestChargeur&) {}, 91},
        {"device full", 6, "/dev/full", [](RequestChargeur&) {}, 91},
        {"device full xml", 7, "/dev/full", [](RequestChargeur&) {}, 91},
    };
    for (const Case& c : cases) {
        RequestChargeur request = Application(c.destination, c.path, true);
        c.change(request);
        EXPECT_EQ(Call(request), c.result) << c.name;
        // Only targets directly in the test folder can be checked this way. The two device cases
        // name a file that exists beforehand, and the two in the missing folder have no parent to
        // hold one.
        if (c.path.parent_path() == folder_) {
            EXPECT_FALSE(fs::exists(c.path)) << c.name;
        }
    }
    // On Linux, writes to this device fail for want of space. A loader that cleaned up by deleting
    // its target after a failure would have tried to remove the device itself.
    EXPECT_TRUE(fs::exists("/dev/full"));
}

// A disk that fills up while the file is written leaves the previous file
// whole, and no temporary beside it.
TEST_F(FileTest, AFailedWriteLeavesThePreviousFile)
{
    for (std::uint32_t destination : {6u, 7u}) {
        SCOPED_TRACE(destination);
        const fs::path path = folder_ / "app";
        ASSERT_EQ(Call(Application(destination, path, true)), 0);
        const Bytes before = ReadFile(path);
        RequestChargeur changed = Application(destination, path, true);
        SetZone(changed.mutable_zoneprog(), Pattern(20480, 9));
        {
            // The limit is half the size of the file just written, so the new one fails partway
            // through and not at its creation. The block lifts the limit before the retry.
            FileSizeLimit fullDisk(before.size() / 2);
            EXPECT_EQ(Call(changed), 91);
        }
        EXPECT_EQ(ReadFile(path), before);
        // A leftover temporary would make this count 2.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
        // The same request succeeds once the limit is gone, so the earlier 91 came from the disk
        // and not from the changed zone.
        ASSERT_EQ(Call(changed), 0);
        EXPECT_NE(ReadFile(path), before);
        fs::remove(path);
    }
}

} // namespace
} // namespace loadertest

// Target binaries of plug-in blocks and firmware binaries.
#include "DevTestSupport.h"

#include "dev/DevBinaire.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "shell/ProgramFolders.h"

#include <QDir>
#include <QFile>

namespace {

// A target binary with the right checksum plus `checksumError`.
Bytes TargetBinary(const Bytes& data, std::uint32_t checksumError = 0)
{
    // The length comes first as two bytes, low byte first, so the data must stay below 65536
    // bytes.
    Bytes out{static_cast<std::uint8_t>(data.size() & 0xFF), static_cast<std::uint8_t>(data.size() >> 8)};
    out.insert(out.end(), data.begin(), data.end());
    // The sum starts with the length as one number, not with its two bytes. For {1, 2, 3} it is 3
    // + 1 + 2 + 3 = 9, and the file reads 03 00 01 02 03 09 00 00 00.
    std::uint32_t sum = static_cast<std::uint32_t>(data.size());
    for (std::uint8_t byte : data)
        sum += byte;
    AppendLe32(out, sum + checksumError);
    return out;
}

class DevBinaireTest : public DevTest {
protected:
    void SetUp() override
    {
        DevTest::SetUp();
        ui.texts[37163] = QStringLiteral("Erreur lors de la lecture du binaire cible %s.");
    }

    QString Write(const QString& name, const Bytes& bytes)
    {
        const QString path = dir.filePath(name);
        // Names may contain a folder, as in the firmware search test, so the parent folder is
        // created first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    // A controller firmware of four sections (five with `fifth`).
    Bytes ControllerFirmware(std::uint8_t code, std::uint8_t mode, bool fifth = false, std::uint16_t start = 0)
    {
        Bytes out;
        // Section i carries version 1.i and data bytes of 0xA0 + i, so a test can tell from the
        // minor number which section landed in which slot.
        for (int i = 1; i <= (fifth ? 5 : 4); ++i) {
            const Bytes section = Section(Header(code, mode, 1, static_cast<std::uint8_t>(i)), Bytes(8, 0xA0 + i), start);
            out.insert(out.end(), section.begin(), section.end());
        }
        return out;
    }

    QTemporaryDir dir;
};

TEST_F(DevBinaireTest, TargetBinaryChecksum)
{
    const CDevBinaireMetier three(Write(QStringLiteral("t.bk7"), TargetBinary({1, 2, 3})));
    std::uint32_t stored = 0;
    ASSERT_TRUE(three.ReadChecksum(stored));
    EXPECT_EQ(stored, 9u);
    // With a null pointer and length 0 the file's own data is checked. Passing data compares that
    // data with the stored checksum instead: {1, 2, 4} sums to 10, not 9.
    EXPECT_TRUE(three.VerifyChecksum(nullptr, 0));
    const std::uint8_t other[] = {1, 2, 4};
    EXPECT_FALSE(three.VerifyChecksum(other, 3));
    Bytes buffer(2);
    // A buffer that is too small gets 0 rather than a partial read.
    EXPECT_EQ(three.ReadData(buffer.data(), 2), 0u);  // does not fit
    buffer.resize(3);
    EXPECT_EQ(three.ReadData(buffer.data(), 3), 3u);
    EXPECT_EQ(CDevBinaire::ComputeChecksum(buffer.data(), 3), 9u);

    EXPECT_FALSE(CDevBinaire(Write(QStringLiteral("bad.bk7"), TargetBinary({1, 2, 3}, 1))).VerifyChecksum(nullptr, 0));
    // A wrong checksum is an ordinary negative answer and shows no message, unlike a file that
    // cannot be read.
    EXPECT_TRUE(messages.shown().empty());
    // Too long to verify from its file, even with a right checksum.
    EXPECT_FALSE(CDevBinaire(Write(QStringLiteral("big.bk7"), TargetBinary(Bytes(20480, 7)))).VerifyChecksum(nullptr, 0));
    // 19456 bytes still verify and 20480 do not, so the limit for checking from the file lies
    // between these two sizes.
    EXPECT_TRUE(CDevBinaire(Write(QStringLiteral("fits.bk7"), TargetBinary(Bytes(19456, 7)))).VerifyChecksum(nullptr, 0));
}

TEST_F(DevBinaireTest, ShortTargetBinariesAreUnreadable)
{
    // The length field announces 10 bytes but two follow.
    const QString path = Write(QStringLiteral("short.bk7"), {10, 0, 1, 2});
    EXPECT_FALSE(CDevBinaire(path).VerifyChecksum(nullptr, 0));
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().front().text, QStringLiteral("Erreur lors de la lecture du binaire cible ") + path + u'.');
    std::uint16_t length = 0;
    EXPECT_FALSE(CDevBinaire(dir.filePath(QStringLiteral("absent.bk7"))).ReadDataLength(length));
}

TEST_F(DevBinaireTest, SerialAndEthernetControllerFirmware)
{
    auto controller = MakeController("51741103", 1);
    const CDevBinaireDevice serial(Write(QStringLiteral("s.bk7"), ControllerFirmware(7, 2)), controller.get(), false);
    ASSERT_TRUE(serial.IsRead());
    EXPECT_EQ(serial.GetSectionCount(), 4);
    DevSectionHeader header;
    ASSERT_TRUE(serial.GetSectionVersion(header, 3));
    // Section numbers start at 1 and follow the file's order, so number 3 returns the header with
    // minor 3.
    EXPECT_EQ(header, Header(7, 2, 1, 3));
    DevSection section;
    EXPECT_TRUE(serial.GetSection(section, 2));
    // Eight data bytes plus the four checksum bytes, which stay part of the section's data.
    EXPECT_EQ(section.data.size(), 12u);
    EXPECT_FALSE(serial.GetSectionVersion(header, 7));
    EXPECT_EQ(serial.GetFileName(), QStringLiteral("s.bk7"));

    const DevBinaryLink ethernet{1};
    // These sections are built with their checksum starting at offset 4, which is what the
    // Ethernet link makes the reader expect.
    const CDevBinaireDevice five(Write(QStringLiteral("e.bk7"), ControllerFirmware(7, 2, true, 4)), controller.get(),
                                 false, ethernet);
    ASSERT_TRUE(five.IsRead());
    EXPECT_EQ(five.GetSectionCount(), 5);
    EXPECT_TRUE(five.GetSection(section, 4));
    EXPECT_FALSE(five.GetSectionVersion(header, 6) && header.minor == 5);  // the fifth is not kept

    // The same file checked from offset 0 fails: the checksum covers other bytes.
    const CDevBinaireDevice asSerial(five.GetPath(), controller.get(), false);
    EXPECT_FALSE(asSerial.GetSection(section, 1));
    // The section still held data from the successful read above; a failed read must clear it
    // rather than leave old bytes behind.
    EXPECT_TRUE(section.data.empty());

    // With the headers kept, each slot holds the whole section, the kind word little-endian.
    const CDevBinaireDevice whole(five.GetPath(), controller.get(), true, ethernet);
    ASSERT_TRUE(whole.IsRead());
    ASSERT_TRUE(whole.GetSectionVersion(header, 6));
    // The fifth section of the file is found under number 6, not 5, and is kept when headers are
    // requested.
    EXPECT_EQ(header.minor, 5);
}

TEST_F(DevBinaireTest, HeadersWholeSectionsAndOneExtensionSection)
{
    auto controller = MakeController("51741103", 1);
    const CDevBinaireDevice whole(Write(QStringLiteral("w.bk7"), ControllerFirmware(7, 2)), controller.get(), true);
    ASSERT_TRUE(whole.IsRead());
    DevSection section;
    whole.GetSection(section, 1);
    ASSERT_EQ(section.data.size(), 11u + 12u);
    // The 11-byte head in memory is the kind word, hardware code, mode, major, minor and revision,
    // then a four-byte length. Both the kind word and the length have the low byte first, so 12
    // appears as 0C 00 00 00.
    EXPECT_EQ(Bytes(section.data.begin(), section.data.begin() + 11), (Bytes{0x02, 0x01, 7, 2, 1, 1, 0, 12, 0, 0, 0}));

    auto extension = MakeExtension("K52XMB21", kDevFamilyXcs1, 21);
    extension->position = 2;
    const CDevBinaireDevice one(Write(QStringLiteral("x.bk7"), Section(Header(9, 2, 1, 2), {1, 2, 3})),
                                extension.get(), false);
    EXPECT_TRUE(one.IsRead());
    EXPECT_EQ(one.GetSectionCount(), 1);
    // The extension file's one section can be read under number 5.
    EXPECT_TRUE(one.GetSection(section, 5));
    EXPECT_TRUE(one.MatchSectionHeader(Header(0, 2, 1, 1), 5));   // section 5 ignores the hardware code
    // The same header that matched section 5 fails here, because section 1 does compare the
    // hardware code, 0 against 9. A requested minor of 1 is acceptable when the file has 2, but 3
    // is not.
    EXPECT_FALSE(one.MatchSectionHeader(Header(0, 2, 1, 1), 1));
    EXPECT_FALSE(one.MatchSectionHeader(Header(9, 2, 1, 3), 1));  // minor too high
    EXPECT_FALSE(one.MatchSectionHeader(Header(9, 3, 1, 1), 1));  // other mode
}

TEST_F(DevBinaireTest, UnreadableFirmwareBinaries)
{
    auto controller = MakeController("51741103", 1);
    // A truncated file reads as invalid without a message.
    Bytes truncated = ControllerFirmware(7, 2);
    // Cutting three bytes leaves the last section shorter than its head announces, while the first
    // three stay complete.
    truncated.resize(truncated.size() - 3);
    EXPECT_FALSE(CDevBinaireDevice(Write(QStringLiteral("t.bk7"), truncated), controller.get(), false).IsRead());

    // Oversized sections and Ethernet offsets outside the data are rejected.
    Bytes oversized{0, 1, 7, 2, 1, 1, 0, 0x00, 0x0F, 0x42, 0x41};  // 1,000,001 bytes announced
    // The announced number of bytes really follows, so the rejection comes from the size and not
    // from a truncated file. In the file the length has its high byte first: 00 0F 42 41 is
    // 1,000,001.
    oversized.resize(oversized.size() + 1000001, 0);
    messages = k52::platform::ScriptedMessageHost();
    EXPECT_FALSE(CDevBinaireDevice(Write(QStringLiteral("o.bk7"), oversized), controller.get(), false).IsRead());
    EXPECT_EQ(messages.shown().size(), 1u);

    Bytes atLimit = Section(Header(7, 2, 1, 1), Bytes(999992, 1));  // 999,996 data bytes: fits alone, not with its head
    const QString limitPath = Write(QStringLiteral("l.bk7"), atLimit);
    auto extension = MakeExtension("K52XMB21", kDevFamilyXcs1, 21);
    extension->position = 3;
    EXPECT_TRUE(CDevBinaireDevice(limitPath, extension.get(), false).IsRead());
    // Keeping the head adds 11 bytes, making 1,000,007, so the same file is accepted or refused
    // depending on what is kept.
    EXPECT_FALSE(CDevBinaireDevice(limitPath, extension.get(), true).IsRead());

    // The first two data bytes are the offset, low byte first. Five bytes plus the four of the
    // checksum give nine, so offset 32 points past the end.
    Bytes badOffset = Section(Header(7, 2, 1, 1), {0x20, 0x00, 1, 2, 3});  // offset 32 in 9 data bytes
    for (int i = 0; i < 4; ++i)
        badOffset.insert(badOffset.end(), badOffset.begin(), badOffset.begin() + 20);
    messages = k52::platform::ScriptedMessageHost();
    EXPECT_FALSE(CDevBinaireDevice(Write(QStringLiteral("b.bk7"), badOffset), controller.get(), false, {1}).IsRead());
    EXPECT_EQ(messages.shown().size(), 1u);

    messages = k52::platform::ScriptedMessageHost();
    EXPECT_FALSE(CDevBinaireDevice(dir.filePath(QStringLiteral("none.bk7")), controller.get(), false).IsRead());
    EXPECT_EQ(messages.shown().size(), 1u);
}

TEST_F(DevBinaireTest, VersionComparisons)
{
    auto controller = MakeController("51741103", 1);
    Bytes file;
    for (int i = 1; i <= 4; ++i) {
        const Bytes section = Section(Header(7, 2, 2, 3, 5), {1});
        file.insert(file.end(), section.begin(), section.end());
    }
    const CDevBinaireDevice binary(Write(QStringLiteral("v.bk7"), file), controller.get(), false);
    // The file holds 2.3.5 in each section. A result of 2 means the file is newer than the given
    // header, 1 that the header is newer, and 0 that they are equal.
    EXPECT_EQ(binary.CompareSectionVersion(Header(7, 2, 2, 1, 0), 2, false), 2);
    EXPECT_EQ(binary.CompareSectionVersion(Header(7, 2, 2, 3, 5), 2, true), 0);
    // The last argument decides whether the revision counts: 2.3.9 equals 2.3.5 without it and is
    // newer with it.
    EXPECT_EQ(binary.CompareSectionVersion(Header(7, 2, 2, 3, 9), 2, false), 0);
    EXPECT_EQ(binary.CompareSectionVersion(Header(7, 2, 2, 3, 9), 2, true), 1);
    EXPECT_EQ(binary.CompareSectionVersion(Header(7, 2, 3, 0, 0), 2, true), 1);

    // 2.1.5 is older than 2.3.0: the minor counts before the revision.
    const auto firmware = [&](const char* name, std::uint8_t minor, std::uint8_t revision) {
        Bytes bytes;
        for (int i = 1; i <= 4; ++i) {
            const Bytes section = Section(Header(7, 2, 2, minor, revision), {1});
            bytes.insert(bytes.end(), section.begin(), section.end());
        }
        return std::make_unique<CDevBinaireDevice>(Write(QString::fromLatin1(name), bytes), controller.get(), false);
    };
    const auto older = firmware("a.bk7", 1, 5);
    const auto newer = firmware("b.bk7", 3, 0);
    // This function has its own convention: 1 when the first binary is newer, and 0 here when it
    // is older.
    EXPECT_EQ(CompareFirmwareBinaries(*newer, *older), 1);
    EXPECT_EQ(CompareFirmwareBinaries(*older, *newer), 0);
}

TEST_F(DevBinaireTest, FirmwareMasksAndSearch)
{
    // The arguments fill fixed places in the name and each question mark stands for one character.
    // The last field has ten characters, of which the third is given by the final argument.
    EXPECT_EQ(FirmwareFileMask(QStringLiteral("F"), 3, 7, 1, 2), QStringLiteral("F_3_?_??_7_1_??2???????.bk7"));

    // Points the search at the temporary folder, where Write creates the firmware folders used
    // below.
    SetExeDirectoryOverride(dir.path());
    auto controller = MakeController("51741103", 1);
    DES_K7& record = controller->PristineRecord();
    record.HardwareCode = 7;
    record.VersBootLoad = 1;
    record.IdceBootLoad = 1;
    CDevModeFonc& mode = controller->AddOperatingMode();
    mode.number = 2;
    mode.baseFirmware = {1, 2, 0};
    controller->SelectOperatingMode(2);

    const Bytes fits = ControllerFirmware(7, 2);
    Write(QStringLiteral("k7dc27/K7DC27_1_0_00_7_2_0000000000.BK7"), fits);
    Write(QStringLiteral("k7dc27/K7DC27_1_0_00_7_2_0000000001.bk7"), fits);
    // The name fits the mask, but the headers inside carry hardware code 8. This file shows that
    // the contents are checked as well as the name.
    Write(QStringLiteral("k7dc27/K7DC27_1_0_00_7_2_0000000002.bk7"), ControllerFirmware(8, 2));  // other hardware
    Write(QStringLiteral("k7dc27/K7DC27_1_0_00_7_3_0000000003.bk7"), fits);  // other mode in the name
    // The last field has nine characters where the mask wants ten.
    Write(QStringLiteral("k7dc27/K7DC27_1_0_00_7_2_notdigits.bk7"), fits);   // does not match the mask

    DevFirmwareRequest request{controller.get(), nullptr, 2, 0};
    auto found = FindFirmwareBinaries(request, false);
    ASSERT_EQ(found.size(), 2u);
    // The two hits come back in name order, and the capital .BK7 extension is accepted like the
    // small one.
    EXPECT_TRUE(found[0]->GetPath().endsWith(QStringLiteral("0000000000.BK7")));
    EXPECT_TRUE(found[1]->GetPath().endsWith(QStringLiteral("0000000001.bk7")));

    // The daughter-board rows count only for a communicating controller.
    controller->SetCommVariant(kDevCommEthernet);
    controller->Record().VersBootLoadFille = 9;
    // The request and the files are unchanged; the communication variant and the daughter-board
    // value of 9 alone turn two hits into none.
    EXPECT_TRUE(FindFirmwareBinaries(request, false).empty());

    // An extension's request is decided by its one section.
    auto extension = MakeExtension("K52XMB21", kDevFamilyXcs1, 21);
    extension->position = 2;
    extension->firmwareName = QStringLiteral("K7DC2A");
    // The extension asks for version 1.2. Of the two files below, the one with section version 1.2
    // qualifies and the one with 1.1 is too old.
    extension->Record().SoftwareVersion[0] = 1;
    extension->Record().SoftwareVersion[1] = 2;
    Write(QStringLiteral("K7dc2a/K7DC2A_1_0_00_0_2_0000000000.bk7"), Section(Header(0, 2, 1, 2), {5}));
    Write(QStringLiteral("K7dc2a/K7DC2A_1_0_00_0_2_0000000001.bk7"), Section(Header(0, 2, 1, 1), {5}));
    request = {controller.get(), extension.get(), 2, 0};
    found = FindFirmwareBinaries(request, true);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0]->GetPath().endsWith(QStringLiteral("0000000000.bk7")));

    request = {};
    // A request that names no controller gives an empty list.
    EXPECT_TRUE(FindFirmwareBinaries(request, false).empty());
    SetExeDirectoryOverride(QString());
}

}  // namespace

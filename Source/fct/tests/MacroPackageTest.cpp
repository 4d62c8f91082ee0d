// Macro packages: the identity file's byte layout, the export of a library
// macro into a ".mk7", and the checked extraction of hostile archives.
#include <gtest/gtest.h>

#include "package/IdentiteMacro.h"
#include "package/MacroArchive.h"
#include "package/MacroPackage.h"
#include "package/MacroPackagePaths.h"
#include "package/MacroZip.h"
#include "MacroPackageTestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <minizip/zip.h>

#include <map>
#include <optional>

using namespace k52::package;

namespace {

// Gives an empty array when the file cannot be opened, so a comparison with non-empty bytes also
// shows that the file exists.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder must exist already. A failed ASSERT ends only this helper and marks the test as
// failed.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

TEST(MacroArchiveTest, StringsRoundTripAtEveryLengthBoundary)
{
    struct Case {
        qsizetype length;
        qsizetype header;  // marker and length bytes before the text
    };
    // Headers start with three marker bytes. Up to 254 one length byte follows, 4 in all. From 255
    // on, that byte is 0xFF and two more hold the length, 6 in all. 0xFFFE and 0xFFFF are not
    // usable as 16-bit lengths, since they announce a wide string and a longer form, so from
    // 0xFFFE on four further bytes follow: 10.
    for (const Case c : {Case{0, 4}, Case{254, 4}, Case{255, 6}, Case{0xFFFD, 6}, Case{0xFFFE, 10}, Case{0x10001, 10}}) {
        SCOPED_TRACE(c.length);
        const QString text(c.length, QChar(u'\u00E9'));
        ArchiveWriter writer;
        writer.WriteString(text);
        // The repeated character is one UTF-16 unit, hence two bytes for each character after the
        // header.
        EXPECT_EQ(writer.Bytes().size(), c.header + 2 * c.length);
        EXPECT_EQ(writer.Bytes().left(3), QByteArray("\xFF\xFE\xFF"));
        ArchiveReader reader(writer.Bytes());
        QString read;
        ASSERT_TRUE(reader.ReadString(read));
        EXPECT_EQ(read, text);
        EXPECT_EQ(reader.Remaining(), 0);
    }
}

TEST(MacroArchiveTest, NarrowStringsAreWindows1252AndHostileLengthsFailBeforeAllocating)
{
    QString text;
    // Without the marker, the first byte is the length, 3, and the text has one byte per
    // character. 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so it
    // shows which table is used.
    ArchiveReader narrow(QByteArray("\x03\x61\x80\x62", 4));
    ASSERT_TRUE(narrow.ReadString(text));
    EXPECT_EQ(text, QString::fromUtf8("a\xE2\x82\xAC" "b"));

    // An 8-bit length read through the long forms.
    ArchiveReader sixteen(QByteArray("\xFF\x02\x00xy", 5));
    // 0xFF says that a 16-bit length follows; 02 00 is 2 with the low byte first, then come the
    // two characters.
    ASSERT_TRUE(sixteen.ReadString(text));
    EXPECT_EQ(text, QStringLiteral("xy"));

    // 2^40 characters announced in six bytes of file.
    const QByteArray huge("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00\x01\x00\x00", 15);
    // The length field is eight bytes with the low one first, and its sixth byte is 1, hence 2^40.
    // The reader has to compare it with the bytes that remain, here six, before it reserves memory
    // for the text.
    ArchiveReader hostile(huge + QByteArray("abcdef"));
    EXPECT_FALSE(hostile.ReadString(text));
    EXPECT_TRUE(hostile.Failed());
    std::uint8_t byte = 0;
    EXPECT_FALSE(hostile.ReadU8(byte)) << "a failed reader stays failed";
}

TEST(MacroArchiveTest, CountsCrossTheSixteenBitForm)
{
    for (const std::uint32_t count : {0u, 0xFFFEu, 0xFFFFu, 0x10000u}) {
        SCOPED_TRACE(count);
        ArchiveWriter writer;
        writer.WriteCount(count);
        // 0xFFFF announces the 32-bit form and so cannot be a 16-bit count itself: 0xFFFE still
        // takes 2 bytes, 0xFFFF already 2 + 4. Unlike the string lengths, 0xFFFE has no special
        // meaning here.
        EXPECT_EQ(writer.Bytes().size(), count < 0xFFFF ? 2 : 6);
        ArchiveReader reader(writer.Bytes());
        std::uint32_t read = 0;
        ASSERT_TRUE(reader.ReadCount(read));
        EXPECT_EQ(read, count);
    }
}

// An identity with two blocks and an accented title, so the repeated part of the format and text
// outside ASCII are both covered. In a block, the type is followed by the three numbers of the
// DC51 version and the two of the library version.
CIdentiteMacro SampleIdentity()
{
    CIdentiteMacro identity;
    identity.exportDate = QStringLiteral("07/03/2026");
    identity.workshopMajor = 1;
    identity.workshopMinor = 4;
    identity.identifier = QStringLiteral("ABC");
    identity.title = QStringLiteral("Pompe é");
    identity.folderName = QStringLiteral("K7WizardABC");
    identity.blocks.push_back({QStringLiteral("Metier"), 1201, 2, 3, 4, 5, 6, 4});
    identity.blocks.push_back({QStringLiteral("Autre"), 1202, 1, 0, 0, 1, 0, 4});
    return identity;
}

TEST(MacroIdentityTest, ReadsBackFieldForFieldAndACutFileFailsAtEveryByte)
{
    const CIdentiteMacro identity = SampleIdentity();
    ArchiveWriter writer;
    identity.Write(writer);
    ArchiveReader reader(writer.Bytes());
    CIdentiteMacro read;
    ASSERT_TRUE(read.Read(reader));
    EXPECT_EQ(read, identity);

    // Runs from an empty file up to one byte short of the whole. Read must fail in each round, so
    // no field counts as optional and a cut file cannot pass for a shorter identity.
    for (qsizetype cut = 0; cut < writer.Bytes().size(); ++cut) {
        ArchiveReader shortened(writer.Bytes().left(cut));
        CIdentiteMacro partial;
        EXPECT_FALSE(partial.Read(shortened)) << "cut at " << cut;
    }
}

TEST(MacroIdentityTest, APreviousGenerationFolderNameReadsWithTheCurrentWord)
{
    CIdentiteMacro identity = SampleIdentity();
    identity.range = kRangePrevious;
    // Written with the older word and expected back with the current one: the translation happens
    // on reading, and code that uses the identity sees only K7 names.
    identity.folderName = QStringLiteral("K5WizardABC");
    ArchiveWriter writer;
    identity.Write(writer);
    ArchiveReader reader(writer.Bytes());
    CIdentiteMacro read;
    ASSERT_TRUE(read.Read(reader));
    EXPECT_EQ(read.folderName, QStringLiteral("K7WizardABC"));
}

TEST(MacroPackagePathsTest, NamesOfPackagesAndExtractionFolders)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("My Macro.old.mk7"));
    WriteFile(file, "x");
    struct Case {
        QString path;
        QString folder;
    } cases[] = {
        {file, QStringLiteral("K7WizardMyMacro")},
        {dir.filePath(QStringLiteral("K5WizardABC.mk5")), QStringLiteral("K7WizardK7WizardABC.mk5")},
        {QStringLiteral("/missing/Pack"), QStringLiteral("K7WizardPack")},
        {QStringLiteral("C:\\old\\Pack"), QStringLiteral("K7WizardPack")},
    };
    // Only the first path exists on disk; it loses its space and everything from the first dot on.
    // The second, which is not there, keeps its extension, and its K5 word becomes K7 behind the
    // added prefix. The last one shows that a backslash also separates folders.
    for (const Case& c : cases)
        EXPECT_EQ(TempFolderName(c.path), c.folder) << c.path.toStdString();
    EXPECT_EQ(PackageFileName(QStringLiteral("ABC")), QStringLiteral("/ABC.mk7"));
    EXPECT_EQ(LastPathComponent(file), QStringLiteral("My Macro.old.mk7"));

    const QString same = dir.filePath(QStringLiteral("same"));
    const QString other = dir.filePath(QStringLiteral("other"));
    WriteFile(same, "x");
    WriteFile(other, "y");
    // `file` and `same` have different names and the same single byte, so only the content counts.
    // A file that cannot be read is reported as its own result and not as a difference.
    EXPECT_EQ(CompareFiles(file, same), FileComparison::kEqual);
    EXPECT_EQ(CompareFiles(file, other), FileComparison::kDifferent);
    EXPECT_EQ(CompareFiles(file, dir.filePath(QStringLiteral("none"))), FileComparison::kUnreadable);
}


// Builds a macro folder by hand, without the library classes, and exports from `library` into a
// separate folder `out`, so that whatever lies in `out` came from the export.
class MacroExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static, and changed by a successful export, so it is cleared to keep the tests
        // independent of their order.
        MacroPackage::SetMacroLibraryPath({});
        macroFolder = library.filePath(QStringLiteral("K7WizardABC"));
        ASSERT_TRUE(QDir().mkpath(macroFolder + QStringLiteral("/sub")));
        WriteFile(macroFolder + QStringLiteral("/data.dat"), QByteArray(3000, 'd'));
        for (int i = 0; i < 10; ++i)
            WriteFile(macroFolder + QStringLiteral("/text_%1.ini").arg(i), QByteArray("[T]\r\nX=") + QByteArray::number(i));
        WriteFile(macroFolder + QStringLiteral("/icone.bmp"), "BM....");
        // A file in a subfolder: it must not appear in the package, which holds only the files at
        // the top of the macro's folder.
        WriteFile(macroFolder + QStringLiteral("/sub/skipped"), "no");
        host.folder = out.path();
    }

    QTemporaryDir library;
    QTemporaryDir out;
    QString macroFolder;
    FakePackageHost host;
};

TEST_F(MacroExportTest, APackageHoldsTheFolderFilesAndTheIdentityAtTopLevel)
{
    MacroPackage package(host);
    package.AddBlockIdentity({QStringLiteral("Metier"), 1201, 2, 3, 4, 5, 6, 4});
    ASSERT_EQ(package.Export(QStringLiteral("Pompe"), QStringLiteral("ABC"), macroFolder, {}), kPackageDone);
    const QString packagePath = out.filePath(QStringLiteral("ABC.mk7"));
    ASSERT_TRUE(QFile::exists(packagePath));
    // The folder the host answered with is remembered as the library path, although the export was
    // given no destination.
    EXPECT_EQ(MacroPackage::GetMacroLibraryPath(), out.path());

    // The identity starts as the format says: version 1, then the date wide.
    const QByteArray identity = ReadAll(macroFolder + QStringLiteral("/macid.mc3"));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Four bytes for version 1, the low byte first, then the marker of a wide string and the
    // length 0x0A, the ten characters of "dd/MM/yyyy". The loop adds the date with two bytes per
    // character, which makes 28 bytes in total.
    QByteArray start("\x01\x00\x00\x00\xFF\xFE\xFF\x0A", 8);
    for (const QChar c : today)
        start.append(char(c.unicode())).append('\0');
    EXPECT_TRUE(identity.startsWith(start));
    CIdentiteMacro read;
    ASSERT_TRUE(read.ReadFile(macroFolder + QStringLiteral("/macid.mc3")));
    EXPECT_EQ(read.folderName, QStringLiteral("K7WizardABC"));
    EXPECT_EQ(read.title, QStringLiteral("Pompe"));
    ASSERT_EQ(read.blocks.size(), 1u);
    EXPECT_EQ(read.blocks[0].type, 1201);

    // Another ZIP reader sees the same top-level entries.
    QProcess unzip;
    // The option -Z1 prints bare entry names, one per line. The test needs the unzip program on
    // the machine: if it cannot be started, waitForFinished returns false and the test stops here.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), packagePath});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    QStringList listed = QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Both lists are sorted, as the order of the entries in the archive is not part of what is
    // checked. Thirteen names are expected: three fixed ones and ten texts.
    listed.sort();
    QStringList expected{QStringLiteral("data.dat"), QStringLiteral("icone.bmp"), QStringLiteral("macid.mc3")};
    for (int i = 0; i < 10; ++i)
        expected << QStringLiteral("text_%1.ini").arg(i);
    expected.sort();
    EXPECT_EQ(listed, expected);

    // And ours extracts the same bytes.
    QTemporaryDir extracted;
    const UnzipOutcome outcome = UnzipToFolder(packagePath, extracted.path());
    ASSERT_EQ(outcome.result, UnzipResult::kOk) << outcome.reason.toStdString();
    EXPECT_EQ(outcome.files.size(), expected.size());
    EXPECT_EQ(ReadAll(extracted.filePath(QStringLiteral("data.dat"))), QByteArray(3000, 'd'));
}

TEST_F(MacroExportTest, OnlyInstalledPluginBlocksAreListedOnceEach)
{
    host.plugins[1201] = {QStringLiteral("Metier"), 2, 3, 4, 5, 6};
    host.plugins[1300] = {QStringLiteral("Autre"), 1, 0, 0, 1, 0};
    MacroPackage package(host);
    // Built-in types have no library; a type used by several blocks once.
    package.AddPluginBlocks({31, 1201, 30, 1201, 1300});
    // In the order of first use: 31 and 30 are unknown to the host and dropped, and the second
    // 1201 adds nothing.
    const std::vector<CIdentiteFonctionMetier> expected{{QStringLiteral("Metier"), 1201, 2, 3, 4, 5, 6, 4},
                                                        {QStringLiteral("Autre"), 1300, 1, 0, 0, 1, 0, 4}};
    EXPECT_EQ(package.Identity().blocks, expected);
}

TEST_F(MacroExportTest, CancelledOrImpossibleExportsLeaveNoPackage)
{
    {
        MacroPackage package(host);
        EXPECT_EQ(package.Export(QStringLiteral("T"), {}, macroFolder, {}), kPackageFailed);
        EXPECT_TRUE(host.starts.isEmpty()) << "no folder asked for an empty identifier";
    }
    {
        MacroPackage package(host);
        // An empty optional stands for a user who closes the folder dialog. This gives
        // kPackageCancelled, while the other three exports here give kPackageFailed.
        host.folder.reset();
        EXPECT_EQ(package.Export(QStringLiteral("T"), QStringLiteral("ABC"), macroFolder, out.path()), kPackageCancelled);
        EXPECT_EQ(host.starts.back(), out.path()) << "a destination given becomes the starting folder";
    }
    {
        // The identity cannot be written: a missing macro folder.
        MacroPackage package(host);
        // Set again because the previous block emptied it; otherwise this export would end as
        // cancelled before reaching the missing macro folder.
        host.folder = out.path();
        EXPECT_EQ(package.Export(QStringLiteral("T"), QStringLiteral("ABC"), library.filePath(QStringLiteral("gone")), {}),
                  kPackageFailed);
    }
    {
        // The archive cannot be created: a missing destination.
        MacroPackage package(host);
        host.folder = out.filePath(QStringLiteral("missing"));
        EXPECT_EQ(package.Export(QStringLiteral("T"), QStringLiteral("ABC"), macroFolder, {}), kPackageFailed);
    }
    // Checked once for the four attempts, three of which had a usable macro folder or a usable
    // destination but not both, or no folder at all.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

// Archives built entry by entry, as a hostile sender would.
class HostileZip {
public:
    // Creates the archive at once. It is complete only after the destructor has run, so users put
    // the object in a block of its own and extract after it.
    explicit HostileZip(const QString& path)
        : m_path(path), m_zip(zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE))
    {
    }
    // zipClose writes the central directory, so the patch has to come afterwards: before it, the
    // second header does not exist yet.
    ~HostileZip()
    {
        if (m_zip)
            zipClose(m_zip, nullptr);
        if (methodPatch)
            PatchMethod();
    }
    // A method the ZIP layer would not write: patched into both headers of
    // the first entry once the archive is closed.
    std::uint16_t methodPatch = 0;
    void Add(const QByteArray& name, const QByteArray& data, const char* password = nullptr)
    {
        zip_fileinfo info{};
        // The encryption of the ZIP layer needs the checksum in advance, for its header in front
        // of the data; without a password it plays no part.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size()));
        // The name goes in as given, without a check, which is what makes the climbing and
        // absolute names possible. The negative window size asks for raw deflate data, and bit 11
        // of the flags marks the name as UTF-8.
        zipOpenNewFileInZip4_64(m_zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, password,
                                crc, 0, 1u << 11, 1);
        zipWriteInFileInZip(m_zip, data.constData(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(m_zip);
    }
    // Stored bytes with the method and announced size of the caller's choice.
    void AddRaw(const QByteArray& name, const QByteArray& stored, int method, ZPOS64_T announced, uLong crc)
    {
        zip_fileinfo info{};
        // Opened in raw mode (the 1 after the level), in which the bytes are written as they are,
        // whatever `method` claims.
        zipOpenNewFileInZip4_64(m_zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, method, 0, 1,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1u << 11, 1);
        zipWriteInFileInZip(m_zip, stored.constData(), static_cast<unsigned>(stored.size()));
        // Raw mode leaves size and checksum to the caller, so they need not match the bytes
        // written.
        zipCloseFileInZipRaw64(m_zip, announced, crc);
    }

private:
    void PatchMethod()
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The method is a 16-bit field with the low byte first: 12 becomes 0C 00.
        const auto patch = [&](qsizetype at) {
            bytes[at] = char(methodPatch & 0xFF);
            bytes[at + 1] = char(methodPatch >> 8);
        };
        // The method lies 8 bytes into a local header and 10 bytes into a central one. The first
        // match of each signature belongs to the first entry, so the archive needs at least one.
        patch(bytes.indexOf(QByteArray("PK\x03\x04", 4)) + 8);
        patch(bytes.indexOf(QByteArray("PK\x01\x02", 4)) + 10);
        file.seek(0);
        file.write(bytes);
    }

    QString m_path;
    zipFile m_zip;
};

TEST(MacroUnzipTest, HostileArchivesAreRefusedWithNothingWritten)
{
    QTemporaryDir dir;
    const QByteArray data("payload");
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size()));
    struct Case {
        const char* what;
        std::function<void(HostileZip&)> build;
        UnzipResult result;
    };
    // Refusals expect kRefused from what the headers announce: "bomb" claims 10 MB for 7 stored
    // bytes, and "Data.dat" with "data.dat" counts as one name twice. "liar" announces 3 bytes but
    // holds 7, and "bad" has a wrong checksum. These two show up only while writing, after "good"
    // was extracted, so that file has to be removed again.
    const Case cases[] = {
        {"climbing name", [&](HostileZip& z) { z.Add("../x", data); }, UnzipResult::kRefused},
        {"absolute name", [&](HostileZip& z) { z.Add("/x", data); }, UnzipResult::kRefused},
        {"folder part", [&](HostileZip& z) { z.Add("a/b", data); }, UnzipResult::kRefused},
        {"backslash", [&](HostileZip& z) { z.Add("a\\b", data); }, UnzipResult::kRefused},
        {"drive", [&](HostileZip& z) { z.Add("C:x", data); }, UnzipResult::kRefused},
        {"empty name", [&](HostileZip& z) { z.Add("", data); }, UnzipResult::kRefused},
        {"dot dot", [&](HostileZip& z) { z.Add("..", data); }, UnzipResult::kRefused},
        {"directory", [&](HostileZip& z) { z.Add("dir/", {}); }, UnzipResult::kRefused},
        {"control character", [&](HostileZip& z) { z.Add("a\x01", data); }, UnzipResult::kRefused},
        {"encrypted", [&](HostileZip& z) { z.Add("secret", data, "pw"); }, UnzipResult::kRefused},
        {"unknown method", [&](HostileZip& z) { z.Add("bz", data); z.methodPatch = 12; }, UnzipResult::kRefused},
        {"same name twice", [&](HostileZip& z) { z.Add("Data.dat", data); z.Add("data.dat", data); }, UnzipResult::kRefused},
        {"entry over its cap", [&](HostileZip& z) { z.AddRaw("big", data, 0, kMaxZipEntryBytes + 1, crc); }, UnzipResult::kRefused},
        {"ratio of a bomb", [&](HostileZip& z) { z.AddRaw("bomb", data, Z_DEFLATED, 10u << 20, crc); }, UnzipResult::kRefused},
        {"too many entries",
         [&](HostileZip& z) {
             // The bound is inclusive, which makes one entry more than kMaxZipEntries.
             for (int i = 0; i <= kMaxZipEntries; ++i)
                 z.Add("f" + QByteArray::number(i), data);
         },
         UnzipResult::kRefused},
        {"longer than announced",
         [&](HostileZip& z) { z.Add("good", data); z.AddRaw("liar", data, 0, 3, crc); },
         UnzipResult::kWriteFailed},
        {"wrong checksum", [&](HostileZip& z) { z.Add("good", data); z.AddRaw("bad", data, 0, data.size(), crc + 1); },
         UnzipResult::kWriteFailed},
        // The ZIP layer does not open an archive of no entry at all.
        {"no entry", [&](HostileZip&) {}, UnzipResult::kCannotOpen},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = dir.filePath(QStringLiteral("p%1.mk7").arg(++n));
        {
            // The block ends the archive object before the extraction, as its destructor closes
            // and patches the file.
            HostileZip zip(archive);
            c.build(zip);
        }
        QTemporaryDir target;
        const UnzipOutcome outcome = UnzipToFolder(archive, target.path());
        EXPECT_EQ(outcome.result, c.result) << outcome.reason.toStdString();
        // A fresh target for each case, so anything found here was left by this extraction, hidden
        // files included.
        EXPECT_TRUE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x"))));
}

TEST(MacroUnzipTest, AnEntryNeverWritesThroughALinkAlreadyThere)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("p.mk7"));
    {
        HostileZip zip(archive);
        zip.Add("data.dat", "new");
    }
    QTemporaryDir target;
    const QString outside = dir.filePath(QStringLiteral("outside"));
    WriteFile(outside, "old");
    // The link carries the name of the archive's entry. Simply opening that path for writing would
    // follow it and overwrite `outside`, so the extraction has to fail instead, and the content
    // "old" shows that nothing went through.
    ASSERT_TRUE(QFile::link(outside, target.filePath(QStringLiteral("data.dat"))));
    EXPECT_EQ(UnzipToFolder(archive, target.path()).result, UnzipResult::kWriteFailed);
    EXPECT_EQ(ReadAll(outside), QByteArray("old"));
}

}  // namespace

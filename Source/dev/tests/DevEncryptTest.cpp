/*
 * Checks the scrambler that turns each plain byte into two bytes carrying random noise, and turns
 * such pairs back. The tests climb from the single byte pair, through whole buffers and the
 * mapping of file names, to files on disk, where return codes, permissions and links matter. The
 * file tests share a fixture with a temporary folder and one CDevEncrypt, and they scramble a file
 * first because its output is the input of DescrambleFile. DescrambleFile takes its target path by
 * reference: with true as last argument it fills in a path in the private temporary folder, with
 * false it writes to the path given.
 */
#include "dev/DevEncrypt.h"
#include "dev/DevTempFolder.h"

#include "platform/CodePage1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// EXPECT is used because the ASSERT macros cannot return from a function that has a result. A file
// that does not open is reported and reads as empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A failed ASSERT leaves only this helper, not the calling test, which goes on and fails at its
// next use of the file.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST(DevEncrypt, EveryByteSurvivesWithEveryNoiseAndMask)
{
    for (const std::uint8_t mask : {std::uint8_t{0x00}, CDevEncrypt::kMask, std::uint8_t{0xC3}}) {
        for (int p = 0; p < 256; ++p) {
            // The noise values include no bits, all bits and mixed patterns, so a noise bit that
            // leaked into the recovered byte would show for some p.
            for (std::uint32_t random : {0u, 0xFFFFFFFFu, 0x0000AB00u, 0x12345678u, 0xFFFF00FFu}) {
                std::uint8_t lo = 0, hi = 0;
                CDevEncrypt::ScrambleByte(static_cast<std::uint8_t>(p), mask, random, lo, hi);
                ASSERT_EQ(CDevEncrypt::DescrambleByte(lo, hi, mask), p)
                    << "mask " << int(mask) << " random " << random;
                // The low two bits of the masked byte are s. With p = 0x07 and mask 0, s is 3, so
                // lo must end in binary 11 and its bits 2 to 4 must be zero whatever the noise.
                // With s = 0 the second check has an empty mask and holds trivially.
                const unsigned m = p ^ mask;
                EXPECT_EQ(lo & 3u, m & 3u);  // s in bits 0-1, zeros up to bit s+1
                EXPECT_EQ((lo >> 2) & ((1u << (m & 3u)) - 1u), 0u);
            }
        }
    }
}

TEST(DevEncrypt, BufferSizes)
{
    CDevEncrypt encrypt;
    QByteArray out;
    // An empty buffer is refused and the output stays null, so callers can tell it from a result.
    EXPECT_FALSE(encrypt.Scramble(QByteArray(), out));
    EXPECT_TRUE(out.isNull());
    EXPECT_TRUE(encrypt.Scramble(QByteArray(10, 'a'), out));
    EXPECT_EQ(out.size(), 20);

    QByteArray plain;
    // One byte cannot form a pair, so there is nothing to give back.
    EXPECT_FALSE(encrypt.Descramble(QByteArray(1, 'x'), plain));
    EXPECT_TRUE(plain.isNull());
    EXPECT_TRUE(encrypt.Descramble(out + 'z', plain));  // 21 bytes: the odd one is ignored
    EXPECT_EQ(plain, QByteArray(10, 'a'));
}

TEST(DevEncrypt, TwoScramblingsDifferAndDescrambleAlike)
{
    CDevEncrypt encrypt;
    QByteArray text(200, '\0');
    for (int i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i);
    QByteArray a, b, back;
    encrypt.Scramble(text, a);
    encrypt.Scramble(text, b);
    // The noise is drawn anew for each call, so equal input gives different output. With 200 bytes
    // a chance match is practically impossible.
    EXPECT_NE(a, b);
    encrypt.Descramble(b, back);
    EXPECT_EQ(back, text);
}

TEST(DevEncrypt, NameMapping)
{
    // Each row gives a plain name, whether an extension was found, and the expected result. Every
    // occurrence of the form found is replaced, folders included, and a name without one is copied
    // unchanged with a false result. "Tk7" in mixed case does not count as either form.
    struct Case {
        const char* in;
        bool scrambledFound;
        const char* scrambled;
    };
    const Case cases[] = {
        {"K7Ctlg/K7dc15_ctlg.tk7", true, "K7Ctlg/K7dc15_ctlg.ek7"},
        {"a.tk7/b.tk7", true, "a.ek7/b.ek7"},
        {"K7CTLG/CATALOG.TK7", true, "K7CTLG/CATALOG.EK7"},
        {"mixed.tk7.TK7", true, "mixed.ek7.TK7"},  // the small form wins, alone
        {"K7dc15_ctlg.Tk7", false, "K7dc15_ctlg.Tk7"},
        {"K7dc15_ctlg.txt", false, "K7dc15_ctlg.txt"},
    };
    CDevEncrypt encrypt;
    for (const Case& c : cases) {
        QString out;
        EXPECT_EQ(encrypt.MakeScrambledName(QString::fromLatin1(c.in), out), c.scrambledFound) << c.in;
        EXPECT_EQ(out, QString::fromLatin1(c.scrambled)) << c.in;
        if (c.scrambledFound) {
            QString plain;
            // The way back must restore the very input: "mixed.ek7.TK7" gives "mixed.tk7.TK7"
            // because only the small form is touched again.
            EXPECT_TRUE(encrypt.MakePlainName(out, plain));
            EXPECT_EQ(plain, QString::fromLatin1(c.in));
        }
    }
}

// The test framework builds a new fixture for each test, so no test sees files left by another,
// and QTemporaryDir deletes the folder at the end.
class DevEncryptFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CDevEncrypt encrypt;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(DevEncryptFiles, ScrambleThenDescrambleIntoThePrivateFolder)
{
    // Accented letters and the euro sign of the 8-bit code page.
    const QString line = QStringLiteral("CONTROLEUR Entrée_analogique \u20AC");
    WriteAll(Path("K7Txtctl_0.tk7"), k52::platform::EncodeCp1252(line.toStdU16String()).c_str());
    ASSERT_EQ(encrypt.ScrambleFile(Path("K7Txtctl_0.tk7"), Path("K7Txtctl_0.ek7")), 0);
    // Two bytes are written for each plain byte, with no header, so the size is exactly double.
    EXPECT_EQ(ReadAll(Path("K7Txtctl_0.ek7")).size(), 2 * ReadAll(Path("K7Txtctl_0.tk7")).size());

    QString plainPath;
    ASSERT_EQ(encrypt.DescrambleFile(Path("K7Txtctl_0.ek7"), plainPath, true), 0);
    k52::dev::DevFileRemover remover(plainPath);
    // The private copy keeps the base name of its source, with the extension mapped back to the
    // plain one.
    EXPECT_EQ(plainPath, k52::dev::DevPrivateTempFolder() + QStringLiteral("/K7Txtctl_0.tk7"));
    const auto permissions = QFileInfo(k52::dev::DevPrivateTempFolder()).permissions();
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_FALSE(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QByteArray plain = ReadAll(plainPath);
    EXPECT_EQ(QString::fromStdU16String(k52::platform::DecodeCp1252(plain.toStdString())), line);
    // The euro sign is the single byte 0x80 in code page 1252, so finding it last shows the bytes
    // came back unconverted.
    EXPECT_EQ(plain.at(plain.size() - 1), '\x80');
}

TEST_F(DevEncryptFiles, AScrambledCatalogueIsReadableByEveryUserAndATemporaryCopyByItsOwnerOnly)
{
    // Under umask 022 a file requested as 0666 comes out as 0644, so the read bits checked below
    // do not depend on the user's own setting. The mask belongs to the whole process, hence the
    // saved value.
    const mode_t before = ::umask(022);
    WriteAll(Path("c.tk7"), "plain");
    ASSERT_EQ(encrypt.ScrambleFile(Path("c.tk7"), Path("c.ek7")), 0);
    QString chosen = Path("c2.tk7");
    ASSERT_EQ(encrypt.DescrambleFile(Path("c.ek7"), chosen, false), 0);
    QString temporary;
    ASSERT_EQ(encrypt.DescrambleFile(Path("c.ek7"), temporary, true), 0);
    k52::dev::DevFileRemover remover(temporary);
    ::umask(before);
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    EXPECT_EQ(QFileInfo(Path("c.ek7")).permissions() & others, others);
    EXPECT_EQ(QFileInfo(chosen).permissions() & others, others);
    // The temporary copy was made under the same mask, so its missing read bits come from
    // DescrambleFile and not from the umask.
    EXPECT_FALSE(QFileInfo(temporary).permissions() & others);
    EXPECT_FALSE(QFileInfo(Path("c.ek7")).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

TEST_F(DevEncryptFiles, EmptyScrambledFileGivesAnEmptyCopy)
{
    WriteAll(Path("empty.ek7"), QByteArray());
    QString plainPath = Path("empty.tk7");
    // An empty file counts as success here, although Scramble refuses an empty buffer.
    EXPECT_EQ(encrypt.DescrambleFile(Path("empty.ek7"), plainPath, false), 0);
    EXPECT_TRUE(QFileInfo::exists(plainPath));
    EXPECT_EQ(QFileInfo(plainPath).size(), 0);
}

TEST_F(DevEncryptFiles, MissingSourceAndUnwritableTarget)
{
    QString plainPath;
    // Code 1 means the source is missing. The target path is filled in even then.
    EXPECT_EQ(encrypt.DescrambleFile(Path("missing.ek7"), plainPath, true), 1);
    EXPECT_EQ(plainPath, k52::dev::DevPrivateTempFolder() + QStringLiteral("/missing.tk7"));
    EXPECT_EQ(encrypt.ScrambleFile(Path("missing.tk7"), Path("missing.ek7")), 1);

    WriteAll(Path("a.tk7"), "abc");
    EXPECT_EQ(encrypt.ScrambleFile(Path("a.tk7"), Path("no/such/folder/a.ek7")), 4);
    ASSERT_EQ(encrypt.ScrambleFile(Path("a.tk7"), Path("a.ek7")), 0);
    QString target = Path("no/such/folder/a.tk7");
    EXPECT_EQ(encrypt.DescrambleFile(Path("a.ek7"), target, false), 4);
    // The second call would succeed if the first had created the missing folders, so the repeated
    // 4 shows that it did not.
    EXPECT_EQ(encrypt.DescrambleFile(Path("a.ek7"), target, false), 4);

    // Writing over the source would destroy it.
    EXPECT_EQ(encrypt.ScrambleFile(Path("a.tk7"), Path("./a.tk7")), 4);
    QString same = Path("a.ek7");
    EXPECT_EQ(encrypt.DescrambleFile(Path("a.ek7"), same, false), 4);
    EXPECT_EQ(ReadAll(Path("a.tk7")), QByteArray("abc"));
    EXPECT_EQ(ReadAll(Path("a.ek7")).size(), 6);

    // A folder where the source should be cannot be read.
    QDir(dir.path()).mkdir(QStringLiteral("folder.ek7"));
    // The target is still the unwritable one, yet the result is 3 and not 4: the source is read
    // before the target is tried.
    EXPECT_EQ(encrypt.DescrambleFile(Path("folder.ek7"), target, false), 3);
}

TEST_F(DevEncryptFiles, APlantedLinkIsReplacedNotFollowed)
{
    WriteAll(Path("victim"), "keep me");
    WriteAll(Path("b.tk7"), "plain");
    ASSERT_EQ(encrypt.ScrambleFile(Path("b.tk7"), Path("b.ek7")), 0);
    ASSERT_TRUE(QFile::link(Path("victim"), Path("copy.tk7")));
    QString target = Path("copy.tk7");
    // Writing through the link would overwrite the victim. The link itself has to give way to a
    // regular file, which the checks on both ends confirm.
    ASSERT_EQ(encrypt.DescrambleFile(Path("b.ek7"), target, false), 0);
    EXPECT_EQ(ReadAll(Path("victim")), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(ReadAll(target), QByteArray("plain"));
}

}  // namespace

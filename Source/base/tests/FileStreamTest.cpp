// The file stream: reads at the end of the file, file errors, lines of
// catalogue text, and the memory file.
#include "BaseTestSupport.h"

#include "base/BaseException.h"
#include "base/BaseFile.h"
#include "base/BaseFileObjects.h"

#include "FifoOpenWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class FileStreamTest : public BaseTest {
protected:
    // Returns the full path inside the test's temporary folder. The local QFile closes when it
    // goes out of scope, so the bytes are on disk before the caller opens the path.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A loading stream over a memory file holding the bytes.
    static void Load(CBaseFile& stream, const QByteArray& bytes)
    {
        // The order matters: CreateFileObject makes the memory file that GetMemFile then hands out
        // to be filled.
        stream.CreateFileObject(CBaseFile::kDefaultGrowth);
        stream.GetMemFile()->SetBytes(bytes);
    }

    QTemporaryDir dir;
};

// Runs the operation and returns the cause of the file exception it throws. An exception of
// another type is not caught here and fails the test by itself. When nothing is thrown,
// ADD_FAILURE has already marked the test as failed, so the kGeneric returned below cannot pass
// for a real kGeneric.
CBaseFileException::Cause ThrownCause(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const CBaseFileException& e) {
        return e.GetCause();
    }
    ADD_FAILURE() << "no file exception";
    return CBaseFileException::kGeneric;
}

TEST_F(FileStreamTest, TypedReadsAtTheEndKeepTheUnreadPartAndFlagTheStream)
{
    CBaseFile stream(false, true);
    Load(stream, Bytes({0x11, 0x22}));
    uint32_t value = 0xAABBCCDD;
    // The first byte goes to the low end of the value: 0x11 replaces DD and 0x22 replaces CC.
    // ReadDword still returns true, so its result does not tell a short read from a full one;
    // HasReadPastEnd does.
    EXPECT_TRUE(stream.ReadDword(value));
    EXPECT_EQ(value, 0xAABB2211u);  // two bytes read, two kept
    EXPECT_TRUE(stream.HasReadPastEnd());
    EXPECT_TRUE(stream.IsEnd());

    uint8_t byte = 0x5A;
    uint16_t word = 0x1234;
    bool flag = true;
    // Nothing is left to read, so each variable must keep its value. The starting values are
    // non-zero so that a read that cleared them would show.
    stream.ReadByte(byte);
    stream.ReadWord(word);
    stream.ReadBool(flag);
    EXPECT_EQ(byte, 0x5A);
    EXPECT_EQ(word, 0x1234);
    EXPECT_TRUE(flag);
    char raw[4];
    EXPECT_EQ(stream.ReadRaw(raw, 4), 0u);
}

TEST_F(FileStreamTest, StringAtTheEndIsEmptyButAStringCutShortThrowsEndOfFile)
{
    CBaseFile atEnd(false, true);
    Load(atEnd, QByteArray());
    QString text = "before";
    EXPECT_TRUE(atEnd.ReadString(text));
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(atEnd.HasReadPastEnd());

    // Three ways to cut a string: a 0xFF-marked two-byte text that stops in the middle of its
    // second character, the mark alone, and a one-byte text without its closing zero. Each differs
    // from the empty stream above, where no byte of a string had been read.
    for (const QByteArray& cut : {Bytes({0xFF, 0x41, 0x00, 0x42}), Bytes({0xFF}), Bytes({0x41, 0x42})}) {
        CBaseFile stream(false, true);
        Load(stream, cut);
        EXPECT_EQ(ThrownCause([&] { QString t; stream.ReadString(t); }), CBaseFileException::kEndOfFile)
            << cut.toHex().constData();
    }
}

// A file error reads in the workshop's language, the file named in it; with
// no text for it, the file's name alone.
TEST_F(FileStreamTest, AFileErrorTellsItsCauseInTheWorkshopsLanguage)
{
    ui.texts[61730] = QStringLiteral("Unexpected end of file: %1");
    ui.texts[61731] = QStringLiteral("Cannot move within the file: %1");
    const struct {
        CBaseFileException::Cause cause;
        const char* expected;
    } rows[] = {
        {CBaseFileException::kEndOfFile, "Unexpected end of file: a.pk7"},
        {CBaseFileException::kBadSeek, "Cannot move within the file: a.pk7"},
        {CBaseFileException::kNotOpen, "a.pk7"},
    };
    for (const auto& row : rows) {
        QString text;
        EXPECT_TRUE(CBaseFileException(row.cause, QStringLiteral("a.pk7")).GetErrorMessage(text));
        EXPECT_EQ(text.toStdString(), row.expected);
    }
}

TEST_F(FileStreamTest, UnreadBeforeTheStartThrowsBadSeek)
{
    const QString path = WriteFile("six.bin", Bytes({1, 2, 3, 4, 5, 6}));
    CBaseFile stream(false);
    ASSERT_TRUE(stream.Open(path));
    stream.Skip(2);
    // From position 2, going back 4 bytes would lead to -2. The refused call must leave the
    // position at 2, which the next line shows: UnreadWord goes back 2 bytes and lands exactly on
    // 0.
    EXPECT_EQ(ThrownCause([&] { stream.UnreadDword(); }), CBaseFileException::kBadSeek);
    EXPECT_TRUE(stream.UnreadWord());
    EXPECT_EQ(stream.GetPosition(), 0u);
    stream.Skip(6);
    // From the end at 6, going back 4 leads to 2. The word there is made of the bytes 3 and 4, low
    // byte first, hence 0x0403.
    EXPECT_TRUE(stream.UnreadDword());
    uint16_t word = 0;
    stream.ReadWord(word);
    EXPECT_EQ(word, 0x0403);
}

TEST_F(FileStreamTest, ReadLineSplitsAtLineFeedsAndReportsTheEnd)
{
    const QByteArray longLine(700, 'x');
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
        std::vector<bool> results;
    };
    // The result says whether more text follows the line just read, not whether a line was read:
    // "two" is delivered with false, even with a closing line feed, since nothing comes after it.
    // Only the line feed is cut off, so a carriage return stays in the line. The 512-byte case
    // calls once more after the end and must get an empty line and false again.
    const Case cases[] = {
        {"last line ends with a line feed", "one\r\ntwo\n", {"one\r", "two"}, {true, false}},
        {"last line without a line feed", "one\ntwo", {"one", "two"}, {true, false}},
        {"a 700-character line", longLine + "\nend", {QString(longLine), "end"}, {true, false}},
        {"a line of exactly 512 bytes", QByteArray(512, 'y'), {QString(512, u'y'), QString()}, {false, false}},
        {"an empty file", QByteArray(), {QString()}, {false}},
        {"code page 1252", Bytes({0x80, 0x0A, 0x41}), {QString::fromUtf16(u"€"), "A"}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBaseFile stream(false);
        ASSERT_TRUE(stream.Open(WriteFile("lines.txt", c.bytes)));
        for (int i = 0; i < c.lines.size(); ++i) {
            // A non-empty start shows whether ReadLine replaces the old text even when it has
            // nothing to deliver, as with the empty file.
            QString line = "stale";
            EXPECT_EQ(stream.ReadLine(line), c.results[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(line, c.lines[i]) << i;
        }
    }
}

TEST_F(FileStreamTest, ADiskFileReadsTheSameBytesWhereverItSeeks)
{
    // i * 7 alone would repeat every 256 bytes, so data taken from a wrong place a multiple of 256
    // away would look right. The i / 251 term breaks this: bytes 65536 apart differ by 261 or 262,
    // that is by 5 or 6 once cut to one byte.
    QByteArray bytes(200000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    const QString path = WriteFile("pattern.bin", bytes);
    CBaseDiskFile file;
    ASSERT_TRUE(file.Open(path, CBaseDiskFile::Mode::kRead, nullptr));
    EXPECT_EQ(file.GetLength(), bytes.size());

    struct Step {
        int64_t at;
        int64_t count;
    };
    // Within one stretch, across stretches, backwards, one whole pass, the end.
    const Step steps[] = {{0, 10},      {65530, 20}, {5, 100000},     {131000, 2000},
                          {0, 200000},  {199990, 50}, {200000, 4},     {250000, 4}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        file.Seek(step.at);
        QByteArray got(static_cast<int>(step.count), '\0');
        const int64_t read = file.Read(reinterpret_cast<uint8_t*>(got.data()), step.count);
        // mid clips at the end of the data, so it also gives the expected count for short reads:
        // {199990, 50} yields 10 bytes and {250000, 4} yields none. Seeking past the end is
        // therefore allowed, and the position stays at 250000 after the empty read.
        const QByteArray expected = bytes.mid(step.at, step.count);
        EXPECT_EQ(read, expected.size());
        EXPECT_EQ(got.left(static_cast<int>(read)), expected);
        EXPECT_EQ(file.GetPosition(), step.at + read);
    }

    // Cut short by another program: reads past the new end find nothing.
    QFile::resize(path, 1000);
    // The offset was valid when the file was opened with 200000 bytes; the read must go by what
    // the disk holds now and return 0 instead of throwing.
    file.Seek(150000);
    uint8_t byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), 0);
    EXPECT_EQ(ThrownCause([&] { file.Seek(-1); }), CBaseFileException::kBadSeek);
    file.Close();
    // The same read that returned 0 on the open file must throw once the file is closed.
    EXPECT_EQ(ThrownCause([&] { file.Read(&byte, 1); }), CBaseFileException::kNotOpen);
}

TEST_F(FileStreamTest, ManyLinesOfADiskFileReadAsTheyWereWritten)
{
    QStringList lines;
    QByteArray bytes;
    // The filler runs from 0 to 699 characters and its letter changes from line to line. Line ends
    // thus fall at ever different offsets in a file of well over a million bytes, and a line
    // joined from wrong pieces does not match.
    for (int i = 0; i < 5000; ++i) {
        const QString line = QStringLiteral("line %1 ").arg(i) + QString(i % 700, QChar(u'a' + i % 26));
        lines << line;
        bytes += line.toLatin1() + '\n';
    }
    CBaseFile stream(false);
    ASSERT_TRUE(stream.Open(WriteFile("many.txt", bytes)));
    QString line;
    for (int i = 0; i < lines.size(); ++i) {
        // The last line, number 4999, gives false although a line feed closes it, because no byte
        // follows.
        EXPECT_EQ(stream.ReadLine(line), i + 1 < lines.size()) << i;
        // ASSERT ends the test at the first wrong line; once the reading is out of step, thousands
        // of later lines would fail too.
        ASSERT_EQ(line, lines[i]) << i;
    }
}

TEST_F(FileStreamTest, AppendStreamFromAFileShorterThanAskedStops)
{
    const QString path = WriteFile("short.bin", QByteArray(30000, 'p'));
    CBaseFile source(false);
    ASSERT_TRUE(source.Open(path));
    CBaseFile target(true, true);
    target.CreateFileObject(CBaseFile::kDefaultGrowth);
    // ThrownCause does not fit here: the check is on the type held by the base exception class,
    // not on the cause of a file exception.
    try {
        target.AppendStream(source, 40000);
        ADD_FAILURE() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetType(), CBaseException::kUnexpectedData);
    }
    EXPECT_EQ(target.GetLength(), 30000u);  // what the source had was copied

    CBaseFile again(false);
    ASSERT_TRUE(again.Open(path));
    CBaseFile copy(true, true);
    // With a growth step of 100, the 30000 bytes need far more room than one step gives, so the
    // copy also exercises the growth of the memory file.
    copy.CreateFileObject(100);
    copy.AppendStream(again, 30000);
    EXPECT_EQ(copy.GetMemFile()->GetBytes(), QByteArray(30000, 'p'));
}

TEST_F(FileStreamTest, OpenAndCreateReportFailureByTheirResult)
{
    CBaseFile missing(false);
    std::optional<CBaseFileException> error;
    // The optional stays empty unless Open fills it, so has_value shows that the failure came with
    // its details. The next Open passes no place for the error and must still return false.
    EXPECT_FALSE(missing.Open(dir.filePath("absent.pk7"), &error));
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->GetSystemText().isEmpty());

    CBaseFile storing(true);
    EXPECT_FALSE(storing.Open(dir.filePath("absent.pk7")));  // opening never creates
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("absent.pk7")));

    CBaseFile nowhere(true);
    // Create makes the file but not the folders leading to it.
    EXPECT_FALSE(nowhere.Create(dir.filePath("no/such/folder/x.bin")));
}

// A named pipe holds a reading open until another program writes to it (the
// window froze on one named x.pk7), and a folder holds no bytes: neither is
// opened to read, write or create, and the error says why.
TEST_F(FileStreamTest, OnlyARegularFileOpensAndAPipeOrAFolderIsRefusedWithWhy)
{
    ui.texts[61733] = QStringLiteral("Not a regular file");
    const QString pipePath = dir.filePath("x.pk7");
    FifoOpenWatch pipe(QFile::encodeName(pipePath).toStdString());
    ASSERT_TRUE(pipe.Made());
    const QString folder = dir.filePath("folder.pk7");
    ASSERT_TRUE(QDir().mkdir(folder));

    for (const QString& path : {pipePath, folder}) {
        // Returns the message of a refusal. "opened" stands both for a stream that did open and
        // for a failure that left no error, so either one differs from the expected text.
        SCOPED_TRACE(path.toStdString());
        const auto refusal = [&](const std::function<bool(CBaseFile&, std::optional<CBaseFileException>*)>& open,
                                 bool storing) {
            CBaseFile stream(storing);
            std::optional<CBaseFileException> error;
            if (open(stream, &error) || !error)
                return std::string("opened");
            QString text;
            error->GetErrorMessage(text);
            return text.toStdString();
        };
        // The text 61733 has no %1 to take the file name, so the name is expected in front: the
        // full path, " : ", then the text.
        const std::string expected = (path + QStringLiteral(" : Not a regular file")).toStdString();
        const auto open = [&](CBaseFile& s, std::optional<CBaseFileException>* e) { return s.Open(path, e); };
        const auto create = [&](CBaseFile& s, std::optional<CBaseFileException>* e) { return s.Create(path, e); };
        EXPECT_EQ(refusal(open, false), expected) << "to read";
        EXPECT_EQ(refusal(open, true), expected) << "to write";
        EXPECT_EQ(refusal(create, true), expected) << "to create";
    }
    // Still zero after the three attempts on the pipe: the kind of file has to be found out before
    // opening, since the opening itself is what can block.
    EXPECT_EQ(pipe.Opens(), 0);
}

TEST_F(FileStreamTest, ALoadingStreamCannotWriteAndWritesReportFileErrors)
{
    const QString path = WriteFile("read.bin", Bytes({1, 2}));
    CBaseFile stream(false);
    ASSERT_TRUE(stream.Open(path));
    // The file is open, so the cause is kGeneric and not kNotOpen; the stream was built for
    // loading and refuses the write. The unopened storing stream below is the opposite case.
    EXPECT_EQ(ThrownCause([&] { stream.WriteByte(1); }), CBaseFileException::kGeneric);

    CBaseFile unopened(true);
    EXPECT_EQ(ThrownCause([&] { unopened.WriteByte(1); }), CBaseFileException::kNotOpen);
}

TEST_F(FileStreamTest, TruncateCloseAndRemoveAndTheFileTime)
{
    const QString path = dir.filePath("work.bin");
    CBaseFile stream(true);
    ASSERT_TRUE(stream.Create(path));
    stream.WriteDword(5);
    // Recorded only so that the list has something in it when Truncate has to clear it.
    stream.RecordObjectPosition(9);
    EXPECT_EQ(stream.GetLength(), 4u);
    EXPECT_EQ(stream.GetFileName(), "work.bin");
    EXPECT_EQ(stream.GetName(), path);
    int64_t seconds = 0;
    EXPECT_TRUE(stream.GetModifiedTime(seconds));
    EXPECT_GT(seconds, 0);
    stream.Truncate();
    EXPECT_EQ(stream.GetLength(), 0u);
    EXPECT_EQ(stream.GetPosition(), 0u);
    EXPECT_TRUE(stream.GetObjectPositions().empty());
    // Truncate leaves the file open and writable: this word goes into the emptied file before
    // CloseAndRemove deletes it from the disk.
    stream.WriteWord(7);
    stream.CloseAndRemove();
    EXPECT_FALSE(QFileInfo::exists(path));

    CBaseFile memory(true, true);
    memory.CreateFileObject(CBaseFile::kDefaultGrowth);
    // A memory file has no modification time, and this is told by the result, not by an exception.
    EXPECT_FALSE(memory.GetModifiedTime(seconds));
}

TEST_F(FileStreamTest, MemoryFileGrowsByItsStep)
{
    CBaseFile stream(true, true);
    ASSERT_TRUE(stream.CreateFileObject(100));
    stream.WriteDword(1);
    EXPECT_EQ(stream.GetMemFile()->GetCapacity(), 100);
    // 4 + 150 = 154 bytes no longer fit in 100, so one more step of 100 is added. The capacity
    // becomes 200 while the length counts only the bytes written.
    stream.WriteRaw(QByteArray(150, 'z').constData(), 150);
    EXPECT_EQ(stream.GetMemFile()->GetCapacity(), 200);
    EXPECT_EQ(stream.GetLength(), 154u);
    stream.SeekToBegin();
    stream.WriteWord(0xFFFF);  // overwrites in place
    EXPECT_EQ(stream.GetLength(), 154u);
    // The dword 1 was stored as 01 00 00 00; the word replaces its first two bytes and leaves the
    // two zeros behind it.
    EXPECT_EQ(stream.GetMemFile()->GetBytes().left(4), Bytes({0xFF, 0xFF, 0, 0}));
}

}  // namespace

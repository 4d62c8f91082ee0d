// The byte layout of the typed stream, value by value, in both directions and
// through the three streams.
#include "BaseTestSupport.h"

#include "base/BaseFile.h"

#include <QTemporaryDir>

#include <functional>

namespace {

// One value with its expected bytes. Both functions take a CBaseBuffer&, so the same case runs on
// a memory buffer and on a CBaseFile; readAndCheck holds its own expectations.
struct EncodingCase {
    const char* name;
    std::function<void(CBaseBuffer&)> write;
    QByteArray bytes;
    std::function<void(CBaseBuffer&)> readAndCheck;
};

// Numbers are stored low byte first: 0x1234 gives 34 12. A string is the byte 0xFF, two bytes per
// character and a zero unit, so "AB" takes 1 + 4 + 2 = 7 bytes. Where false or an empty string is
// expected, the variable starts as something else, so a read that leaves it alone fails.
std::vector<EncodingCase> EncodingCases()
{
    return {
        {"byte", [](CBaseBuffer& s) { s.WriteByte(0xA5); }, Bytes({0xA5}),
         [](CBaseBuffer& s) { uint8_t v = 0; s.ReadByte(v); EXPECT_EQ(v, 0xA5); }},
        {"word", [](CBaseBuffer& s) { s.WriteWord(0x1234); }, Bytes({0x34, 0x12}),
         [](CBaseBuffer& s) { uint16_t v = 0; s.ReadWord(v); EXPECT_EQ(v, 0x1234); }},
        {"dword", [](CBaseBuffer& s) { s.WriteDword(0x89ABCDEF); }, Bytes({0xEF, 0xCD, 0xAB, 0x89}),
         [](CBaseBuffer& s) { uint32_t v = 0; s.ReadDword(v); EXPECT_EQ(v, 0x89ABCDEFu); }},
        {"negative dword", [](CBaseBuffer& s) { s.WriteDword(static_cast<uint32_t>(-2)); },
         Bytes({0xFE, 0xFF, 0xFF, 0xFF}),
         [](CBaseBuffer& s) { int32_t v = 0; s.ReadDword(v); EXPECT_EQ(v, -2); }},
        {"bool true", [](CBaseBuffer& s) { s.WriteBool(true); }, Bytes({1}),
         [](CBaseBuffer& s) { bool v = false; s.ReadBool(v); EXPECT_TRUE(v); }},
        {"bool false", [](CBaseBuffer& s) { s.WriteBool(false); }, Bytes({0}),
         [](CBaseBuffer& s) { bool v = true; s.ReadBool(v); EXPECT_FALSE(v); }},
        {"empty string", [](CBaseBuffer& s) { s.WriteString(QString()); }, Bytes({0xFF, 0, 0}),
         [](CBaseBuffer& s) { QString v = "x"; s.ReadString(v); EXPECT_EQ(v, QString()); }},
        {"string AB", [](CBaseBuffer& s) { s.WriteString("AB"); },
         Bytes({0xFF, 0x41, 0, 0x42, 0, 0, 0}),
         [](CBaseBuffer& s) { QString v; s.ReadString(v); EXPECT_EQ(v, "AB"); }},
        {"string beyond Latin-1", [](CBaseBuffer& s) { s.WriteString(QString::fromUtf16(u"é€")); },
         Bytes({0xFF, 0xE9, 0x00, 0xAC, 0x20, 0, 0}),
         [](CBaseBuffer& s) { QString v; s.ReadString(v); EXPECT_EQ(v, QString::fromUtf16(u"é€")); }},
        {"rectangle", [](CBaseBuffer& s) { s.WriteRect({1, -1, 0x100, 2}); },
         Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 2, 0, 0, 0}),
         [](CBaseBuffer& s) { BaseRect r; s.ReadRect(r); EXPECT_EQ(r, (BaseRect{1, -1, 0x100, 2})); }},
        {"point", [](CBaseBuffer& s) { s.WritePoint({3, 0x01020304}); },
         Bytes({3, 0, 0, 0, 4, 3, 2, 1}),
         [](CBaseBuffer& s) { BasePoint p; s.ReadPoint(p); EXPECT_EQ(p, (BasePoint{3, 0x01020304})); }},
        {"raw", [](CBaseBuffer& s) { s.WriteRaw("\x01\x00\x02", 3); }, Bytes({1, 0, 2}),
         [](CBaseBuffer& s) { char v[3] = {}; EXPECT_EQ(s.ReadRaw(v, 3), 3u); EXPECT_EQ(QByteArray(v, 3), Bytes({1, 0, 2})); }},
        {"values follow each other",
         [](CBaseBuffer& s) { s.WriteByte(7); s.WriteString("A"); s.WriteWord(9); },
         Bytes({7, 0xFF, 0x41, 0, 0, 0, 9, 0}),
         [](CBaseBuffer& s) {
             // The 8 bytes split into 1 for the byte, 5 for the string and 2 for the word. If
             // ReadString left one byte of the zero unit behind, the word would read 0x0900
             // instead of 9.
             uint8_t b = 0; QString t; uint16_t w = 0;
             s.ReadByte(b); s.ReadString(t); s.ReadWord(w);
             EXPECT_EQ(b, 7); EXPECT_EQ(t, "A"); EXPECT_EQ(w, 9);
         }},
    };
}

class StreamEncodingTest : public BaseTest {};

TEST_F(StreamEncodingTest, MemoryAndCountingStreamsWriteAndReadTheExactBytes)
{
    for (const EncodingCase& c : EncodingCases()) {
        SCOPED_TRACE(c.name);
        const QByteArray written = WriteToMemory(c.write);
        EXPECT_EQ(Hex(written), Hex(c.bytes));

        // Attach takes a writable pointer and the reader works on this memory, so the bytes are
        // copied, and the copy is declared before the reader to outlive it.
        QByteArray block = c.bytes;
        CBaseBuffer reader(false, kBaseMediumTransfer);
        reader.Attach(block.data(), static_cast<uint32_t>(block.size()));
        c.readAndCheck(reader);
        EXPECT_TRUE(reader.IsEnd());
    }
}

TEST_F(StreamEncodingTest, FileStreamsOnDiskAndInMemoryWriteAndReadTheExactBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("values.bin");
    for (const EncodingCase& c : EncodingCases()) {
        SCOPED_TRACE(c.name);
        {
            // The inner block ends the writer's life before the file is opened for reading;
            // otherwise bytes it still held back could be absent from the comparison.
            CBaseFile writer(true);
            ASSERT_TRUE(writer.Create(path));
            c.write(writer);
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(Hex(file.readAll()), Hex(c.bytes));

        CBaseFile reader(false);
        ASSERT_TRUE(reader.Open(path));
        c.readAndCheck(reader);
        EXPECT_TRUE(reader.IsEnd());
        EXPECT_FALSE(reader.HasReadPastEnd());

        CBaseFile memory(true, true);
        ASSERT_TRUE(memory.CreateFileObject(16));
        c.write(memory);
        EXPECT_EQ(Hex(memory.GetMemFile()->GetBytes()), Hex(c.bytes));
        // Writing leaves the position behind the last byte, so the same object has to go back to
        // the start before it can read its own bytes.
        memory.SeekToBegin();
        c.readAndCheck(memory);
        EXPECT_TRUE(memory.IsEnd());
    }
}

TEST_F(StreamEncodingTest, StringSizesAreTwoPerCharacterPlusThree)
{
    for (const QString& text : {QString(), QString("x"), QString("ABCDE")}) {
        // The counter has no memory attached and adds up sizes. One marker byte and a two-byte
        // zero unit make the constant 3, so "ABCDE" counts 2 * 5 + 3 = 13 and an empty string 3.
        CBaseBufferTaille counter(kBaseMediumTransfer);
        counter.WriteString(text);
        EXPECT_EQ(counter.GetCount(), 2u * text.size() + 3);
        EXPECT_EQ(counter.GetPosition(), counter.GetCount());
    }
    EXPECT_EQ(BaseStringSize("ABCDE"), 13u);
}

TEST_F(StreamEncodingTest, ReadingAcceptsWhatTheWriterNeverWrites)
{
    struct ReadCase {
        const char* name;
        QByteArray bytes;
        QString expected;
        uint32_t consumed;
    };
    // A first byte other than 0xFF starts a string of one byte per character, ended by a zero byte
    // that counts as consumed: 41 42 00 takes 3. The last case has the marker and stops at the
    // zero unit after 1 + 2 + 2 = 5 bytes, with 42 00 left unread.
    const ReadCase cases[] = {
        {"older string", Bytes({0x41, 0x42, 0x00}), "AB", 3},
        {"empty older string", Bytes({0x00}), QString(), 1},
        {"older string in the 1252 code page", Bytes({0x80, 0x9C, 0xE9, 0x00}),
         QString::fromUtf16(u"€œé"), 4},
        {"zero unit cuts the string", Bytes({0xFF, 0x41, 0, 0, 0, 0x42, 0}), "A", 5},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray block = c.bytes;
        CBaseBuffer memory(false, kBaseMediumTransfer);
        memory.Attach(block.data(), static_cast<uint32_t>(block.size()));
        // A starting text that no case expects makes ReadString prove that it overwrites even when
        // the result is empty.
        QString text = "unchanged";
        memory.ReadString(text);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(memory.GetPosition(), c.consumed);

        CBaseFile file(false, true);
        file.CreateFileObject(16);
        file.GetMemFile()->SetBytes(c.bytes);
        text = "unchanged";
        file.ReadString(text);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(file.GetPosition(), c.consumed);
    }

    // A bool is TRUE only for the byte 1.
    for (int byte : {0, 1, 2, 0x80, 0xFF}) {
        QByteArray block = Bytes({byte});
        CBaseBuffer memory(false, kBaseMediumTransfer);
        memory.Attach(block.data(), 1);
        // Starts as the opposite of the expected result, so a read that does nothing fails; for
        // byte 2 it starts true and has to become false.
        bool value = byte != 1;
        memory.ReadBool(value);
        EXPECT_EQ(value, byte == 1) << byte;
    }
}

TEST_F(StreamEncodingTest, AZeroCharacterWrittenInsideAStringCutsItWhenRead)
{
    // The parts are joined because a plain literal with a zero inside would end there. The writer
    // goes by the length and stores all three characters.
    const QString text = QString("A") + QChar(0) + QString("B");
    QByteArray block = WriteToMemory([&](CBaseBuffer& s) { s.WriteString(text); s.WriteByte(9); });
    EXPECT_EQ(Hex(block), Hex(Bytes({0xFF, 0x41, 0, 0, 0, 0x42, 0, 0, 0, 9})));
    CBaseBuffer reader(false, kBaseMediumTransfer);
    reader.Attach(block.data(), static_cast<uint32_t>(block.size()));
    QString read;
    reader.ReadString(read);
    EXPECT_EQ(read, "A");
    // Marker, 'A' and the zero unit make 1 + 2 + 2 = 5, so the next value would be read from the
    // byte 0x42 and not from the 9.
    EXPECT_EQ(reader.GetPosition(), 5u);
}

TEST_F(StreamEncodingTest, ShortHeaderKeepsMajorBuildFamilyAndVersion)
{
    QByteArray block = WriteToMemory([](CBaseBuffer& s) { s.WriteShortHeader(); });
    EXPECT_EQ(block, Bytes({1, 4, 0, 4, 71, 0, 0}));

    // Values unlike those the writer puts in show that the getters report what was read and not
    // constants of the running program.
    QByteArray other = Bytes({9, 8, 7, 6, 5, 4, 3});
    for (QByteArray* bytes : {&block, &other}) {
        CBaseBuffer reader(false, kBaseMediumTransfer);
        reader.Attach(bytes->data(), 7);
        reader.ReadShortHeader();
        EXPECT_EQ(reader.GetReleaseMajor(), static_cast<uint8_t>((*bytes)[0]));
        EXPECT_EQ(reader.GetReleaseMinor(), 0);  // read and dropped
        EXPECT_EQ(reader.GetReleaseBuild(), static_cast<uint8_t>((*bytes)[2]));
        EXPECT_EQ(reader.GetFamily(), static_cast<uint8_t>((*bytes)[3]));
        EXPECT_EQ(reader.GetFormatVersion(), static_cast<uint8_t>((*bytes)[4]));
        EXPECT_TRUE(reader.IsEnd());
    }
}

TEST_F(StreamEncodingTest, StreamsAreObjectsWithTheirKindAndMedium)
{
    CBaseBuffer memory(true, kBaseMediumTransfer);
    CBaseBufferTaille counter(kBaseMediumTransfer);
    CBaseFile file(false);
    // The counting stream reports the same kind as the memory buffer, so the kind cannot tell them
    // apart. It is also storing without being told.
    EXPECT_EQ(memory.GetKind(), 0x20000001u);
    EXPECT_EQ(counter.GetKind(), 0x20000001u);
    EXPECT_TRUE(counter.IsStoring());
    EXPECT_EQ(file.GetKind(), 0x20000002u);
    EXPECT_EQ(file.GetMedium(), 2u);
    EXPECT_EQ(counter.GetMedium(), 128u);
    EXPECT_FALSE(memory.IsHeaderless());
    EXPECT_EQ(memory.GetDocument(), nullptr);
}

}  // namespace

// Failures of the memory stream: each situation throws its own type, and
// nothing is written or read outside the block.
#include "BaseTestSupport.h"

#include "base/BaseException.h"

#include <functional>

namespace {

// Checks how the memory stream fails: operations run on missing, too short or oversized blocks,
// and each expected error is read as a number through ThrownType, where -1 stands for no error.
// Several tests then look at the position, the output variable or the block's bytes, because a
// refused call has to leave them as they were. The last tests cover the error texts, attaching a
// second block and copying from one stream to another.
class MemoryStreamTest : public BaseTest {};

// Only CBaseException is turned into a number; an exception of another class passes through and
// fails the test. The answer -1 cannot be taken for one of the types 0, 1 and 2.
int ThrownType(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const CBaseException& e) {
        return e.GetType();
    }
    return -1;
}

TEST_F(MemoryStreamTest, OperationsWithoutABlockThrowTheTypeOfTheirOperation)
{
    struct Case {
        const char* name;
        bool storing;
        std::function<void(CBaseBuffer&)> operation;
        int type;
    };
    // The expected type depends on the operation, not just on reading or writing: byte, word and
    // bool reads give 2, the other reads, the unreads and the writes give 1, and Skip gives 0.
    const Case cases[] = {
        {"WriteByte", true, [](CBaseBuffer& s) { s.WriteByte(1); }, 1},
        {"WriteString", true, [](CBaseBuffer& s) { s.WriteString("a"); }, 1},
        {"WriteRaw", true, [](CBaseBuffer& s) { s.WriteRaw("a", 1); }, 1},
        {"ReadByte", false, [](CBaseBuffer& s) { uint8_t v; s.ReadByte(v); }, 2},
        {"ReadWord", false, [](CBaseBuffer& s) { uint16_t v; s.ReadWord(v); }, 2},
        {"ReadBool", false, [](CBaseBuffer& s) { bool v = false; s.ReadBool(v); }, 2},
        {"ReadDword", false, [](CBaseBuffer& s) { uint32_t v; s.ReadDword(v); }, 1},
        {"ReadString", false, [](CBaseBuffer& s) { QString v; s.ReadString(v); }, 1},
        {"ReadRaw", false, [](CBaseBuffer& s) { char v[2]; s.ReadRaw(v, 2); }, 1},
        {"UnreadDword", false, [](CBaseBuffer& s) { s.UnreadDword(); }, 1},
        {"UnreadWord", false, [](CBaseBuffer& s) { s.UnreadWord(); }, 1},
        {"Skip", false, [](CBaseBuffer& s) { s.Skip(1); }, 0},
    };
    for (const Case& c : cases) {
        CBaseBuffer stream(c.storing, kBaseMediumTransfer);
        EXPECT_EQ(ThrownType([&] { c.operation(stream); }), c.type) << c.name;
    }
    CBaseBuffer empty(false, kBaseMediumTransfer);
    EXPECT_TRUE(empty.IsEnd());
    EXPECT_EQ(empty.GetPosition(), 0u);
}

TEST_F(MemoryStreamTest, AWriteThatDoesNotFitThrowsTypeZeroAndWritesNothing)
{
    QByteArray block(10, '\x55');
    CBaseBuffer stream(true, kBaseMediumTransfer);
    stream.Attach(block.data(), 10);
    // One marker byte, two bytes for each of 4 characters and a two-byte terminator make 1 + 8 + 2
    // = 11, one more than the block holds.
    EXPECT_EQ(ThrownType([&] { stream.WriteString("ABCD"); }), 0);  // 11 bytes
    EXPECT_EQ(stream.GetPosition(), 0u);
    EXPECT_EQ(block, QByteArray(10, '\x55'));  // not even the marker
    EXPECT_EQ(ThrownType([&] { stream.WriteString("ABC"); }), -1);  // 9 bytes
    EXPECT_EQ(stream.GetPosition(), 9u);
    EXPECT_EQ(ThrownType([&] { stream.WriteWord(1); }), 0);
    EXPECT_EQ(ThrownType([&] { stream.WriteByte(1); }), -1);
    EXPECT_EQ(ThrownType([&] { stream.WriteByte(1); }), 0);
    EXPECT_TRUE(stream.IsEnd());

    // A rectangle stops at the first dword that does not fit.
    QByteArray small(8, '\0');
    CBaseBuffer rect(true, kBaseMediumTransfer);
    rect.Attach(small.data(), 8);
    EXPECT_EQ(ThrownType([&] { rect.WriteRect({1, 2, 3, 4}); }), 0);
    // Unlike the string, the rectangle is not taken back: 1 and 2 stay written when the third
    // dword fails.
    EXPECT_EQ(small, Bytes({1, 0, 0, 0, 2, 0, 0, 0}));
}

TEST_F(MemoryStreamTest, ReadsPastTheEndThrowTypeTwoAndSkipsTypeZero)
{
    QByteArray block = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    CBaseBuffer stream(false, kBaseMediumTransfer);
    stream.Attach(block.data(), 10);
    stream.Skip(7);  // 3 bytes left
    EXPECT_EQ(ThrownType([&] { uint32_t v; stream.ReadDword(v); }), 2);
    EXPECT_EQ(ThrownType([&] { stream.SkipQword(); }), 0);
    EXPECT_EQ(ThrownType([&] { stream.Skip(4); }), 0);
    EXPECT_EQ(ThrownType([&] { char v[4]; stream.ReadRaw(v, 4); }), 2);
    // None of the four failures moved the position, although the calls asked for 4 or 8 bytes with
    // 3 left.
    EXPECT_EQ(stream.GetPosition(), 7u);
    uint16_t word = 0;
    stream.ReadWord(word);
    // The bytes at offsets 7 and 8 are 8 and 9, and the low byte comes first. One byte is left
    // afterwards, too few for the next word.
    EXPECT_EQ(word, 0x0908);
    EXPECT_EQ(ThrownType([&] { uint16_t v; stream.ReadWord(v); }), 2);
    stream.Skip(1);
    EXPECT_TRUE(stream.IsEnd());
    EXPECT_EQ(ThrownType([&] { uint8_t v; stream.ReadByte(v); }), 2);
}

TEST_F(MemoryStreamTest, UnreadTooNearTheStartThrowsTypeTwo)
{
    QByteArray block(8, '\0');
    CBaseBuffer stream(false, kBaseMediumTransfer);
    stream.Attach(block.data(), 8);
    stream.Skip(3);
    // From position 3 a step back of 4 bytes would pass the start; a step of 2 leads to 1, from
    // where another 2 is refused.
    EXPECT_EQ(ThrownType([&] { stream.UnreadDword(); }), 2);
    EXPECT_EQ(ThrownType([&] { stream.UnreadWord(); }), -1);
    EXPECT_EQ(stream.GetPosition(), 1u);
    EXPECT_EQ(ThrownType([&] { stream.UnreadWord(); }), 2);
}

TEST_F(MemoryStreamTest, StringsWhoseTerminatorLiesBeyondTheBlockThrowTypeTwo)
{
    const QByteArray cases[] = {
        Bytes({0xFF}),
        Bytes({0xFF, 0x41, 0x00}),
        Bytes({0xFF, 0x41, 0x00, 0x00}),  // half a terminator
        Bytes({0x41, 0x42}),              // older string without its 0
    };
    for (QByteArray block : cases) {
        CBaseBuffer stream(false, kBaseMediumTransfer);
        stream.Attach(block.data(), static_cast<uint32_t>(block.size()));
        // The old text tells whether a failed read touches its output. The position must be 0 as
        // well, although the marker and some characters may be readable.
        QString text = "kept";
        EXPECT_EQ(ThrownType([&] { stream.ReadString(text); }), 2) << block.toHex().constData();
        EXPECT_EQ(text, "kept");
        EXPECT_EQ(stream.GetPosition(), 0u);
    }
}

TEST_F(MemoryStreamTest, OversizedCountsThrowBeforeAnythingIsAllocated)
{
    QByteArray block = Bytes({1, 0, 0, 0, 2, 0, 0, 0});
    CBaseBuffer stream(false, kBaseMediumTransfer);
    stream.Attach(block.data(), 8);
    EXPECT_EQ(ThrownType([&] { stream.ReadIdList(3); }), 2);
    // This count would need nearly 16 GiB, so it has to be checked against the 8 bytes left before
    // the vector is sized.
    EXPECT_EQ(ThrownType([&] { stream.ReadIdList(0xFFFFFFFF); }), 2);
    EXPECT_EQ(stream.ReadIdList(2), (std::vector<uint32_t>{1, 2}));
}

TEST_F(MemoryStreamTest, EachTypeGivesItsText)
{
    const struct {
        int type;
        const char16_t* text;
    } cases[] = {
        {0, u"Mémoire alloué insuffisante"},
        {1, u"Pas de mémoire allouée"},
        {2, u"Données inattendues"},
    };
    for (const auto& c : cases) {
        QString text;
        EXPECT_TRUE(CBaseException(c.type).GetErrorMessage(text));
        EXPECT_EQ(text, QString::fromUtf16(c.text));
    }
    // A type without a text of its own still answers true and leaves the caller's string alone.
    QString untouched = "as it was";
    EXPECT_TRUE(CBaseException(7).GetErrorMessage(untouched));
    EXPECT_EQ(untouched, "as it was");
}

TEST_F(MemoryStreamTest, AttachRestartsAtTheBlockAndForgetsPositions)
{
    QByteArray first(16, '\0');
    CBaseBuffer stream(true, kBaseMediumTransfer);
    stream.Attach(first.data(), 16);
    stream.WriteDword(1);
    stream.RecordObjectPosition(77);
    EXPECT_EQ(stream.GetObjectPosition(77), 4u);
    QByteArray second(4, '\0');
    stream.Attach(second.data(), 4);
    EXPECT_EQ(stream.GetPosition(), 0u);
    EXPECT_EQ(stream.GetSize(), 4u);
    EXPECT_EQ(stream.GetData(), reinterpret_cast<uint8_t*>(second.data()));
    EXPECT_EQ(stream.GetObjectPosition(77), 0u);
}

TEST_F(MemoryStreamTest, AppendStreamCopiesInChunksAndStopsOnAShortSource)
{
    QByteArray source(50000, '\0');
    // Multiplying by 7 gives 256 different values before the pattern repeats, so a chunk lost or
    // put in a wrong place shows in the comparison unless the shift is a multiple of 256.
    for (int i = 0; i < source.size(); ++i)
        source[i] = static_cast<char>(i * 7);
    CBaseBuffer from(false, kBaseMediumTransfer);
    from.Attach(source.data(), static_cast<uint32_t>(source.size()));
    QByteArray target(50000, '\0');
    CBaseBuffer to(true, kBaseMediumTransfer);
    to.Attach(target.data(), static_cast<uint32_t>(target.size()));
    to.AppendStream(from, 45000);
    EXPECT_EQ(to.GetPosition(), 45000u);
    EXPECT_EQ(target.left(45000), source.left(45000));

    CBaseBufferTaille counter(kBaseMediumTransfer);
    CBaseBuffer again(false, kBaseMediumTransfer);
    again.Attach(source.data(), 100);
    counter.AppendStream(again, 100);
    EXPECT_EQ(counter.GetCount(), 100u);

    CBaseBuffer shortSource(false, kBaseMediumTransfer);
    shortSource.Attach(source.data(), 10);
    CBaseBufferTaille sink(kBaseMediumTransfer);
    // Type 2 comes from reading past the 10 bytes of the source; the sink has no block that could
    // fill up.
    EXPECT_EQ(ThrownType([&] { sink.AppendStream(shortSource, 11); }), 2);
}

}  // namespace

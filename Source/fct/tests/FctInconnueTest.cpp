// Blocks of unknown types: they keep their number, pins and parameters and
// write back the record they read.
#include "FctStreamTestSupport.h"
#include "FctTestSupport.h"

#include "fct/FctGestFonction.h"
#include "fct/FctInconnue.h"

#include <memory>

namespace {

using FctInconnueTest = FctTest;

// The block record of an unknown type after the loader's header.
QByteArray UnknownBody(std::uint32_t firstKind, const char* firstName, std::uint32_t family,
                       bool withAutoComment = true)
{
    // The order is that of the record: inputs, outputs, parameters, preset outputs, texts, then
    // the number 7. A count precedes each of the four lists. The second input has a bare 0 in
    // place of a name, and 0xFFFFFFFF checks that a parameter with all bits set survives the round
    // trip.
    Bytes b;
    b
        .U8(3).U8(1)
        .U32(2).U32(firstKind).Name(firstName).U32(kKindBit).U32(0)
        .U32(1).U32(kKindWord).Name("OUT")
        .U32(3).Name("P1_A").U32(10).Name("P2_B").U32(0xFFFFFFFF).Name("P3_LONGER_NAME").U32(30)
        .U32(1).Name("O2R_PS").U32(44).Name("PSPIN")
        .U32(0).String(u"").U32(0).String(u"")
        .U32(7);
    // Left out for streams of version 61 or lower, which do not carry this part.
    if (withAutoComment)
        b.U8(0).String(u"");
    return b.String(u"note").U8(0).U8(1).U8(1).U32(family).Get();
}

QByteArray Header(std::uint32_t id, std::uint16_t type)
{
    // Ten bytes in all (4 + 4 + 2), which is why the tests cut written records with mid(10).
    return Bytes().U32(0x20000004).U32(id).U16(type).Get();
}

std::unique_ptr<CFctBase> ReadUnknown(std::uint16_t type, const QByteArray& body, StreamHeader header = {})
{
    std::unique_ptr<CFctBase> block(CFctGestFonction::CreateFonction(type));
    block->TryCreateInstance();
    ReadStream(Header(1, type) + body, header, [&](CBaseBuffer& s) {
        // The header has to be passed over before Serialize, which reads from the block part on.
        // Its id 1 is not taken over: the written record carries the block's own id.
        SkipBlockHeader(s);
        block->Serialize(s);
        EXPECT_TRUE(s.IsEnd());
    });
    return block;
}

}  // namespace

TEST_F(FctInconnueTest, AnUnknownBlockWritesBackTheRecordItRead)
{
    const QByteArray body = UnknownBody(kKindToken, "FIRST", 0x1001);
    auto block = ReadUnknown(11, body);
    ASSERT_TRUE(block->IsUnknown());
    EXPECT_EQ(block->GetType(), 11);
    EXPECT_EQ(block->GetNumber(), 7);
    EXPECT_EQ(block->GetInputCount(), 2);
    EXPECT_EQ(block->GetOutputCount(), 1);
    EXPECT_EQ(block->GetInstanceParamCount(), 3);
    EXPECT_EQ(block->GetParamValue(2), 30);
    EXPECT_EQ(block->GetPsValue(0), 44);
    EXPECT_TRUE(block->IsUnavailable());
    // Pins sit by kind: token inputs on the upper side.
    EXPECT_EQ(block->GetPinSide(0, kPinGroupInput), 'U');
    EXPECT_EQ(block->GetPinSide(1, kPinGroupInput), 'L');

    const QByteArray written = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { block->Serialize(s); });
    // Compared as hex text so that a failure shows the differing bytes in readable form.
    EXPECT_EQ(written.toHex(), (Header(block->GetId(), 11) + body).toHex());
    EXPECT_TRUE(texts.messages.empty());
}

TEST_F(FctInconnueTest, TwoUnknownBlocksEachKeepTheirOwnPins)
{
    auto first = ReadUnknown(12, UnknownBody(kKindToken, "ONE", 0x1001));
    // Differs from the first block in its counts, its pin name and its number. The first block is
    // written only after this one is read, so pins shared between unknown types would show up in
    // its record.
    const QByteArray secondBody = Bytes()
                                      .U8(0).U8(0)
                                      .U32(1).U32(kKindWord).Name("TWO")
                                      .U32(0).U32(0).U32(0)
                                      .U32(0).String(u"").U32(0).String(u"")
                                      .U32(8).U8(0).String(u"").String(u"").U8(0).U8(1).U8(0)
                                      .U32(0x1001)
                                      .Get();
    auto second = ReadUnknown(13, secondBody);
    const QByteArray firstWritten = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { first->Serialize(s); });
    EXPECT_EQ(firstWritten.mid(10), UnknownBody(kKindToken, "ONE", 0x1001));
    const QByteArray secondWritten = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { second->Serialize(s); });
    EXPECT_EQ(secondWritten.mid(10), secondBody);
}

TEST_F(FctInconnueTest, PluginNumbersKeepThePluginLayout)
{
    struct Case {
        std::uint16_t type;
        std::uint8_t version;
        QByteArray tail;      // what follows the block part on reading
        // A plugin type writes a further 32-bit word after the family, always 0 here: the 5 read
        // from version 71 is not kept, and version 53 does not have the word at all. Type 11 ends
        // with its family word.
        QByteArray written;   // the type layer it writes
    } cases[] = {
        {0x9470, 71, Bytes().U32(0x1002).U32(5).Get(), Bytes().U32(0x1002).U32(0).Get()},
        {0x9470, 53, Bytes().U32(0x1002).Get(), Bytes().U32(0x1002).U32(0).Get()},
        {11, 71, Bytes().U32(0x1001).Get(), Bytes().U32(0x1001).Get()},
    };
    for (const Case& c : cases) {
        QByteArray body = UnknownBody(kKindBit, "X", 0, c.version > 61);
        body.chop(4);  // the family word of the helper
        auto block = ReadUnknown(c.type, body + c.tail, {Medium::kFile, 4, c.version});
        const QByteArray written = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { block->Serialize(s); });
        // Only the tail is compared, since the cases differ in nothing else that matters here.
        EXPECT_EQ(written.right(c.written.size()).toHex(), c.written.toHex()) << c.type;
    }
}

TEST_F(FctInconnueTest, TheOldestFilesCarryNoFamilyWordAndNothingIsReported)
{
    // With the last four bytes cut off, a reader that still expected a family word in family 1
    // would run past the end. TypeDirective has to be 1 without being read.
    QByteArray body = UnknownBody(kKindBit, "X", 0);
    body.chop(4);
    auto block = ReadUnknown(14, body, {Medium::kFile, 1, 71});
    EXPECT_EQ(block->GetInstance()->TypeDirective, 1u);
    EXPECT_TRUE(texts.messages.empty());
}

TEST_F(FctInconnueTest, APendingErrorMarksTheDocumentModified)
{
    ActivateDocument();
    CFctGestFonction list;
    // The list needs its document before the report, because the modified mark lands there. After
    // the removal the checks use only the document and the list, no longer the block.
    list.SetDocument(&document);
    CFctBase* block = CFctGestFonction::CreateFonction(0);
    block->TryCreateInstance();
    list.InsertFonction(block, false, 0);
    block->SetLoadError(QStringLiteral("gone"));
    block->ReportErrorAndRemove();
    EXPECT_EQ(document.modifiedMarks, 1);
    EXPECT_EQ(list.GetCount(), 0);
}

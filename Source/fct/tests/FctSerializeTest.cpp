// Block records in file and memory streams: the bytes, the version gates,
// load problems, custom pictures and copies between blocks.
#include "FctGfxTestSupport.h"
#include "FctStreamTestSupport.h"
#include "FctTestSupport.h"

#include "base/BaseException.h"
#include "base/BaseLoader.h"
#include "fct/FctGestFonction.h"
#include "fct/FctPages.h"

#include <memory>
#include <string>
#include <vector>

namespace fct_serialize_test {

// Two inputs, one output, one parameter, one parameter output.
TestModel CounterModel(std::uint16_t type)
{
    // The defaults 7 and 3 differ from the -5 and 77 that the round-trip test stores, so a value
    // that was not read back cannot pass for one that was.
    return TestModel("CNT", type)
        .Input("I1L_A", kKindBit)
        .Input("I2L_B", kKindBit)
        .Output("O1R_Q", kKindWord)
        .Param("P1_X", kKindWord, 7)
        .Ps("O2R_PS", kKindWord, 3)
        .Version(2, 3);
}

// What the pages of a copy were asked and told.
struct PageLog {
    // The log belongs to the factory and not to a page, so a test can still read it after the copy
    // has finished with its page.
    std::vector<std::string> classes;
    std::vector<CFctBase*> bound;   // SetFonction, in order
    // The block the page was bound to when LoadParams ran. Together with the order in bound, it
    // shows whether loading happened before the page was moved to the target.
    CFctBase* loadedFor = nullptr;
    std::int32_t loadedFirst = 0;
    int state = 0;
};

// Stands in for the real pages during a copy. Each page created adds its class name to the shared
// log and gets its own copy of paramsToStore, so a test must fill that map before the copy starts.
class LoggingPageFactory : public IFctPageFactory {
public:
    std::unique_ptr<IFctPage> CreatePage(std::string_view className, const FctPageSettings&) override
    {
        log.classes.emplace_back(className);
        auto page = std::make_unique<Page>(log);
        page->paramsToStore = paramsToStore;
        return page;
    }
    PageLog log;
    std::map<int, std::int32_t> paramsToStore;

private:
    class Page : public ScriptedPage {
    public:
        // The page keeps only a reference to the log, so the factory must outlive the pages it
        // creates.
        explicit Page(PageLog& log) : m_log(log) {}
        void SetFonction(CFctBase* block) override
        {
            // The base call comes first because LoadParams later relies on the block that
            // ScriptedPage remembers from it.
            ScriptedPage::SetFonction(block);
            m_log.bound.push_back(block);
        }
        void LoadParams(ParamBlock params) override
        {
            m_log.loadedFor = block;
            // Reads the first entry without looking at a count, so this page is usable only for
            // blocks that have at least one parameter.
            m_log.loadedFirst = params.Entries[0].Val;
        }
        void SetState(int state) override { m_log.state = state; }

    private:
        PageLog& m_log;
    };
};

class FctSerializeTest : public FctTest {
protected:
    void SetUp() override
    {
        FctTest::SetUp();
        // Load messages are collected in a context that outlives a single block. It is cleared
        // before and after each test, so that a type already reported in one test does not silence
        // the message expected in another.
        ResetLoadContextForTests();
    }
    void TearDown() override
    {
        ResetLoadContextForTests();
        FctTest::TearDown();
    }

    template <std::uint16_t N>
    std::unique_ptr<TestBlock<N>> MakeBlock()
    {
        // No model is registered here. A test calls models.Provide for the type beforehand, or
        // leaves it out on purpose, as the test with type 203 does.
        auto block = std::make_unique<TestBlock<N>>();
        block->LoadModel();
        EXPECT_TRUE(block->TryCreateInstance());
        return block;
    }

    // Reads the record back into a new block of the same type.
    template <std::uint16_t N>
    std::unique_ptr<TestBlock<N>> ReadBack(const QByteArray& bytes, StreamHeader header)
    {
        // Serialize is called with the stream already past the block header, which SkipBlockHeader
        // consumes while returning the type. The final IsEnd check catches a reader that takes
        // fewer bytes than the record holds, even when the values it did read look right.
        auto block = MakeBlock<N>();
        ReadStream(bytes, header, [&](CBaseBuffer& stream) {
            EXPECT_EQ(SkipBlockHeader(stream), N);
            block->Serialize(stream);
            EXPECT_TRUE(stream.IsEnd());
        });
        return block;
    }
};

}  // namespace
using namespace fct_serialize_test;

// --- Round trips and the exact record ------------------------------------------------

TEST_F(FctSerializeTest, FileRecordOfATwoInputOneParameterBlockIsExact)
{
    // Only the second input gets a name and only the parameter gets a new value, so the expected
    // bytes show an empty name as a bare zero length and 9 in place of the default 7.
    models.Provide(5, TestModel("CNT", 5).Input("I1L_A").Input("I2L_B").Output("O1R_Q").Param("P1_X", kKindWord, 7).Version(2, 3));
    auto block = MakeBlock<5>();
    block->SetFamily(0x1000);
    block->SetNumber(4);
    block->SetParamValue(0, 9);
    block->SetPinName(1, kPinGroupInput, "ABC");
    block->SetUserComment(QStringLiteral("u"));

    const QByteArray bytes = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { block->Serialize(s); });
    // The record runs in this order: marker, block id and type; model version 2.3; inputs,
    // outputs, parameters and parameter outputs, each group led by its count; two pairs of a
    // number and a text, empty here; block number 4; the automatic insertion flag and the two
    // comments; three single-byte flags; the family. Changing this order makes stored files
    // unreadable, so a failure here is a format change.
    const QByteArray expected = Bytes()
                                    .U32(0x20000004).U32(block->GetId()).U16(5)
                                    .U8(2).U8(3)
                                    .U32(2).U32(kKindBit).U32(0).U32(kKindBit).Name("ABC")
                                    .U32(1).U32(kKindBit).U32(0)
                                    .U32(1).Name("P1_X").U32(9)
                                    .U32(0)
                                    .U32(0).String(u"")
                                    .U32(0).String(u"")
                                    .U32(4)
                                    .U8(0).String(u"").String(u"u").U8(0).U8(1)
                                    .U8(1)
                                    .U32(0x1000)
                                    .Get();
    // Compared as hexadecimal text so that a failure prints bytes that can be read and lined up.
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

// The parameter is the medium, because the same block is not stored identically in a file and in
// memory.
class FctRoundTripTest : public FctSerializeTest, public ::testing::WithParamInterface<Medium> {};

TEST_P(FctRoundTripTest, ABlockKeepsEverythingItWrites)
{
    const Medium medium = GetParam();
    models.Provide(6, CounterModel(6));
    auto block = MakeBlock<6>();
    // Nearly every value set from here on differs from what a new block has, so a field that the
    // record drops shows up in the copy.
    block->SetFamily(0x1006);
    block->SetNumber(0x12);
    block->SetAutoInsert(true);
    block->SetAutoComment(QStringLiteral("auto é"));
    block->SetUserComment(QStringLiteral("user"));
    block->SetShowComment(true);
    block->SetShowBlockNumber(false);
    block->SetParamValue(0, -5);
    block->GetPsRecord(0)->ValInit = 77;
    block->GetInstance()->TypeDirective = 0;
    // The byte E9 lies outside ASCII. Pin names are plain bytes and not Unicode text, and this one
    // must come back unchanged.
    block->SetPinName(0, kPinGroupOutput, "OUT\xE9");
    block->SetPinName(0, kPinGroupPs, "PSN");
    const QByteArray bytes = WriteStream(medium, [&](CBaseBuffer& s) { block->Serialize(s); });

    // The family is shared by the blocks of one type, so the copy would see 0x1006 even if it read
    // nothing. Setting it to 0 after writing means the value checked below can only come from the
    // record.
    block->SetFamily(0);
    auto copy = ReadBack<6>(bytes, {medium, 4, 71});
    EXPECT_EQ(copy->GetNumber(), 0x12);
    EXPECT_TRUE(copy->GetAutoInsert());
    EXPECT_EQ(copy->GetAutoComment(), QStringLiteral("auto é"));
    EXPECT_EQ(copy->GetUserComment(), QStringLiteral("user"));
    EXPECT_TRUE(copy->GetShowComment());
    EXPECT_FALSE(copy->GetShowBlockNumber());
    EXPECT_EQ(copy->GetParamValue(0), -5);
    EXPECT_EQ(copy->GetPsValue(0), 77);
    EXPECT_EQ(copy->GetInstance()->TypeDirective, 0u);
    EXPECT_EQ(copy->GetFamily(), 0x1006u);
    EXPECT_FALSE(copy->HasPendingError());
    // Names given to pins come back from a file only. After a copy through memory the block has no
    // name of its own for the pin, and the getter returns null.
    if (medium == Medium::kFile) {
        EXPECT_STREQ(copy->GetPinName(0, kPinGroupOutput), "OUT\xE9");
        EXPECT_STREQ(copy->GetPinName(0, kPinGroupPs), "PSN");
    } else {
        EXPECT_EQ(copy->GetPinName(0, kPinGroupOutput), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Media, FctRoundTripTest, ::testing::Values(Medium::kFile, Medium::kMemory));

// --- Version gates -------------------------------------------------------------------------

namespace fct_serialize_test {

// The record of a block without pins or parameters as a file of that header
// holds it, with the gated items present or not.
QByteArray GatedRecord(StreamHeader header, bool autoInsert)
{
    // The four zero counts stand for inputs, outputs, parameters and parameter outputs. The
    // version 1.0 matches the model in the gate test, so no version message gets in the way there.
    Bytes b;
    b.U32(0x20000004).U32(1).U16(9).U8(1).U8(0).U32(0).U32(0).U32(0).U32(0);
    b.U32(0).String(u"");
    // The second number and text pair exists only above version 36: a version 36 record goes
    // straight from the first pair to the block number.
    if (header.version > 36)
        b.U32(0).String(u"");
    // A file holds the block number whatever its version. A memory stream holds it only from
    // family 3 and version 30 on, so a memory record of version 29 leaves the number at 0.
    if (header.medium == Medium::kFile || (header.family >= 3 && header.version >= 30))
        b.U32(0x21);
    // Version 61 has neither the flag nor the text. At version 62 the text follows only when the
    // flag is set, and from version 63 it is there either way. Reading a text after a clear flag
    // at version 62 would swallow the user comment.
    if (header.version > 61) {
        b.U8(autoInsert ? 1 : 0);
        if (header.version > 62 || autoInsert)
            b.String(u"auto");
    }
    b.String(u"user").U8(1).U8(1).U8(0);
    // Family 1 records end before the family value, so the reader must not ask for it.
    if (header.family != 1)
        b.U32(0x1000);
    return b.Get();
}

}  // namespace

// Each case builds the record that its header calls for and reads it under the same header. A gate
// that is off by one version either leaves bytes over or shifts the fields that follow, which the
// user comment and the end check in ReadBack reveal.
TEST_F(FctSerializeTest, VersionGatesDecideWhatIsRead)
{
    models.Provide(9, TestModel("GAIN", 9).Version(1, 0));
    // The cases sit on both sides of each limit: 61, 62 and 63 for the automatic comment, 29 and
    // 30 for the number in memory. The family 1 case expects the directive to stay 1 although the
    // record holds 0.
    struct Case {
        StreamHeader header;
        bool autoInsert;
        bool expectAuto;
        std::uint16_t expectNumber;
        std::uint32_t expectDirective;
        std::uint32_t expectFamily;
    } cases[] = {
        {{Medium::kFile, 4, 36}, false, false, 0x21, 0, 0x1000},
        {{Medium::kFile, 4, 61}, false, false, 0x21, 0, 0x1000},
        {{Medium::kFile, 4, 62}, false, false, 0x21, 0, 0x1000},
        {{Medium::kFile, 4, 62}, true, true, 0x21, 0, 0x1000},
        {{Medium::kFile, 4, 63}, false, true, 0x21, 0, 0x1000},
        {{Medium::kFile, 1, 71}, false, true, 0x21, 1, 0x777},
        {{Medium::kMemory, 3, 29}, false, false, 0, 0, 0x1000},
        {{Medium::kMemory, 3, 30}, false, false, 0x21, 0, 0x1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << int(c.header.family) << " version " << int(c.header.version));
        texts.messages.clear();
        // Sets the family shared by type 9 through a temporary block. A record with a family
        // replaces it with 0x1000; the family 1 record has none, so 0x777 remains.
        TestBlock<9>().SetFamily(0x777);
        auto block = ReadBack<9>(GatedRecord(c.header, c.autoInsert), c.header);
        EXPECT_EQ(block->GetAutoComment().isEmpty(), !c.expectAuto);
        EXPECT_EQ(block->GetUserComment(), QStringLiteral("user"));
        EXPECT_EQ(block->GetNumber(), c.expectNumber);
        EXPECT_EQ(block->GetInstance()->TypeDirective, c.expectDirective);
        EXPECT_EQ(block->GetFamily(), c.expectFamily);
        // A different model version is never reported for the oldest files;
        // every other case here has the same version.
        EXPECT_TRUE(texts.messages.empty());
    }
}

TEST_F(FctSerializeTest, TheOldestFilesDoNotReportModelVersions)
{
    // The model is at 4.4 and the record at 1.0. That difference would be reported for a newer
    // family, so an empty message list shows that family 1 alone silences it.
    models.Provide(9, TestModel("GAIN", 9).Version(4, 4));
    ReadBack<9>(GatedRecord({Medium::kFile, 1, 71}, false), {Medium::kFile, 1, 71});
    EXPECT_TRUE(texts.messages.empty());
}

TEST_F(FctSerializeTest, TimeSwitchTakesItsYearlyCountPastSixWeeklyEntries)
{
    // Weekly count 1: standard files hold the yearly count at 6w + 2, the
    // oldest files one place earlier.
    models.Provide(29, TestModel("TIMESW", 29).Param("P0").Param("P1").Param("P2"));
    // With one weekly entry the yearly count sits at 6 * 1 + 2 = 8 for family 4 and at 7 for
    // family 1.
    for (const auto& [family, yearlyAt] : {std::pair{std::uint8_t(4), 8}, std::pair{std::uint8_t(1), 7}}) {
        Bytes b;
        b.U32(0x20000004).U32(1).U16(29).U8(0).U8(0).U32(0).U32(0);
        // Twelve parameters are stored: index 1 holds the weekly count 1, index yearlyAt holds the
        // yearly count 2, and the others hold 100 plus their index. Each value therefore tells
        // which place it came from.
        b.U32(12);
        for (int p = 0; p < 12; ++p)
            b.Name("P").U32(p == 1 ? 1 : p == yearlyAt ? 2 : 100 + p);
        b.U32(0).U32(0).String(u"").U32(0).String(u"").U32(3).U8(0).String(u"").String(u"").U8(0).U8(1).U8(1);
        if (family != 1)
            b.U32(0x1000);
        auto block = MakeBlock<29>();
        // Does the resizing that the loader asks for. One weekly entry gives 6 + 0 + 3 = 9
        // parameters, and adding two yearly entries gives 6 + 10 + 3 = 19. Entries that already
        // exist are kept, so values read before the second call are not lost; missing ones start
        // zeroed.
        block->onResize = [](TestBlock<29>& self, int weekly, int yearly) {
            BlockInstance* record = self.GetInstance();
            record->Nb_p = static_cast<std::uint16_t>(6 * weekly + 5 * yearly + 3);
            for (int i = 0; i < record->Nb_p; ++i) {
                if (!record->P_FCT[i].Cnx)
                    record->P_FCT[i].Cnx = static_cast<P_CNX*>(std::calloc(1, sizeof(P_CNX)));
            }
        };
        ReadStream(b.Get(), {Medium::kFile, family, 71}, [&](CBaseBuffer& s) {
            SkipBlockHeader(s);
            block->Serialize(s);
        });
        // Sized with the dated count first, then again with the weekly count.
        ASSERT_EQ(block->resized.size(), 2u) << int(family);
        // The weekly count is known first, so the first call has no yearly entries. The second
        // follows once the yearly count has been read.
        EXPECT_EQ(block->resized[0], std::make_pair(1, 0));
        EXPECT_EQ(block->resized[1], std::make_pair(1, 2));
        // Index 11 does not exist after the first sizing to 9 parameters. Finding 111 there proves
        // that the second sizing came before the value was stored.
        EXPECT_EQ(block->GetParamValue(11), 111);
    }
}

// --- Load problems -------------------------------------------------------------------------

TEST_F(FctSerializeTest, AnotherModelVersionIsReportedOncePerTypeAndLoad)
{
    // The model is at 2.0 while both records below carry 1.7, so each of them alone would give a
    // reason to report.
    models.Provide(10, TestModel("HMETER", 10).Version(2, 0));
    Bytes one;
    one.U32(0x20000004).U32(1).U16(10).U8(1).U8(7).U32(0).U32(0).U32(0).U32(0);
    one.U32(0).String(u"").U32(0).String(u"").U32(1).U8(0).String(u"").String(u"").U8(0).U8(1).U8(1).U32(0x1000);
    QByteArray two = one.Get() + one.Get();
    auto first = MakeBlock<10>();
    auto second = MakeBlock<10>();
    // Both records are read inside one stream because the message is limited per load. The second
    // starts right where the first ends, so the first block must consume exactly its own bytes.
    ReadStream(two, {}, [&](CBaseBuffer& s) {
        SkipBlockHeader(s);
        first->Serialize(s);
        SkipBlockHeader(s);
        second->Serialize(s);
    });
    ASSERT_EQ(texts.messages.size(), 1u);
    EXPECT_EQ(texts.messages[0],
              QStringLiteral("Fonction HMETER (10) : la version (1.7) est différente de celle de vexa soft (2.0)."));
}

TEST_F(FctSerializeTest, ABlockWithoutModelWritesARecordItCanBeReadBackFrom)
{
    // Type 203 has no model: the block has no pins, yet its record must
    // still hold what a reader takes, or every record after it is misread.
    auto block = MakeBlock<203>();
    ASSERT_EQ(block->GetModel(), nullptr);
    const QByteArray bytes = WriteStream(Medium::kFile, [&](CBaseBuffer& s) {
        block->Serialize(s);
        // A marker written straight after the record plays the part of the next record. If the
        // block wrote more or less than it reads, the marker would come back with another value.
        s.WriteDword(0xC0FFEEu);
    });
    auto back = MakeBlock<203>();
    ReadStream(bytes, {}, [&](CBaseBuffer& s) {
        EXPECT_EQ(SkipBlockHeader(s), 203);
        back->Serialize(s);
        std::uint32_t marker = 0;
        s.ReadDword(marker);
        EXPECT_EQ(marker, 0xC0FFEEu) << "the next record starts where the block's ends";
        EXPECT_TRUE(s.IsEnd());
    });
    // The missing model does not stop the read. It is kept as a pending error, so the stream stays
    // aligned and the problem can be dealt with after the load.
    EXPECT_TRUE(back->HasPendingError()) << "a block without its model is reported after the load";
}

// The record has three inputs and the model two. Serialize does not throw for this: it notes the
// error on the block, and ReportErrorAndRemove later takes the block out of its list.
TEST_F(FctSerializeTest, APinMismatchRemovesTheBlockAfterTheLoad)
{
    models.Provide(21, TestModel("NAND", 21).Input("I1L").Input("I2L").Output("O1R"));
    // The usage record counts the placed blocks of type 21. It is hooked to the document before
    // the block is inserted, so that both insertion and removal are counted.
    CFctModeFonc usage;
    auto* info = new CFctInfo(21);
    usage.Add(info);
    document.modeFonc = &usage;
    CFctGestFonction list;
    list.SetDocument(&document);
    ActivateDocument();

    Bytes b;
    b.U32(0x20000004).U32(1).U16(21).U8(0).U8(0).U32(3).U32(kKindBit).U32(0).U32(kKindBit).U32(0).U32(kKindBit).U32(0);
    b.U32(1).U32(kKindBit).U32(0).U32(0).U32(0);
    b.U32(0).String(u"").U32(0).String(u"").U32(4).U8(0).String(u"").String(u"").U8(0).U8(1).U8(1).U32(0x1000);
    // Created with a plain new because the list takes the block in below. The test does not touch
    // it again after ReportErrorAndRemove.
    auto* block = new TestBlock<21>;
    block->LoadModel();
    block->TryCreateInstance();
    ReadStream(b.Get(), {}, [&](CBaseBuffer& s) {
        SkipBlockHeader(s);
        block->Serialize(s);
    });
    ASSERT_TRUE(block->HasPendingError());
    EXPECT_EQ(block->GetPendingError(), texts.LoadResString(37119));
    list.InsertFonction(block, false, 0);
    ASSERT_EQ(info->GetCount(), 1u);

    block->ReportErrorAndRemove();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(info->GetCount(), 0u);
    // The message is looked for only after the collected load messages have been reported. It
    // names the block B04, from the number 4 in the record, and gives the reason.
    ReportLoadMessages(true);
    ASSERT_EQ(texts.messages.size(), 1u);
    EXPECT_TRUE(texts.messages[0].contains(QStringLiteral("B04")));
    EXPECT_TRUE(texts.messages[0].contains(texts.LoadResString(37119)));
}

// SerializeParams can be called on its own, without the rest of the record. The quiet flag affects
// only the message: the parameter that still exists takes the value 8 in both passes.
TEST_F(FctSerializeTest, AParameterTheModelNoLongerHasIsReportedUnlessQuiet)
{
    models.Provide(22, TestModel("NOR", 22).Param("P1_A", kKindWord, 5));
    // Two parameters, P1_A with 8 and P9_GONE with 1, then a zero count of parameter outputs. The
    // model knows only the first name, so the second value has no place to go and must be skipped
    // without disturbing the read.
    const QByteArray params = Bytes().U32(2).Name("P1_A").U32(8).Name("P9_GONE").U32(1).U32(0).Get();
    for (const bool quiet : {false, true}) {
        texts.messages.clear();
        auto block = MakeBlock<22>();
        ReadStream(params, {Medium::kMemory}, [&](CBaseBuffer& s) { block->SerializeParams(s, quiet); });
        EXPECT_EQ(block->GetParamValue(0), 8);
        if (quiet) {
            EXPECT_TRUE(texts.messages.empty());
        } else {
            ASSERT_EQ(texts.messages.size(), 1u);
            EXPECT_EQ(texts.messages[0], QStringLiteral("Fonction NOR (22) : le paramètre P9_GONE n'a pas pu être relu"));
        }
    }
}

// A plug-in block's parameters all bear one name: each value read goes back
// to its own place, not all to the first.
TEST_F(FctSerializeTest, ParametersOfOneNameAreReadBackInTheirPlaces)
{
    // The defaults 0, 1 and 0 differ from the stored 3, 250 and 40. Matching by first name alone
    // would put all three in place 0, leaving 40 there and the defaults in the others.
    models.Provide(24, TestModel("LVL", 24).Param("NULL", kKindWord, 0).Param("NULL", kKindWord, 1).Param("NULL", kKindWord, 0));
    const QByteArray params = Bytes().U32(3).Name("NULL").U32(3).Name("NULL").U32(250).Name("NULL").U32(40).U32(0).Get();
    auto block = MakeBlock<24>();
    ReadStream(params, {Medium::kFile}, [&](CBaseBuffer& s) { block->SerializeParams(s, false); });
    EXPECT_EQ(block->GetParamValue(0), 3);
    EXPECT_EQ(block->GetParamValue(1), 250);
    EXPECT_EQ(block->GetParamValue(2), 40);
    EXPECT_TRUE(texts.messages.empty());
}

// Counts and lengths read from a stream are checked before they are used. A damaged record
// therefore ends in an exception that the caller can handle, not in a huge allocation or a read
// past the data.
TEST_F(FctSerializeTest, DamagedRecordsThrowTheStreamErrorWithoutReadingFurther)
{
    models.Provide(23, TestModel("NOT", 23).Input("I1L").Param("P1"));
    const QByteArray header = Bytes().U32(0x20000004).U32(1).U16(23).U8(0).U8(0).Get();
    // The header is valid in each case, so the failure comes from the counts and lengths behind
    // it. The counts 21 and 2049 are refused as such; the parameter name announces 4 bytes where
    // none follow.
    const QByteArray cases[] = {
        header + Bytes().U32(21).Get(),                                     // too many inputs
        header + Bytes().U32(1).U32(2).U32(0x7FFFFFFF).Get(),               // name longer than the data
        header + Bytes().U32(0).U32(0).U32(2049).Get(),                     // too many parameters
        header + Bytes().U32(0).U32(0).U32(1).U32(4).Get(),                 // parameter name cut short
        header + Bytes().U32(0).U32(0).U32(0).U32(21).Get(),                // too many parameter outputs
    };
    for (const Medium medium : {Medium::kFile, Medium::kMemory}) {
        for (const QByteArray& bytes : cases) {
            auto block = MakeBlock<23>();
            // Starts at a value that is not the expected error, so a record that is read without
            // an exception fails the test as well.
            int type = -1;
            ReadStream(bytes, {medium}, [&](CBaseBuffer& s) {
                SkipBlockHeader(s);
                // Caught inside the callback, so that the exception does not pass through the
                // helper that opened the stream.
                try {
                    block->Serialize(s);
                } catch (const CBaseException& e) {
                    type = e.GetType();
                }
            });
            EXPECT_EQ(type, CBaseException::kUnexpectedData) << bytes.toHex().constData();
        }
    }
}

// --- Pictures and post-load ---------------------------------------------------------------

TEST_F(FctSerializeTest, ACopiedCustomPictureJoinsTheOtherDocument)
{
    models.Provide(24, TestModel("TIMERBH", 24));
    FakePictureStore sourceStore;
    auto* picture = static_cast<FakePictureEntry*>(
        sourceStore.AddEntry(std::make_unique<FakePictureEntry>(QStringLiteral("pic.bmp"), 17, QByteArray("BMDATA"))));
    document.pictureStore = &sourceStore;
    ActivateDocument();
    auto block = MakeBlock<24>();
    block->SetPictureEntry(picture);
    // Setting an entry registers the block as one of its users. The later user counts rely on
    // this.
    EXPECT_EQ(picture->users.size(), 1u);
    const QByteArray bytes = WriteStream(Medium::kMemory, [&](CBaseBuffer& s) { block->Serialize(s); });

    // Pasted into another document: the entry is created there, then reused.
    FakePictureStore otherStore;
    // Swapping the store on the active document is enough to act as another document, since
    // entries are looked up there during the read.
    document.pictureStore = &otherStore;
    auto pasted = ReadBack<24>(bytes, {Medium::kMemory});
    ASSERT_EQ(otherStore.entries.size(), 1u);
    auto* created = static_cast<FakePictureEntry*>(otherStore.entries[0].get());
    EXPECT_EQ(pasted->GetPictureEntry(), created);
    EXPECT_EQ(created->bytes, QByteArray("BMDATA"));
    auto again = ReadBack<24>(bytes, {Medium::kMemory});
    // The second paste finds the entry made by the first. There is still one entry, now with two
    // users, so repeated pasting does not pile up copies of the picture.
    EXPECT_EQ(otherStore.entries.size(), 1u);
    EXPECT_EQ(again->GetPictureEntry(), created);
    EXPECT_EQ(created->users.size(), 2u);

    // A file only names an entry that the document already has.
    const QByteArray file = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { block->Serialize(s); });
    FakePictureStore emptyStore;
    document.pictureStore = &emptyStore;
    EXPECT_EQ(ReadBack<24>(file, {Medium::kFile})->GetPictureEntry(), nullptr);
    EXPECT_TRUE(emptyStore.entries.empty());
    document.pictureStore = &sourceStore;
    EXPECT_EQ(ReadBack<24>(file, {Medium::kFile})->GetPictureEntry(), picture);
    // The blocks are released while the entries they are registered with still exist, because a
    // block withdraws from its entries when it is destroyed.
    pasted.reset();
    again.reset();
    block.reset();
}

// The user comment lies behind the picture data in the record. Reading it back as written shows
// that the missing file left a complete record and not one cut off at the picture.
TEST_F(FctSerializeTest, AMissingPictureFileIsReportedAndTheSaveGoesOn)
{
    models.Provide(25, TestModel("OR", 25));
    FakePictureEntry picture(QStringLiteral("gone.bmp"), 3, {});
    picture.fileExists = false;
    auto block = MakeBlock<25>();
    block->SetPictureEntry(&picture);
    block->SetUserComment(QStringLiteral("after"));
    const QByteArray bytes = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { block->Serialize(s); });
    ASSERT_EQ(texts.messages.size(), 1u);
    EXPECT_EQ(texts.messages[0], QStringLiteral("Erreur lors de l'accès au fichier : gone.bmp"));
    EXPECT_EQ(ReadBack<25>(bytes, {})->GetUserComment(), QStringLiteral("after"));
    block.reset();
}

// Both parameter outputs start at 0. Version 19 raises them to 1 and version 20 leaves them alone,
// which puts the limit between the two. A block with a load error keeps 0 even at version 19.
TEST_F(FctSerializeTest, PostLoadRaisesOldLightTimerPresetsAndSkipsBlocksInError)
{
    models.Provide(8, TestModel("TIMERLI", 8).Ps("O2R_A", kKindWord, 0).Ps("O3R_B", kKindWord, 0));
    for (const auto& [version, pending, expected] :
         {std::tuple{std::uint8_t(19), false, 1}, std::tuple{std::uint8_t(20), false, 0},
          std::tuple{std::uint8_t(19), true, 0}}) {
        auto block = MakeBlock<8>();
        if (pending)
            block->SetLoadError(QStringLiteral("x"));
        // The stream has no data: PostLoad is given it here only for the family and version in its
        // header.
        ReadStream({}, {Medium::kFile, 3, version}, [&](CBaseBuffer& s) { block->PostLoad(s); });
        EXPECT_EQ(block->GetPsValue(0), expected);
        EXPECT_EQ(block->GetPsValue(1), expected);
    }
}

TEST_F(FctSerializeTest, FilesBeforeVersion50LayOutTheConnexionPointsOfPlacedGraphicsAgain)
{
    TestGfxFactory factory;
    SetFctGfxFactory(&factory);
    models.Provide(241, TestModel("OLD", 241).Input("I1L_A").Output("O1R_Q"));
    // Layout is redone only when the file is older than version 50 and the graphic is in the view.
    // The other two cases each break one of these conditions.
    for (const auto& [version, inView, laidOut] :
         {std::tuple{std::uint8_t(49), true, true}, std::tuple{std::uint8_t(50), true, false},
          std::tuple{std::uint8_t(49), false, false}}) {
        SCOPED_TRACE(testing::Message() << "version " << int(version) << " in view " << inView);
        factory.inView = inView;
        factory.addedToView = 0;
        auto block = MakeBlock<241>();
        auto* graphic = dynamic_cast<TestGfx*>(block->CreateGfxFonction());
        ASSERT_NE(graphic, nullptr);
        // The input's point is the second object the factory made for this block. The cast and the
        // check after it guard that assumption.
        auto* input = dynamic_cast<TestConnexion*>(factory.objects[1].get());
        ASSERT_NE(input, nullptr);
        input->MoveTo(0, 0);   // where an old file left it

        ReadStream({}, {Medium::kFile, 4, version}, [&](CBaseBuffer& s) { block->PostLoad(s); });
        EXPECT_EQ(factory.addedToView, laidOut ? 1 : 0);
        // The graphic's left edge is at 200, so a point laid out again sits 9 units to its left,
        // at 191. Otherwise it stays at the 0 it was moved to.
        EXPECT_EQ(input->rect.left, laidOut ? 191 : 0);
        // The graphic keeps its own size: only its pins move.
        EXPECT_EQ(graphic->rect, (k52::platform::SurfaceRect{200, 100, 300, 160}));
        // Subscriptions are undone before the objects are destroyed, so that none is left pointing
        // at a freed object. The list is then emptied because the next case expects its input
        // point at index 1 again.
        for (auto& object : factory.objects)
            UnsubscribeAllAbonnes(object.get());
        UnsubscribeAllAbonnes(block.get());
        factory.objects.clear();
    }
    // The factory is local to the test, so the global pointer to it must be cleared before it goes
    // out of scope.
    SetFctGfxFactory(nullptr);
}

TEST_F(FctSerializeTest, VariablePinsReadFromARecordReshapeThePlacedGraphics)
{
    TestGfxFactory factory;
    SetFctGfxFactory(&factory);
    models.Provide(242, TestModel("VAR", 242).Input("I1L_A").Input("I2L_B").Input("I3L_C").Output("O1R_Q"));
    auto source = MakeBlock<242>();
    source->SetVariablePins(true);
    // Lowering the input count to 2 on a block with variable pins makes it write two inputs,
    // although its model has three.
    source->GetInstance()->Nb_e = 2;
    const QByteArray bytes = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { source->Serialize(s); });

    auto block = MakeBlock<242>();
    // The flag must be set on the reading block too. Without it, a record whose input count
    // differs from the model's is treated as a mismatch, as in the test with type 21.
    block->SetVariablePins(true);
    CBaseAbonne* graphic = block->CreateGfxFonction();
    // Three inputs and one output give four connexion points before the read; two inputs and one
    // output give three after it.
    ASSERT_EQ(CountAbonnes(graphic, kKindGfxConnexion), 4);
    ReadStream(bytes, {Medium::kFile, 4, 71}, [&](CBaseBuffer& s) {
        SkipBlockHeader(s);
        block->Serialize(s);
    });
    EXPECT_EQ(block->GetInputCount(), 2);
    EXPECT_EQ(CountAbonnes(graphic, kKindGfxConnexion), 3);   // the third input's point is gone
    EXPECT_EQ(factory.addedToView, 1);
    const k52::platform::SurfaceSize size = block->GetSize();
    // The graphic must take the size the block now reports, because that size was worked out for
    // the new number of pins.
    EXPECT_EQ(dynamic_cast<TestGfx*>(graphic)->rect.Width(), size.cx);
    EXPECT_EQ(dynamic_cast<TestGfx*>(graphic)->rect.Height(), size.cy);

    for (auto& object : factory.objects)
        UnsubscribeAllAbonnes(object.get());
    UnsubscribeAllAbonnes(block.get());
    SetFctGfxFactory(nullptr);
}

// --- Copies -------------------------------------------------------------------------------

TEST_F(FctSerializeTest, CopyFromTakesParametersAndDisplaySettingsButNotThePictureChoice)
{
    models.Provide(26, TestModel("TIMERBW", 26).Param("P1_A", kKindWord, 1).Param("P2_B", kKindWord, 2));
    auto source = MakeBlock<26>();
    source->SetParamValue(0, 11);
    source->SetParamValue(1, 22);
    source->GetInstance()->TypeDirective = 0;
    source->SetUserComment(QStringLiteral("c"));
    source->SetAutoComment(QStringLiteral("a"));
    source->SetAutoInsert(true);
    source->SetShowComment(true);
    source->SetShowBlockNumber(false);
    source->SetPictureChoice(1);

    // Parameters are copied only while a document is active. Without one, the target keeps the
    // model's defaults, but the comments, flags and directive are still taken over.
    for (const bool withDocument : {true, false}) {
        if (withDocument)
            ActivateDocument();
        else
            SetActiveProjetDoc(nullptr);
        auto target = MakeBlock<26>();
        target->CopyFrom(*source);
        EXPECT_EQ(target->GetParamValue(0), withDocument ? 11 : 1);
        EXPECT_EQ(target->GetParamValue(1), withDocument ? 22 : 2);
        EXPECT_EQ(target->GetInstance()->TypeDirective, 0u);
        EXPECT_EQ(target->GetUserComment(), QStringLiteral("c"));
        EXPECT_EQ(target->GetAutoComment(), QStringLiteral("a"));
        EXPECT_TRUE(target->GetAutoInsert());
        EXPECT_TRUE(target->GetShowComment());
        EXPECT_FALSE(target->GetShowBlockNumber());
        EXPECT_EQ(target->GetPictureChoice(), 0u);
    }
}

// A time switch is copied by loading the source into a page and storing that page into the target.
// The log proves the order: the page is bound to the source, loads its parameters, and is then
// bound to the target.
TEST_F(FctSerializeTest, TimeSwitchParametersAreCopiedThroughTheTimeSwitchPage)
{
    models.Provide(29, TestModel("TIMESW", 29).Param("P0").Param("P1").Param("P2"));
    models.Provide(26, TestModel("TIMERBW", 26).Param("P1_A", kKindWord, 1));
    ActivateDocument();
    LoggingPageFactory pages;
    pages.paramsToStore = {{2, 77}};   // what the page writes back
    SetFctPageFactory(&pages);

    auto source = MakeBlock<29>();
    source->SetParamValue(0, 5);
    source->SetParamValue(1, 6);
    auto target = MakeBlock<29>();
    target->CopyFrom(*source);
    EXPECT_EQ(pages.log.classes, std::vector<std::string>{"CIhmParamFbdTimeSwitch"});
    EXPECT_EQ(pages.log.bound, (std::vector<CFctBase*>{source.get(), target.get()}));
    EXPECT_EQ(pages.log.loadedFor, source.get());
    // The 5 is the source's first parameter, so the page received the source's values and not the
    // target's defaults.
    EXPECT_EQ(pages.log.loadedFirst, 5);
    EXPECT_EQ(pages.log.state, kPageStateCopy);
    EXPECT_EQ(target->GetParamValue(0), 5);
    EXPECT_EQ(target->GetParamValue(1), 6);
    // Only the page can supply 77, since the source never had it. It shows that what the page
    // stores is applied on top of the copied values.
    EXPECT_EQ(target->GetParamValue(2), 77);

    // Other types take the parameter block as it stands, without a page.
    pages.log = {};
    auto timer = MakeBlock<26>();
    timer->SetParamValue(0, 9);
    auto copy = MakeBlock<26>();
    copy->CopyFrom(*timer);
    EXPECT_TRUE(pages.log.classes.empty());
    EXPECT_EQ(copy->GetParamValue(0), 9);

    // Without a page the time switch's values are applied as they stand.
    SetFctPageFactory(nullptr);
    auto plain = MakeBlock<29>();
    plain->CopyFrom(*source);
    EXPECT_EQ(plain->GetParamValue(1), 6);
}

// The picture is shared and not duplicated: both blocks point to the same entry, which then counts
// two users. Destroying the target takes away only its own registration.
TEST_F(FctSerializeTest, CopyAppearanceSharesACustomPicture)
{
    models.Provide(27, TestModel("SCHMITT", 27));
    FakePictureEntry picture(QStringLiteral("p.bmp"), 1, {});
    FakePictureEntry active(QStringLiteral("a.bmp"), 2, {});
    auto source = MakeBlock<27>();
    source->SetPictureEntry(&picture);
    source->SetActivePictureEntry(&active);
    // The index is set by hand because it is a separate field from the entry, and the copy has to
    // take both.
    source->pictureIndex = kPictureIndexCustom;
    source->SetUserComment(QStringLiteral("look"));
    auto target = MakeBlock<27>();
    target->CopyAppearanceFrom(*source);
    EXPECT_EQ(target->GetPictureEntry(), &picture);
    EXPECT_EQ(target->GetActivePictureEntry(), &active);
    EXPECT_EQ(picture.users.size(), 2u);
    EXPECT_EQ(target->pictureIndex, kPictureIndexCustom);
    EXPECT_EQ(target->GetUserComment(), QStringLiteral("look"));
    target.reset();
    EXPECT_EQ(picture.users.size(), 1u);
    source.reset();
}

// The two copy methods split the instance between them: one takes running values, the other
// settings. Each field gets its own number, from 1 to 13, so a swapped or extra assignment is
// visible.
TEST_F(FctSerializeTest, InstanceCopiesTakeExactlyTheirFields)
{
    models.Provide(28, TestModel("SR", 28).Output("O1R").Ps("O2R", kKindWord, 0).Param("P1"));
    auto source = MakeBlock<28>();
    auto target = MakeBlock<28>();
    *source->GetOutputRecord(0) = {};
    S_CNX& out = *source->GetOutputRecord(0);
    out.Val = 1;
    out.Etat = 2;
    out.Dplct = 3;
    // GenOk is not among the fields copied from an output, so this 9 must not reach the target.
    out.GenOk = 9;
    PS_CNX& ps = *source->GetPsRecord(0);
    ps.ValInit = 4;
    ps.ValCur = 5;
    ps.Etat = 6;
    ps.DplctRem = 7;
    ps.DplctVol = 8;
    P_CNX& param = *source->GetInstance()->P_FCT[0].Cnx;
    // In field order: ValInit 10, ValCur 11, Etat 12, Dplct 13. The checks below expect the last
    // three in the target, while its ValInit stays 0.
    param = {10, 11, 12, 13};

    // From a parameter output this takes the current value 5 and DplctRem 7, but leaves ValInit
    // and DplctVol at 0.
    target->CopyInstanceValues(*source);
    EXPECT_EQ(target->GetOutputRecord(0)->Val, 1);
    EXPECT_EQ(target->GetOutputRecord(0)->Etat, 2);
    EXPECT_EQ(target->GetOutputRecord(0)->Dplct, 3);
    EXPECT_EQ(target->GetOutputRecord(0)->GenOk, 0);
    EXPECT_EQ(target->GetPsRecord(0)->ValCur, 5);
    EXPECT_EQ(target->GetPsRecord(0)->ValInit, 0);  // never ValInit
    EXPECT_EQ(target->GetPsRecord(0)->DplctRem, 7);
    EXPECT_EQ(target->GetPsRecord(0)->DplctVol, 0);
    const P_CNX& copied = *target->GetInstance()->P_FCT[0].Cnx;
    EXPECT_EQ(copied.ValInit, 0);
    EXPECT_EQ(copied.ValCur, 11);
    EXPECT_EQ(copied.Etat, 12);
    EXPECT_EQ(copied.Dplct, 13);

    auto other = MakeBlock<28>();
    // The counterpart takes ValInit 4 and DplctVol 8 from the parameter output and leaves the
    // outputs untouched. The parameter's current value 11 is copied by both methods, its ValInit
    // by neither.
    other->CopyInstanceParams(*source);
    EXPECT_EQ(other->GetPsRecord(0)->ValInit, 4);
    EXPECT_EQ(other->GetPsRecord(0)->DplctVol, 8);
    EXPECT_EQ(other->GetOutputRecord(0)->Val, 0);
    EXPECT_EQ(other->GetInstance()->P_FCT[0].Cnx->ValInit, 0);
    EXPECT_EQ(other->GetInstance()->P_FCT[0].Cnx->ValCur, 11);
}

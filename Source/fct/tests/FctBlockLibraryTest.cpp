// The block type table and factory, and what the logic, input/output and SFC
// classes add: page sets, summaries, captions, truth table, pin offsets.
#include "FctBlockTestSupport.h"
#include "FctStreamTestSupport.h"

#include "fct/FctDrawHelpers.h"
#include "fct/blocks/FctFbdInOut.h"
#include "fct/blocks/FctFbdLogic.h"
#include "fct/blocks/FctFbdSfc.h"

#include <algorithm>
#include <map>
#include <typeinfo>

namespace {

// The tests share the factory and the per-type data that the base fixture registers and resets
// around each of them. They walk the block table and check for each row what the factory makes,
// how it is saved and read back, and which pages it opens. Former types and SFC pin places have
// tests of their own. Blocks that need a model with known inputs and parameters use the second
// fixture, further down.
class FctBlockLibraryTest : public FctBlockTest {};

// The type layers take these values at compile time, in every build.
static_assert(PictureCountOf(33) == 9 && ActivePictureCountOf(38) == 10 && ActivePictureCountOf(33) == 0);
static_assert(InitialFamilyOf(0xFB80) == kFamilyTimer && PictureCountOf(0xFB82) == 0);
// Type 41 has a picture although it has no row in the table, as the next check shows.
static_assert(InitialFamilyOf(0) == kFamilyFunction && PictureCountOf(41) == 1);
// Index 0 is a real row, that of type 1, so a missing type has to be recognised by
// kNoFctBlockTypeRow and not by zero.
static_assert(FindFctBlockTypeIndex(1) == 0 && FindFctBlockTypeIndex(41) == kNoFctBlockTypeRow);

TEST_F(FctBlockLibraryTest, EveryRowOfTheTableCreatesItsClass)
{
    for (const FctBlockTypeRow& row : kFctBlockTypes) {
        SCOPED_TRACE(row.type);
        // Comparing addresses also catches a type number entered twice, because the lookup can
        // return only one of the two rows.
        EXPECT_EQ(FindFctBlockType(row.type), &row);
        EXPECT_EQ(InitialFamilyOf(row.type), row.family);
        auto block = Create(row.type);
        ASSERT_NE(block, nullptr);
        if (!HasStandardBlockClass(row.type)) {
            // Classes of later block families: made as unknown blocks until then.
            EXPECT_TRUE(block->IsUnknown());
            EXPECT_EQ(block->GetType(), row.type);
            continue;
        }
        EXPECT_FALSE(block->IsUnknown());
        // A row with createdAs makes a block of that other type, as 36 does with 35. From here on
        // the block's own type may differ from row.type.
        EXPECT_EQ(block->GetType(), row.createdAs ? row.createdAs : row.type);
        // The text of typeid names depends on the compiler and may carry extra characters, so the
        // class name is only searched for within it.
        EXPECT_NE(std::string(typeid(*block).name()).find(row.className), std::string::npos);
        EXPECT_EQ(block->GetKind(), kKindBlock);
        EXPECT_EQ(block->GetFamily(), row.family);
        const bool offered = row.family == kFamilyInput || row.family == kFamilyOutput;
        // Only input and output blocks offer pictures to choose from, and the larger of the two
        // counts applies. A row with 9 pictures and no active ones gives 9.
        EXPECT_EQ(block->GetPictureCount(), offered ? std::max(row.pictures, row.activePictures) : 0);
        EXPECT_EQ(block->HasActivePicture(0), row.activePictures > 0);

        // Its record reads back into a block of its type.
        models.Provide(block->GetType(), TestModel("GEN").Input("I1L_A").Output("O1R_S").Param("P1", kKindWord, 3));
        block->LoadModel();
        // The instance record is built from the model, so the model must be provided first.
        // Parameter 0 exists only once the record does.
        ASSERT_TRUE(block->TryCreateInstance());
        // 9 differs from the model's default of 3, so the copy can only show it if the value was
        // really read from the stream.
        block->SetParamValue(0, 9);
        block->SetNumber(7);
        block->SetUserComment(QStringLiteral("c"));
        const QByteArray bytes = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { block->Serialize(s); });
        // The copy is made from row.type again, so a replaced type goes through its replacement a
        // second time and must end up as the same class.
        auto copy = Create(row.type);
        ASSERT_TRUE(copy->TryCreateInstance());
        ReadStream(bytes, {Medium::kFile, 4, 71}, [&](CBaseBuffer& s) {
            // Serialize writes a header with the type but does not expect it when reading, because
            // the reader needs the type first to choose the class. The header must therefore be
            // skipped before Serialize is called.
            EXPECT_EQ(SkipBlockHeader(s), copy->GetType());
            copy->Serialize(s);
            // Reading must use up exactly the bytes that were written. A field written but not
            // read would leave a rest here.
            EXPECT_TRUE(s.IsEnd());
        });
        EXPECT_EQ(copy->GetNumber(), 7);
        EXPECT_EQ(copy->GetParamValue(0), 9);
        EXPECT_EQ(copy->GetUserComment(), QStringLiteral("c"));
        EXPECT_EQ(copy->GetFamily(), row.family);
        block->FreeModel();
    }
    // Numbers without a class still give a block, which is marked unknown and keeps its type
    // number.
    for (const std::uint16_t type : {41, 95}) {
        auto block = Create(type);
        EXPECT_TRUE(block->IsUnknown());
        EXPECT_EQ(block->GetType(), type);
    }
}

TEST_F(FctBlockLibraryTest, FormerTypesAreReplacedAndReportedOncePerDocument)
{
    // The added class lasts until TearDown clears the factory's classes, so other tests do not see
    // it.
    CFctGestFonction::RegisterFonctionClass(33, [] { return static_cast<CFctBase*>(new TestBlock<33>); });

    // A first program with three former digital inputs and one former analogue input.
    CFctGestFonction::ClearReplacementFlags();
    // Three creations of the same former type must lead to one message, so creation only raises a
    // flag and ShowFormerTypeWarnings does the reporting.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Create(36)->GetType(), 35);
    EXPECT_EQ(Create(34)->GetType(), 33);
    ShowFormerTypeWarnings();
    // Four replaced blocks give two messages, one for the digital and one for the analogue kind.
    ASSERT_EQ(texts.messages.size(), 2u);
    EXPECT_EQ(texts.messages[0], texts.LoadResString(42021));
    EXPECT_EQ(texts.messages[1], texts.LoadResString(42022));

    // A second program without them shows nothing.
    CFctGestFonction::ClearReplacementFlags();
    Create(35);
    ShowFormerTypeWarnings();
    // The recorded messages are not cleared between the two programs, so an unchanged count of 2
    // means that nothing was added. Without the cleared flags both messages would come again.
    EXPECT_EQ(texts.messages.size(), 2u);
}

// Goes through the table and opens each block's dialog, comparing the pages asked for with the
// expected ones. A new type with a page of its own needs an entry in the map, since a type that is
// missing there is expected to open no page.
TEST_F(FctBlockLibraryTest, PageSetsOfEveryClass)
{
    struct Page {
        const char* className;
        bool givenBlock;
        bool hasRange;
        // True when the dialog takes its title from the first catalogue line, the type's own,
        // instead of from the chosen variant.
        bool titleOfLine0 = false;
    };
    std::map<std::uint16_t, Page> ownPages = {
        {3, {"CIhmParamBooleen", true, false}},
        {28, {"CIhmParamFbdSetReset", false, false}},
        // Timers, counters, time switch (first of two pages), cam, analogue and system blocks.
        {1, {"CIhmParamRemanence", false, false}},
        {5, {"CIhmParamFbdCounter", false, false}},
        {6, {"CIhmParamFbdTimerAc", false, false}},
        {8, {"CIhmParamFbdTimerLi", false, false}},
        {10, {"CIhmParamFbdHourMeter", false, false}},
        {24, {"CIhmParamFbdTimerBh", false, false}},
        {26, {"CIhmParamFbdTimerBw", false, false}},
        {29, {"CIhmParamFbdTimeSwJour", false, false}},
        {30, {"CIhmParamFbdUpDownCounter", false, false}},
        {33, {"CIhmParamFbdInAnaF", true, false}},
        {82, {"CIhmParamCamBloc", true, false}},
        {83, {"CIhmParamArchiveS", true, false}},
        {53, {"CIhmParamFbdBacklight", false, false}},
        {84, {"CIhmParamFbdHSCounter", false, false}},
        {90, {"CIhmParamFbdTotalisateur", false, false}},
        {91, {"CIhmParamFbdTimer2", false, false}},
        {92, {"CIhmParamFbdTimer2", false, false}},
        {93, {"CIhmParamFbdTimerBh", false, false}},
        {94, {"CIhmParamFbdTotalisateur", false, false}},
        {106, {"CIhmParamFbdInAnaF", true, false}},
        {35, {"CIhmParamFbdInTorF", false, false}},
        {37, {"CIhmParamFbdOutPWM", false, false}},
        {49, {"CIhmParamFbdInConst", true, true}},
        // Comparison, arithmetic, display and text blocks.
        {4, {"CIhmParamFbdCompare32", true, false}},
        {7, {"CIhmParamFbdDisplay32", true, false}},
        {9, {"CIhmParamFbdGain", false, false}},
        {32, {"CIhmParamFbdZoneCmp", false, false}},
        {97, {"CIhmParamRemanence", false, false}},
        {98, {"CIhmParamFbdTexte", true, false}},
        {123, {"CIhmParamFbdInConst", true, true}},
        {124, {"CIhmParamFbdCompare32", true, false}},
        {125, {"CIhmParamFbdDisplay32", true, false}},
        {133, {"CIhmParamFbdUpDownCounter", false, false}},
    };
    // Network blocks show their one page titled with the type's own title.
    for (std::uint16_t type : {100, 101, 102, 103, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118})
        ownPages[type] = {"CIhmParamFbdDatalogging", true, false, true};
    ownPages[105] = {"CIhmParamFbdEvent", true, false, true};
    ownPages[144] = {"CIhmParamFbdDatalogging", true, false, true};
    for (std::uint16_t type : {135, 136, 137, 138})
        ownPages[type] = {"CIhmParamFbdMBMW", true, false, true};
    for (std::uint16_t type : {139, 140, 141, 142})
        ownPages[type] = {"CIhmParamFbdMBMW_COM0", true, false, true};
    host.script.answer = 2;
    for (const FctBlockTypeRow& row : kFctBlockTypes) {
        // Rows that create another type are left out, because their block would show the pages of
        // that type, which has its own entry.
        if (!HasStandardBlockClass(row.type) || row.createdAs)
            continue;
        SCOPED_TRACE(row.type);
        pages.made.clear();
        auto block = Create(row.type);
        block->SetCatalogueTexts("N;Titre\nV1;Variante 1", "", "");
        block->ShowParamDialog(1);
        const auto own = ownPages.find(row.type);
        const bool line0 = own != ownPages.end() && own->second.titleOfLine0;
        EXPECT_EQ(host.script.title, line0 ? "Titre" : "Variante 1");
        EXPECT_FALSE(host.script.pagesOnly);
        // A block without a page of its own asks the factory for nothing and adds no page to the
        // dialog.
        if (own == ownPages.end()) {
            EXPECT_TRUE(pages.made.empty());
            EXPECT_TRUE(host.script.pages.empty());
            continue;
        }
        // The time switch's second page is its programme page.
        const std::size_t count = row.type == 29 ? 2 : 1;
        // Asserted and not merely expected, because the first record is read right after.
        ASSERT_EQ(pages.made.size(), count);
        ASSERT_EQ(host.script.pages.size(), count);
        // Some types share a page class and differ only in the code passed to it: 91 and 92 both
        // open CIhmParamFbdTimer2, the first with code 1 and the second with 0. The same holds for
        // 93 and 24, and for 94 and 90.
        const RecordingPageFactory::Made& made = pages.made[0];
        EXPECT_EQ(made.className, own->second.className);
        EXPECT_EQ(made.settings.block, own->second.givenBlock ? block.get() : nullptr);
        // The block reaches a page in two ways, in the settings at creation and through
        // SetFonction. Both must name the same block, or both none.
        EXPECT_EQ(made.given, made.settings.block);
        // Second-generation pages are built with code 1.
        EXPECT_EQ(made.settings.code, row.type == 91 || row.type == 93 || row.type == 94 ? 1 : 0);
        EXPECT_EQ(made.settings.hasRange, own->second.hasRange);
        // Only the two constants, 49 and 123, carry a range, and it follows their width: signed 16
        // bits for 49 and signed 32 bits for 123.
        if (own->second.hasRange) {
            const bool wide = row.type == 123;   // the 32-bit constant
            EXPECT_EQ(made.settings.largest, wide ? 2147483647 : 32767);
            EXPECT_EQ(made.settings.smallest, wide ? -2147483647 - 1 : -32768);
            EXPECT_EQ(made.settings.is32Bit, wide);
        }
    }
    // The custom picture's caption is the type's title.
    auto gate = Create(2);
    gate->ShowParamDialog(255);
    // This block was never given catalogue texts. The title was set in the loop on an earlier
    // block of type 2, which shows that these texts belong to the type and are shared by its
    // blocks.
    EXPECT_EQ(host.script.title, "Titre");
}

TEST_F(FctBlockLibraryTest, SfcPinOffsets)
{
    // One pin name of one type and the place expected for it on the picture.
    struct Case {
        std::uint16_t type;
        const char* name;
        FctPinPoint point;
    };
    // The third letter of a pin name is its side: L and R pins have only a vertical offset, U and
    // D pins only a horizontal one. A right-hand output such as O1R therefore has 0 as its first
    // number, not the width of the picture. The places lie on steps of 12.
    const Case cases[] = {
        {42, "I1L_RESET", {0, 12}}, {42, "I2L_CONDITION", {0, 24}}, {42, "I1U_ENTREE 1", {12, 0}},
        {42, "I2U_ENTREE 2", {24, 0}}, {42, "O1R_ETAPE", {0, 12}}, {42, "O1D_SORTIE", {24, 0}},
        {43, "I1L_CONDITION", {0, 24}}, {43, "I1U_ENTREE 1", {12, 0}}, {43, "I2U_ENTREE 2", {24, 0}},
        {43, "O1R_ETAPE", {0, 12}}, {43, "O1D_SORTIE", {24, 0}},
        {44, "I1L_CONDITION", {0, 24}}, {44, "I1U_ENTREE 1", {12, 0}}, {44, "I2U_ENTREE 2", {24, 0}},
        {44, "O1R_ETAPE", {0, 12}}, {44, "O1D_SORTIE", {24, 0}},
        {45, "I1L_CONDITION 1", {0, 24}}, {45, "I2L_CONDITION 2", {0, 36}}, {45, "I1U_ENTREE 1", {24, 0}},
        {45, "I2U_ENTREE 2", {36, 0}}, {45, "O1R_ETAPE", {0, 12}}, {45, "O1D_SORTIE 1", {24, 0}},
        {45, "O2D_SORTIE 2", {60, 0}},
        {46, "I1U_ENTREE 1", {12, 0}}, {46, "I2U_ENTREE 2", {24, 0}}, {46, "I3U_ENTREE 3", {48, 0}},
        {46, "I4U_ENTREE 4", {60, 0}}, {46, "O1D_SORTIE", {36, 0}},
        {47, "I1U_ENTREE 1", {24, 0}}, {47, "I2U_ENTREE 2", {36, 0}}, {47, "O1D_SORTIE 1", {24, 0}},
        {47, "O2D_SORTIE 2", {60, 0}},
        {48, "I1L_CONDITION", {0, 36}}, {48, "I1U_ENTREE 1", {12, 0}}, {48, "I2U_ENTREE 2", {24, 0}},
        {48, "I3U_ENTREE 3", {48, 0}}, {48, "I4U_ENTREE 4", {60, 0}}, {48, "O1R_ETAPE 1", {0, 12}},
        {48, "O2R_ETAPE 2", {0, 24}}, {48, "O1D_SORTIE", {48, 0}},
        // No place on the picture.
        {43, "INV", {}}, {42, "INV_ETAPE", {}}, {43, "O2D_SORTIE", {}}, {44, "i1u_entree", {}},
        {46, "I1", {}}, {47, "", {}},
    };
    // The last cases must give the default point: a name without a side such as "I1", an empty
    // one, a pin the type lacks such as O2D on type 43, and lower case, since the comparison
    // respects case.
    for (const Case& c : cases)
        EXPECT_EQ(FindSfcPinOffset(GetSfcPinOffsets(c.type), c.name), c.point) << c.type << " " << c.name;
    // The classes answer through their own offsets.
    CFctFbdSfcDivAnd2 divAnd;
    EXPECT_EQ(divAnd.GetPinPosition("O2D_SORTIE 2"), (FctPinPoint{60, 0}));
    CFctFbdSfcStep step;
    // The three leading characters are enough to find a pin; the label after them plays no part.
    EXPECT_EQ(step.GetPinPosition("O1D"), (FctPinPoint{24, 0}));
    // A null name is accepted and gives the default point, like an unplaced pin.
    EXPECT_EQ(step.GetPinPosition(nullptr), FctPinPoint{});
}

// --- Parameters of the logic and input blocks ------------------------------

class FctBlockParamTest : public FctBlockTest {
protected:
    void SetUp() override
    {
        // The base comes first because it registers the classes and prepares the shared state that
        // the models below build on.
        FctBlockTest::SetUp();
        models.Provide(3, TestModel("BOOLEAN")
                              .Input("I1L_ENTREE 1")
                              .Input("I2L_ENTREE 2")
                              .Input("I3L_ENTREE 3")
                              .Input("I4L_ENTREE 4")
                              .Output("O1R_SORTIE")
                              .Param("P1", kKindWordVar, 0)
                              .Param("P2", 1, 1));
        models.Provide(28, TestModel("SET RESET")
                               .Input("I1L_SET")
                               .Input("I2L_RESET")
                               .Output("O1R_SORTIE")
                               .Param("P1", 1, 0)
                               .Param("P2_RECUP_COUPURE_SECT", 1, 1));
        models.Provide(35, TestModel("IN_TOR")
                               .Output("O1R_ENTREE TOR FILTREE")
                               .Param("P1_N0_SORTIE_PHYSIQUE", 7, 0)
                               .Param("P2", 13, 0)
                               .Param("P3", 7, 0));
        models.Provide(49, TestModel("IN_CONST").Ps("O1R_CONSTANTE NUMERIQUE", kKindWord, 0));
        ActivateDocument();
    }
    // The order matters. The inputs are first detached from the fixture's own source cell, then
    // the blocks are destroyed, and only then does the base reset the type data and the factory
    // that the blocks came from.
    void TearDown() override
    {
        for (E_CNX* cell : connected)
            cell->SourceS = nullptr;
        blocks.clear();
        FctBlockTest::TearDown();
    }

    // A block with its instance record, kept until the connections are undone.
    CFctBase& CreateWithInstance(std::uint16_t type)
    {
        // The vector owns the blocks through pointers, so a returned reference stays valid when
        // later calls make the vector grow.
        blocks.push_back(Create(type));
        EXPECT_TRUE(blocks.back()->TryCreateInstance());
        return *blocks.back();
    }
    // The current (programmed) and edited values of a parameter.
    static void SetParam(CFctBase& block, int i, std::int32_t current, std::int32_t edited)
    {
        // Writes both values straight into the parameter's cell: ValInit is the current value and
        // ValCur the edited one. Giving them different values lets a test see which one a text was
        // built from.
        P_CNX* cell = block.GetInstance()->P_FCT[i].Cnx;
        cell->ValInit = current;
        cell->ValCur = edited;
    }
    void Connect(CFctBase& block, int input)
    {
        E_CNX* cell = block.GetInputCell(input);
        // One source serves for all inputs, as the tests only need an input to count as connected.
        // The cell is noted so that TearDown can detach it.
        cell->SourceS = &source;
        connected.push_back(cell);
    }

    S_CNX source{};
    std::vector<E_CNX*> connected;
    std::vector<std::unique_ptr<CFctBase>> blocks;
};

TEST_F(FctBlockParamTest, TruthTableListsTheCombinationsOfConnectedInputs)
{
    auto& booleen = dynamic_cast<CFctFbdBooleen&>(CreateWithInstance(3));
    EXPECT_EQ(booleen.GetParamSummary(), "Voir détails plus loin");

    // With no input connected the table has a single row, number 0, whose result is bit 0 of the
    // first parameter.
    SetParam(booleen, 0, 0x0001, 0);
    EXPECT_EQ(booleen.GetDetailsText(), "SORTIE\n1\n");

    Connect(booleen, 0);
    Connect(booleen, 1);
    // Bit r of the parameter is the result of row r, and input 1 is the lowest bit of r. 0x0006
    // has bits 1 and 2 set, so the result is 1 when exactly one of the two inputs is 1.
    SetParam(booleen, 0, 0x0006, 0);
    EXPECT_EQ(booleen.GetDetailsText(), "ENTREE 1\tENTREE 2\tSORTIE\n"
                                        "0\t0\t0\n"
                                        "1\t0\t1\n"
                                        "0\t1\t1\n"
                                        "1\t1\t0\n");

    Connect(booleen, 2);
    Connect(booleen, 3);
    // Only bit 15 is set, so of the 16 rows just the last one, with all four inputs at 1, gives 1.
    SetParam(booleen, 0, 0x8000, 0);
    const QStringList rows = booleen.GetDetailsText().split(u'\n', Qt::SkipEmptyParts);
    // One heading and 16 combinations. The empty part after the closing line break is dropped by
    // the split.
    ASSERT_EQ(rows.size(), 17);
    EXPECT_EQ(rows[0], "ENTREE 1\tENTREE 2\tENTREE 3\tENTREE 4\tSORTIE");
    // Each input shows one bit of the row number, the first input changing fastest. Row 6 is 0110
    // in binary and reads 0, 1, 1, 0 from input 1 to input 4.
    for (int r = 0; r < 16; ++r) {
        const QString expected = QStringLiteral("%1\t%2\t%3\t%4\t%5")
                                     .arg(r & 1).arg((r >> 1) & 1).arg((r >> 2) & 1).arg((r >> 3) & 1)
                                     .arg(r == 15 ? 1 : 0);
        EXPECT_EQ(rows[r + 1], expected);
    }
}

TEST_F(FctBlockParamTest, OutputModeLineHeadsTheDetails)
{
    auto& booleen = dynamic_cast<CFctFbdBooleen&>(CreateWithInstance(3));
    Connect(booleen, 0);
    SetParam(booleen, 0, 0x0002, 0);

    SetParam(booleen, 1, 1, 1);
    EXPECT_EQ(booleen.GetOutputModeLine(), "Sortie MARCHE si résultat VRAI");
    // Taken in mode 1 and compared further down in mode 2, which shows that the table text does
    // not contain the mode line.
    const QString table = booleen.GetDetailsText();
    SetParam(booleen, 1, 0, 0);
    EXPECT_EQ(booleen.GetOutputModeLine(), "Sortie ARRET si résultat VRAI");
    // Only 0 and 1 have a sentence; another value such as 2 leaves the line empty.
    SetParam(booleen, 1, 2, 2);
    EXPECT_EQ(booleen.GetOutputModeLine(), "");
    EXPECT_EQ(booleen.GetDetailsText(), table);

    // The details are the mode line over the table, as wide as the wider.
    RecordingSurface dc;
    const k52::platform::SurfaceSize tableSize = fct::MeasureTextTable(dc, table, 1, true);
    // Covers a mode with a line and one without. The expected size is measured on the same
    // surface, so the check does not depend on what height an empty text has there.
    for (const std::int32_t mode : {0, 2}) {
        SetParam(booleen, 1, mode, mode);
        const k52::platform::SurfaceSize line = dc.MeasureText(booleen.GetOutputModeLine().toStdU16String());
        // The rectangle passed in is empty and only gives the corner; the size comes from the
        // texts.
        const k52::platform::SurfaceRect rect = booleen.MeasureDetails(dc, {10, 20, 10, 20});
        EXPECT_EQ(rect.left, 10);
        EXPECT_EQ(rect.top, 20);
        EXPECT_EQ(rect.Height(), tableSize.cy + line.cy);
        EXPECT_EQ(rect.Width(), std::max(tableSize.cx, line.cx));
    }
    SetParam(booleen, 1, 0, 0);
    booleen.DrawDetails(dc, {10, 20, 400, 300});
    ASSERT_FALSE(dc.texts.empty());
    EXPECT_EQ(dc.texts[0].text, "Sortie ARRET si résultat VRAI");
    EXPECT_EQ(dc.texts[0].y, 20);
    // The first text is the mode line, so every later one belongs to the table and must start at
    // least one line of text lower.
    for (std::size_t i = 1; i < dc.texts.size(); ++i)
        EXPECT_GE(dc.texts[i].y, 20 + RecordingSurface::kCharHeight);
}

TEST_F(FctBlockParamTest, SummariesFollowTheCurrentValueInEditionAndTheEditedOneOtherwise)
{
    CFctBase* setReset = &CreateWithInstance(28);
    CFctBase* inTor = &CreateWithInstance(35);
    // Current and edited values lead to different texts, so reading the wrong one fails. The
    // current 5 also shows that a value other than 1 can select the SET priority.
    SetParam(*setReset, 0, 5, 0);
    SetParam(*inTor, 1, 0, 7);
    EXPECT_EQ(setReset->GetParamSummary(), "Priorité : SET prioritaire");
    EXPECT_EQ(inTor->GetParamSummary(), "Durée de filtrage : 0 x cycle de base (ms)");

    // Only the document's mode changes. The same blocks must answer differently at once, so their
    // summaries are built on each call.
    document.mode = kFctModeSimulation;
    EXPECT_EQ(setReset->GetParamSummary(), "Priorité : RESET prioritaire");
    EXPECT_EQ(inTor->GetParamSummary(), "Durée de filtrage : 7 x cycle de base (ms)");

    // Blocks without a summary of their own keep the common one.
    EXPECT_EQ(Create(2)->GetParamSummary(), "Pas de paramètres");
}

TEST_F(FctBlockParamTest, ConstantShowsItsValueAsASigned16BitNumber)
{
    CFctBase* block = &CreateWithInstance(49);
    EXPECT_TRUE(block->HasAutoComment());
    EXPECT_TRUE(block->GetAutoInsert());
    PS_CNX* record = block->GetPsRecord(0);
    // The record is written to directly below, so the test has to stop here if it is null.
    ASSERT_NE(record, nullptr);
    // As a signed 16-bit number 65535 is 65535 - 65536 = -1. The edited 12 is there to tell the
    // two values apart in simulation.
    record->ValInit = 65535;
    record->ValCur = 12;
    EXPECT_EQ(block->GetCaption(), "NUM = -1");
    EXPECT_EQ(block->GetParamSummary(), "Valeur de la constante : -1");
    document.mode = kFctModeSimulation;
    EXPECT_EQ(block->GetCaption(), "NUM = -1");   // always the current value
    EXPECT_EQ(block->GetParamSummary(), "Valeur de la constante : 12");

    // The fixture's document is still in simulation mode but no longer active. The caption becomes
    // empty, while the summary falls back to the current value, -1, and not to the edited 12.
    SetActiveProjetDoc(nullptr);
    EXPECT_EQ(block->GetCaption(), "");
    EXPECT_EQ(block->GetParamSummary(), "Valeur de la constante : -1");
}

}  // namespace

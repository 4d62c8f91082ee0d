// The display blocks: placeholders, parameter counts and cells of their
// layouts, the resets that follow the value input, older files, details.
#include "FctNumericBlockTestSupport.h"
#include "FctStreamTestSupport.h"

#include "display/DisplayCodes.h"
#include "fct/FctDrawHelpers.h"
#include "fct/blocks/FctFbdDisplay.h"

namespace {

// The number of parameters the test models are given. A block whose first parameter names no
// layout keeps this count.
constexpr int kDisplayParams = 78;

class FctDisplayBlockTest : public FctNumericBlockTest {
protected:
    // Type 125 takes a double word at its value input and type 7 a word. The value is the second
    // input, index 1 in the calls that link it.
    std::unique_ptr<CFctBase> MakeDisplay(std::uint16_t type)
    {
        const std::int32_t kind = type == 125 ? kKindDword : kKindWord;
        return Make(type, WithParams(TestModel("DISPLAY").Input("I1L_VALIDATION FONCTION").Input("I2L_ENTREE VALEUR", kind),
                                     kDisplayParams, 64));
    }
    // The cast to a reference throws if the block is not a display, so a wrong type fails at once
    // instead of giving a null pointer.
    static CFctFbdDisplayBase& Base(CFctBase& block) { return dynamic_cast<CFctFbdDisplayBase&>(block); }
    // Indexes count from 0, so P1 of the layouts is index 0.
    std::vector<std::int32_t> Params(const CFctBase& block, int count)
    {
        std::vector<std::int32_t> values;
        for (int i = 0; i < count; ++i)
            values.push_back(block.GetParamValue(i));
        return values;
    }
};

TEST_F(FctDisplayBlockTest, PlaceholdersAndParameterCountsOfTheLayouts)
{
    // P4 holds the digits in its high byte and the decimals in its low one. Kinds 46 and 48 add a
    // place for the sign: 0x0502 gives 5 + 1 = 6 stars, two of them after the point, "****.**". A
    // text counts four parameters plus its characters, so ten make 14. P1 of 0x84 adds a range:
    // two parameters on the 16-bit display (7), but four on the 32-bit one (9), where each limit
    // takes two words.
    struct Case {
        std::uint16_t type;
        std::vector<std::int32_t> params;   // P1, P2, ...
        QString placeholder;
        int count;
    };
    const QString tenChars = QStringLiteral("0123456789");
    std::vector<std::int32_t> text10 = {0x40, 0, 10};
    // The characters follow the first three parameters, one display code each.
    for (QChar c : tenChars)
        text10.push_back(display::CharToDisplayCode(c.unicode(), true));
    for (const Case& c : std::vector<Case>{
             {7, {0x40, 0, 0}, QString(), 4},
             {7, text10, tenChars, 14},
             {7, {0x80, 0, 47, 0x0300}, QStringLiteral("***"), 5},
             {7, {0x84, 0, 47, 0x0300}, QStringLiteral("***"), 7},
             {125, {0x84, 0, 45, 0x0300}, QStringLiteral("***"), 9},
             {7, {0x82, 0, 1}, QStringLiteral("DD.MM.YY"), 4},
             {7, {0x80, 0, 48, 0}, QStringLiteral("**"), 5},
             {7, {0x80, 0, 48, 0x0502}, QStringLiteral("****.**"), 5},
             {125, {0x80, 0, 46, 0x0A00}, QStringLiteral("***********"), 5},
             {125, {0x80, 0, 46, 0x0F03}, QStringLiteral("********.***"), 5},   // wider than 12 stars
             {7, {0x80, 0, 99, 0x0300}, QString(), 4},                         // unknown kind
             {7, {0x80, 0, 34}, QString(18, u'*'), 4},
             {7, {0x80, 0, 7}, QString(10, u'*'), 4},
             {7, {0x80, 0, 30}, QStringLiteral("CCC"), 4},
             {125, {0x80, 0, 128}, QString(), 4},
             {7, {0x00, 0, 0}, QString(), kDisplayParams},                    // no layout: count kept
         }) {
        SCOPED_TRACE(c.placeholder.toStdString() + " type " + std::to_string(c.type));
        auto block = MakeDisplay(c.type);
        SetParams(*block, c.params);
        auto values = std::make_unique<ParamBlock>();
        ASSERT_TRUE(block->GetParamValues(values.get(), false));
        EXPECT_EQ(Base(*block).FormatItem(*values), c.placeholder);
        Base(*block).UpdateParamCount();
        EXPECT_EQ(block->GetInstanceParamCount(), c.count);
        EXPECT_EQ(block->GetCaption(), c.placeholder);
    }
    // Large digits exist on the 16-bit display only.
    auto block = MakeDisplay(7);
    SetParams(*block, {0x80, 0, 128});
    auto values = std::make_unique<ParamBlock>();
    block->GetParamValues(values.get(), false);
    // The placeholder fills the whole screen, 4 rows of 18 cells.
    EXPECT_EQ(Base(*block).FormatItem(*values).size(), 72);
    EXPECT_EQ(Base(*block).ClassifyItem(*values), kDisplayItemLargeDigits);
    EXPECT_EQ(Base(*block).GetItemCount(), 15);
    // The 32-bit display offers one item less than the 16-bit one.
    EXPECT_EQ(Base(*MakeDisplay(125)).GetItemCount(), 14);
    // The date follows the document's format.
    doc.dateFormat = 1;
    SetParams(*block, {0x80, 0, 1});
    EXPECT_EQ(block->GetCaption(), QStringLiteral("MM.DD.YY"));
}

TEST_F(FctDisplayBlockTest, CellsOfTheFieldAndTheDetailsGrid)
{
    auto block = MakeDisplay(125);
    // A 12-wide field placed at cell 65 starts at 60.
    SetParams(*block, {0x80, 65, 46, 0x0B00});
    auto values = std::make_unique<ParamBlock>();
    block->GetParamValues(values.get(), false);
    EXPECT_EQ(Base(*block).GetStartCell(*values), 60);
    // GetStartCell also writes the moved position back into the values it is given.
    EXPECT_EQ(values->Entries[1].Val, 60);

    struct EditCase {
        std::int32_t cell;
        int column, row;
    };
    // Cell 19 is 1 * 18 + 1, so column 1 of row 1. Cell 72 is the first one past the grid and
    // gives column 18, row 4, both just outside it.
    for (const EditCase& c : {EditCase{72, 18, 4}, EditCase{19, 1, 1}, EditCase{0, 0, 0}, EditCase{71, 17, 3}}) {
        block->SetParamValue(1, c.cell);
        int column = -1;
        int row = -1;
        Base(*block).GetEditCell(0, column, row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
    int column = 0;
    int row = 0;
    int cell = 0;
    EXPECT_TRUE(SplitDisplayCell(19, column, row));
    EXPECT_EQ(column * 100 + row, 101);
    // Unlike GetEditCell, the split refuses a cell past the grid instead of returning a place
    // outside it.
    EXPECT_FALSE(SplitDisplayCell(72, column, row));
    EXPECT_TRUE(MakeDisplayCell(17, 3, cell));
    EXPECT_EQ(cell, 71);
    EXPECT_FALSE(MakeDisplayCell(18, 0, cell));

    // "***" at cell 16: the grid's cells 16 to 18 carry a star.
    SetParams(*block, {0x81, 16, 45, 0x0300});
    const QString details = block->GetDetailsText();
    const QStringList rows = details.split(u'\n');
    // Four rows of the grid, plus the empty part after the last line break.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_TRUE(rows[4].isEmpty());
    EXPECT_EQ(rows[0].split(u'\t').size(), 18);
    EXPECT_EQ(rows[0].split(u'\t')[16], QStringLiteral(" * "));
    EXPECT_EQ(rows[0].split(u'\t')[15], QStringLiteral(" "));
    // Row 0 ends at cell 17, so the third star, at cell 18, falls on the first column of row 1.
    EXPECT_EQ(rows[1].split(u'\t')[0], QStringLiteral(" * "));
    EXPECT_EQ(rows[1].split(u'\t')[1], QStringLiteral(" "));

    // A modifiable field adds its edit-cell line under the grid.
    EXPECT_EQ(Base(*block).GetLineIcon(0), 1);
    EXPECT_EQ(Base(*block).GetLineIcon(1), -1);
    RecordingSurface dc;
    const k52::platform::SurfaceRect measured = block->MeasureDetails(dc, {0, 0, 0, 0});
    block->DrawDetails(dc, {0, 0, 0, 0});
    ASSERT_FALSE(dc.texts.empty());
    // The line is drawn after the grid and so is the last text recorded. Cell 16 reads as row 0,
    // column 16.
    EXPECT_EQ(dc.texts.back().text, QStringLiteral(" Modification autorisée en L0C16 "));
    EXPECT_GT(measured.Height(), fct::MeasureTextTable(dc, details, 1, true).cy);
    // Going from 0x81 to 0x80 takes away the modifiable mark, and the height falls back to that of
    // the grid alone.
    block->SetParamValue(0, 0x80);
    EXPECT_EQ(block->MeasureDetails(dc, {0, 0, 0, 0}).Height(), fct::MeasureTextTable(dc, details, 1, true).cy);
}

TEST_F(FctDisplayBlockTest, LayoutFollowsTheValueInput)
{
    for (const std::uint16_t type : {7, 125}) {
        SCOPED_TRACE(type);
        const bool wide = type == 125;
        auto block = MakeDisplay(type);
        Link(*block, 1);
        // On the 32-bit display each limit is two words, low word first: 0 and 0x8000 make
        // -2147483648, 0xFFFF and 0x7FFF make 2147483647. The fourth values, 2560 and 1280, are
        // 0x0A00 and 0x0500: ten and five digits, which with the sign give the 11 and 6 stars
        // below.
        const std::vector<std::int32_t> layout =
            wide ? std::vector<std::int32_t>{132, 0, 46, 2560, 0, 0x8000, 0xFFFF, 0x7FFF, 0}
                 : std::vector<std::int32_t>{132, 0, 48, 1280, -32768, 32767, 0};
        EXPECT_EQ(Params(*block, static_cast<int>(layout.size())), layout);
        EXPECT_EQ(block->GetCaption(), QString(wide ? 11 : 6, u'*'));
        EXPECT_EQ(block->GetCaptionString(), block->GetCaption());
        EXPECT_EQ(block->GetInstanceParamCount(), wide ? 9 : 7);

        // A second connection leaves a value layout alone.
        block->SetParamValue(3, 0x0200);
        Link(*block, 1);
        EXPECT_EQ(block->GetParamValue(3), 0x0200);

        // Values handed out while simulating change nothing.
        Activate(kFctModeSimulation);
        auto dispatched = std::make_unique<ParamBlock>();
        block->GetParamValues(dispatched.get(), true);
        dispatched->Entries[0].Val = 64;
        ParamPageSet noPages;
        block->DispatchParamValues(dispatched.get(), noPages);
        EXPECT_EQ(block->GetParamValue(0), 132);
        Activate();

        // Building a macro moves links: the layout stays.
        doc.buildingMacro = true;
        block->Disconnect(1, kPinGroupInput, nullptr);
        EXPECT_EQ(block->GetParamValue(0), 132);
        doc.buildingMacro = false;

        // The input was disconnected during the macro, so it is linked again to give the next call
        // a link to cut.
        Link(*block, 1);
        block->Disconnect(1, kPinGroupInput, nullptr);
        std::vector<std::int32_t> cleared(kDisplayParams, 0);
        cleared[0] = 64;
        EXPECT_EQ(Params(*block, kDisplayParams), cleared);
        EXPECT_EQ(block->GetInstanceParamCount(), 4);
        EXPECT_TRUE(block->GetCaptionString().isEmpty());

        // A block inserted with its input linked and a text layout is set right.
        block->GetInputCell(1)->SourceS = source->GetOutputRecord(1);
        Base(*block).SyncWithValueInput();
        EXPECT_EQ(block->GetParamValue(0), 132);
    }
}

TEST_F(FctDisplayBlockTest, OlderFilesAreConverted)
{
    struct Case {
        int version;
        std::vector<std::int32_t> stored;
        std::vector<std::int32_t> converted;
    };
    // In version 40 a limit is a high and a low byte, so 1 and 0x10 become 0x0110. Text codes 0x41
    // become 0x4111, the character moving to the high byte. In version 60 the limits move from P4
    // and P5 to P5 and P6, as P4 now holds the digits. The lowest bit of P1 outlasts these two
    // conversions: 0x81 becomes 0x85, and the date's 0x85 becomes 0x81.
    for (const Case& c : std::vector<Case>{
             // Byte-pair range and a 5-digit kind with 3 decimals, signed.
             {40, {0x80, 3, 22, 1, 0x10, 2, 0x20}, {0x84, 3, 48, 0x0503, 0x0110, 0x0220, 0}},
             {40, {0x81, 3, 15, 0, 0x7F, 0, 0x7F}, {0x85, 3, 47, 0x0500, 0x7F, 0x7F, 0}},
             // 8-bit characters of a text.
             {40, {0x40, 0, 2, 0x41, 0x42}, {0x40, 0, 2, 0x4111, 0x4211}},
             // Range in P4, P5 of a version 60 file; a date loses its range.
             {60, {0x80, 0, 20, -100, 100}, {0x84, 0, 48, 0x0500, -100, 100, 0}},
             {60, {0x85, 0, 1, 7, 8, 9}, {0x81, 0, 1, 0, 0, 0, 0}},
             // Versions 65 and 66: kind 46 becomes 48, a value layout 0x85.
             {66, {0x80, 0, 46, 0x0500, 1, 2, 0}, {0x85, 0, 48, 0x0500, 1, 2, 0}},
             {66, {0x40, 0, 1, 0x4110}, {0x40, 0, 1, 0x4110}},
             {71, {0x80, 0, 46, 0x0500}, {0x80, 0, 46, 0x0500}},
         }) {
        SCOPED_TRACE(c.version);
        auto block = MakeDisplay(7);
        SetParams(*block, c.stored);
        dynamic_cast<CFctFbdDisplay&>(*block).ConvertLoadedLayout(c.version);
        EXPECT_EQ(Params(*block, static_cast<int>(c.converted.size())), c.converted);
    }

    // The 32-bit display converts versions 65 and 66 only.
    auto wide = MakeDisplay(125);
    SetParams(*wide, {0x80, 0, 22, 1, 0x10, 2, 0x20});
    dynamic_cast<CFctFbdDisplay32&>(*wide).ConvertLoadedLayout(40);
    EXPECT_EQ(Params(*wide, 7), (std::vector<std::int32_t>{0x80, 0, 22, 1, 0x10, 2, 0x20}));
    // The same block again: version 40 left it untouched, so the change to 0x85 comes from this
    // call.
    dynamic_cast<CFctFbdDisplay32&>(*wide).ConvertLoadedLayout(65);
    EXPECT_EQ(wide->GetParamValue(0), 0x85);

    // Through a stored record: large digits on the 32-bit display become an
    // unsigned 4-digit number over the whole range, not modifiable.
    SetParams(*wide, {0x81, 5, 128});
    const QByteArray bytes = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { wide->Serialize(s); });
    auto loaded = MakeDisplay(125);
    // The header has to be consumed before Serialize, and PostLoad must follow it. The version
    // given is 71, at which the layouts above stay as they are, so the change seen here belongs to
    // the large digits.
    ReadStream(bytes, {Medium::kFile, 4, 71}, [&](CBaseBuffer& s) {
        SkipBlockHeader(s);
        loaded->Serialize(s);
        loaded->PostLoad(s);
    });
    EXPECT_EQ(Params(*loaded, 9), (std::vector<std::int32_t>{0x84, 5, 45, 0x0400, 0, 0, 0xFFFF, 0xFFFF, 0}));
    // The starting values are the opposite of the expected ones, so a GetRange that writes nothing
    // cannot pass.
    std::int32_t minimum = 1;
    std::int32_t maximum = 0;
    bool modifiable = true;
    auto values = std::make_unique<ParamBlock>();
    loaded->GetParamValues(values.get(), false);
    Base(*loaded).GetRange(minimum, maximum, modifiable, *values);
    EXPECT_EQ(minimum, 0);
    // Held in a signed number the upper limit reads -1; the cast brings back the unsigned value.
    EXPECT_EQ(static_cast<std::uint32_t>(maximum), 0xFFFFFFFFu);
    EXPECT_FALSE(modifiable);
    EXPECT_EQ(loaded->GetInstanceParamCount(), 9);
}

TEST_F(FctDisplayBlockTest, CopiesTakeTheLayoutAndItsCount)
{
    auto original = MakeDisplay(7);
    SetParams(*original, {0x84, 3, 48, 0x0300, -99, 99, 0});
    auto copy = MakeDisplay(7);
    copy->CopyFrom(*original);
    EXPECT_EQ(Params(*copy, 7), Params(*original, 7));
    EXPECT_EQ(copy->GetInstanceParamCount(), 7);

    // The page's limits of each kind.
    EXPECT_EQ(GetDisplayKindDescriptor(3)->minimum, -59);
    EXPECT_TRUE(GetDisplayKindDescriptor(4)->extremeValues);
    EXPECT_FALSE(GetDisplayKindDescriptor(12)->modifiable);
    EXPECT_EQ(GetDisplayKindDescriptor(14)->maximum, 9999);
    // A kind without a descriptor gives null, so the result has to be checked before use.
    EXPECT_EQ(GetDisplayKindDescriptor(15), nullptr);
}

}  // namespace

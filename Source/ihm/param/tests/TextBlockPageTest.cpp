// The text block page: the display and its variables encoded into the
// block's parameters by position, and the page on the program's text blocks.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

#include "FlushedFrame.h"
#include "PageTestSupport.h"
#include "controls/IhmCtrlEditDisplay.h"
#include "controls/IhmCtrlList.h"
#include "display/DisplayCodes.h"
#include "fct/FctGestFonction.h"
#include "fct/blocks/FctFbdText.h"
#include "param/IhmParamFbdTexte.h"
#include "param/TextBlockZone.h"

using Page = CIhmParamFbdTexte;

namespace text_block_page_test {

constexpr std::uint16_t kTextType = 98;
// A value wired to a block of this type loses its allowed mark when the page loads it; the test
// without a clock wires type 40 instead, and there the mark can be set.
constexpr std::uint16_t kAnalogInputType = 33;

// A table of the text block's 88 named entries.
std::unique_ptr<ParamBlock> TextTable()
{
    // The names are static because the table is given the raw pointers from constData, which must
    // stay valid after this function returns.
    static const std::vector<QByteArray> names = [] {
        std::vector<QByteArray> made;
        for (int i = 0; i < 88; ++i)
            made.push_back("P" + QByteArray::number(i + 1));
        return made;
    }();
    auto table = std::make_unique<ParamBlock>();
    // Each value starts at -1, which no expected list contains, so an entry the encoder fails to
    // write shows up in the comparison.
    for (int i = 0; i < 88; ++i)
        table->Entries[i] = {names[static_cast<std::size_t>(i)].constData(), -1};
    return table;
}

// The first count values in entry order; count must stay within the 88 entries that TextTable
// fills.
std::vector<std::int32_t> Values(const ParamBlock& table, int count)
{
    std::vector<std::int32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(table.Entries[i].Val);
    return values;
}

// The last value is the key: 0 to 3 is a value input, which also fixes its slot, while 128, 129
// and 130 are the date, the time and the calibration. The kind goes with it: 20 for a value, 1, 2
// and 30 for the others.
CIhmTextZoneVar Var(int column, int row, int kind, int key, int allowed = 0)
{
    CIhmTextZoneVar variable;
    variable.column = column;
    variable.row = row;
    variable.text = QStringLiteral("**");
    variable.values = {allowed, 1, 0x80, kind, key};
    return variable;
}

// Builds the entries in their stored order: the head (0x40, leading blanks, text length, character
// codes), four slots of three entries, then a closing 0. An empty cell list stands for a free
// slot, 0x80, 255, 20. With a full screen of 72 characters this comes to 3 + 72 + 12 + 1 = 88
// entries, the whole table.
std::vector<std::int32_t> Expected(std::initializer_list<std::int32_t> head,
                                   std::initializer_list<std::initializer_list<std::int32_t>> cells)
{
    std::vector<std::int32_t> values(head);
    for (const auto& slot : cells)
        values.insert(values.end(), slot.size() ? slot : std::initializer_list<std::int32_t>{0x80, 255, 20});
    values.push_back(0);
    return values;
}

// Inputs I3 to I6 carry the values of keys 0 to 3, so key k is fed through input index k + 2,
// counted from 0. The 88 parameters match the entries of TextTable.
TestModel TextModel()
{
    TestModel model("TEXTE", kTextType);
    model.Input("I1L_AFF", kKindBit).Input("I2L_ACQ", kKindBit);
    for (int i = 3; i <= 6; ++i)
        model.Input(QStringLiteral("I%1L_VAL").arg(i).toLatin1().constData(), 5);
    for (int i = 1; i <= 88; ++i)
        model.Param(QStringLiteral("P%1").arg(i).toLatin1().constData());
    return model;
}

// How many pixels of the editor, as its shown window last flushed it once
// the loop has painted the updates asked for, have that colour.
int CountPixels(QWidget& editor, QRgb colour)
{
    // The paint events must run before the frame is taken, or it would still show the state before
    // the last change.
    QCoreApplication::processEvents();
    const QImage image = FlushedFrame(editor).convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return count;
}
constexpr QRgb kAllowedGreen = 0x008000;
constexpr QRgb kForbiddenRed = 0xFF0000;

// Has the hardware clock as its only controller capability. Clearing clock before the dialog opens
// takes the date, the time and the calibration out of the variables list.
class ClockDocument : public NetworkDocument {
public:
    bool HasControllerCapability(const QString& name) const override { return clock && name == "HARD_CLOCK"; }
    bool clock = true;
};

class TextBlockPageTest : public DialogPageTest {
protected:
    // The base fixture is set up first; then the program and the document are tied to each other,
    // and this document replaces netDoc as the active one.
    void SetUp() override
    {
        DialogPageTest::SetUp();
        program.SetDocument(&doc);
        doc.blockList = &program;
        doc.labels.SetOwner(&doc);
        SetActiveProjetDoc(&doc);
    }
    void TearDown() override
    {
        // netDoc becomes active again before the base tears down, so the active document never
        // points at this fixture's doc once that is destroyed.
        SetActiveProjetDoc(&netDoc);
        DialogPageTest::TearDown();
    }
    CFctBase* AddText(int number)
    {
        auto block = MakeBlock(kTextType, TextModel());
        block->SetNumber(static_cast<std::uint16_t>(number));
        // The block leaves its unique_ptr and is handed to the program; the caller gets a plain
        // pointer for use in the test and must not delete it.
        CFctBase* raw = block.release();
        program.AddFonction(raw);
        return raw;
    }
    CFctBase* AddSource(std::uint16_t type, int number)
    {
        // One word output is enough: the tests wire it to a text block through GetOutputRecord(0).
        auto block = MakeBlock(type, TestModel("SOURCE", type).Output("O1R_VALEUR", kKindWord));
        block->SetNumber(static_cast<std::uint16_t>(number));
        CFctBase* raw = block.release();
        program.AddFonction(raw);
        return raw;
    }
    // Writes a screen of 18 columns by 4 rows straight into the block, without the page. The
    // block's own table is fetched first, overwritten by the encoder and then stored back.
    static void Place(CFctBase& block, std::initializer_list<CIhmTextZoneVar> variables, const QString& text = {})
    {
        CIhmTextZone zone;
        zone.SetRectAndText({0, 0, 18, 4}, text);
        for (const CIhmTextZoneVar& variable : variables)
            zone.AddVar(variable);
        auto table = std::make_unique<ParamBlock>();
        block.GetParamValues(table.get(), false);
        // A failure here leaves only this helper: the block keeps its old parameters and the
        // calling test goes on.
        ASSERT_TRUE(WriteTextBlockZone(zone, *table));
        block.UpdateParamValues(table.get());
    }

    ClockDocument doc;
    CFctGestFonction program;
};

}  // namespace
using namespace text_block_page_test;

TEST(TextBlockZone, EncodingTable)
{
    const auto code = [](char c) { return std::int32_t{display::CharToDisplayCode(static_cast<char16_t>(c), true)}; };
    struct Case {
        const char* name;
        QString text;
        std::vector<CIhmTextZoneVar> variables;
        std::vector<std::int32_t> expected;
    };
    // A cell is row * 18 + column: column 4 of row 1 gives 22, column 10 of row 3 gives 64. A
    // slot's first entry is 0x80 for a value and 0x82 for the date, time or calibration, plus 1
    // when allowed. Values take the slot of their key; the others fill the free slots in turn, so
    // with keys 0 and 3 present the date lands in slot 1.
    const Case cases[] = {
        {"blank", {}, {}, Expected({0x40, 0, 0}, {{}, {}, {}, {}})},
        {"A B at row 1 column 2", QString(20, u' ') + QStringLiteral("AB"), {},
         Expected({0x40, 20, 2, code('A'), code('B')}, {{}, {}, {}, {}})},
        {"values in their cells, the date in the first free one", {},
         {Var(0, 0, 20, 3, 1), Var(4, 1, 1, 128), Var(10, 3, 20, 0)},
         Expected({0x40, 0, 0}, {{0x80, 64, 20}, {0x82, 22, 1}, {}, {0x81, 0, 20}})},
        {"time and calibration after the values", {},
         {Var(0, 0, 2, 129), Var(1, 1, 20, 0), Var(2, 2, 30, 130, 1)},
         Expected({0x40, 0, 0}, {{0x80, 19, 20}, {0x82, 0, 2}, {0x83, 38, 30}, {}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIhmTextZone zone;
        zone.SetRectAndText({0, 0, 18, 4}, c.text);
        for (const CIhmTextZoneVar& variable : c.variables)
            ASSERT_TRUE(zone.AddVar(variable));
        auto table = TextTable();
        ASSERT_TRUE(WriteTextBlockZone(zone, *table));
        EXPECT_EQ(Values(*table, static_cast<int>(c.expected.size())), c.expected);
        // Read back: the same variables at the same cells, the text unchanged.
        CIhmTextZone again;
        ReadTextBlockZone(*table, again, nullptr);
        // Trimming also removes the leading blanks, so the text's position is checked by the
        // encoded count above and not here.
        EXPECT_EQ(again.GetText({0, 0, 18, 4}).trimmed(), c.text.trimmed());
        EXPECT_EQ(again.GetVarCount(), static_cast<int>(c.variables.size()));
        for (const CIhmTextZoneVar& variable : c.variables) {
            // Looked up by key, because variables come back in slot order and not in the order
            // they were added.
            const CIhmTextZoneVar* read = again.FindVarByKey(variable.Key());
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->column, variable.column);
            EXPECT_EQ(read->row, variable.row);
            EXPECT_EQ(read->values[kTextVarAllowed], variable.values[kTextVarAllowed]);
        }
    }
    // A zone takes four variables at most.
    CIhmTextZone full;
    full.SetRectAndText({0, 0, 18, 4}, {});
    // Columns 0, 3, 6 and 9 keep the two-character texts apart. The fifth variable has a new key
    // and a free row, so the count alone refuses it.
    for (int key = 0; key < 4; ++key)
        ASSERT_TRUE(full.AddVar(Var(key * 3, 0, 20, key)));
    EXPECT_FALSE(full.AddVar(Var(0, 2, 1, 128)));
}

TEST(TextBlockZone, TablesFromFilesAreReadWithinBounds)
{
    auto table = TextTable();
    // 70 blanks and a length of 100: only two characters fit the screen.
    const std::int32_t head[] = {0x40, 70, 100};
    for (int i = 0; i < 3; ++i)
        table->Entries[i].Val = head[i];
    // Every remaining entry is a character, so a reader that trusted the length of 100 would run
    // to entry 102, past the 88 filled here.
    for (int i = 3; i < 88; ++i)
        table->Entries[i].Val = display::CharToDisplayCode(u'X', true);
    CIhmTextZone zone;
    ReadTextBlockZone(*table, zone, nullptr);
    EXPECT_EQ(zone.GetText({0, 0, 18, 4}), QString(70, u' ') + QStringLiteral("XX"));

    // Slots at an impossible cell or of an unknown kind are skipped; a
    // value variable of an input not connected is dropped by the page only.
    auto cells = TextTable();
    // Four slots after an empty text: cell 80 lies beyond the last cell, 71; kind 7 is unknown;
    // then come an allowed value of key 2 at cell 6 and the time at cell 9.
    const std::int32_t entries[] = {0x40, 0, 0, 0x80, 80, 20, 0x80, 5, 7, 0x81, 6, 20, 0x82, 9, 2};
    for (int i = 0; i < 15; ++i)
        cells->Entries[i].Val = entries[i];
    ReadTextBlockZone(*cells, zone, nullptr);
    ASSERT_EQ(zone.GetVarCount(), 2);
    EXPECT_EQ(zone.GetVar(0)->Key(), kTextKeyTime) << "slot 3 comes first";
    EXPECT_EQ(zone.GetVar(1)->Key(), 2);
    // The flags are indexed by value key: false at index 2 drops that value, and the time stays.
    // Reading into the same zone replaces what it held, hence one variable and not three.
    const std::array<bool, 4> connected{true, true, false, true};
    ReadTextBlockZone(*cells, zone, &connected);
    EXPECT_EQ(zone.GetVarCount(), 1);
}

TEST_F(TextBlockPageTest, ValuesAreNumberedByTheirListRowAndOkWritesOnlyTheBlockShown)
{
    CFctBase* shown = AddText(1);
    CFctBase* other = AddText(2);
    CFctBase* source = AddSource(kAnalogInputType, 5);
    // Input 3 unconnected, input 4 fed by an analog input block.
    shown->SetInputSourceOutput(source->GetOutputRecord(0), 3);
    Place(*shown, {Var(0, 0, 20, 1, 1)});
    auto table = std::make_unique<ParamBlock>();
    shown->GetParamValues(table.get(), false);
    // Outside the page a value is named after the number of its source block, here 5; on the page
    // it takes its row in the list, here 4.
    EXPECT_TRUE(dynamic_cast<CFctFbdText&>(*shown).BuildScreenText(*table).startsWith(QStringLiteral("**#5**")));

    // The checks inside are EXPECT, since ASSERT returns without a value and this lambda must
    // return the button's id; pointers are therefore tested by hand before use.
    RunDialog<Page>(*shown, [&](CIhmDlgParam& dialog, Page& page) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        CIhmCtrlList& list = *page.VariableList();
        EXPECT_EQ(list.topLevelItemCount(), 4) << "date, time, calibration, then the value";
        const CIhmTextZoneVar* value = page.Editor()->GetZone().FindVarByKey(1);
        EXPECT_NE(value, nullptr);
        if (value) {
            EXPECT_EQ(value->text, QStringLiteral("**#4**"));
            EXPECT_EQ(value->values[kTextVarMayModify], 0) << "fed by an analog input block";
            EXPECT_EQ(value->values[kTextVarAllowed], 0);
        }
        EXPECT_GT(CountPixels(*page.Editor(), kForbiddenRed), 0) << "a variable never modifiable shows in red";
        EXPECT_EQ(CountPixels(*page.Editor(), kAllowedGreen), 0);
        // A choice naming no copy is ignored.
        auto* blocks = page.Item<QComboBox>(Page::kBlockList);
        // The list holds two blocks, so the added entry gets index 2. It is removed afterwards so
        // that the arrow keys move between the real blocks only.
        blocks->addItem(QStringLiteral("B999"), 99);
        blocks->setCurrentIndex(2);
        page.OnTextBlockChanged();
        EXPECT_EQ(blocks->currentIndex(), 0);
        blocks->removeItem(2);
        // Typing into the other block, then coming back to this one.
        EXPECT_EQ(blocks->count(), 2);
        QTest::keyClick(blocks, Qt::Key_Down);
        page.Editor()->SetSelection(0, 1, 0, 1);
        QTest::keyClicks(page.Editor(), QStringLiteral("HI"));
        QTest::keyClick(blocks, Qt::Key_Up);
        // Column 0 of row 2 is cell 2 * 18 = 36, the count of leading blanks expected in the
        // stored parameters below.
        page.Editor()->SetSelection(0, 2, 0, 2);
        QTest::keyClicks(page.Editor(), QStringLiteral("OK"));
        return k52::ui::kIdOk;
    });
    table = std::make_unique<ParamBlock>();
    shown->GetParamValues(table.get(), false);
    const std::int32_t o = display::CharToDisplayCode(u'O', true);
    EXPECT_EQ(Values(*table, 5), (std::vector<std::int32_t>{0x40, 36, 2, o, display::CharToDisplayCode(u'K', true)}));
    EXPECT_EQ(Values(*table, 8)[5], 0x80) << "the value kept its slot 1, not allowed";
    auto untouched = std::make_unique<ParamBlock>();
    other->GetParamValues(untouched.get(), false);
    // Entry 2 is the text length, so 0 means that the "HI" typed into this block was dropped.
    EXPECT_EQ(untouched->Entries[2].Val, 0) << "edits of another block are not applied";
}

// The variables list shows its three columns whole, the comments too,
// without a sideways scroll.
TEST_F(TextBlockPageTest, TheVariablesListShowsItsThreeColumnsWhole)
{
    CFctBase* shown = AddText(1);
    Place(*shown, {});
    RunDialog<Page>(*shown, [&](CIhmDlgParam& dialog, Page& page) {
        dialog.show();
        // The pending layout and resize events must be handled before the column widths are
        // measured.
        QCoreApplication::processEvents();
        CIhmCtrlList& list = *page.VariableList();
        int columns = 0;
        for (int column = 0; column < list.columnCount(); ++column)
            columns += list.columnWidth(column);
        EXPECT_EQ(list.columnCount(), 3);
        // The viewport leaves out the frame and any scroll bar, so it is the width the columns
        // really have.
        EXPECT_GE(list.viewport()->width(), columns);
        return k52::ui::kIdOk;
    });
}

TEST_F(TextBlockPageTest, WithoutClockOnlyValuesAreOfferedAndMarksFollowTheSelection)
{
    doc.clock = false;
    CFctBase* shown = AddText(1);
    CFctBase* source = AddSource(40, 6);
    // Index 2 is I3L_VAL, the input of key 0. With the three clock rows gone its value moves up to
    // row 1, hence "01" and "**#1**".
    shown->SetInputSourceOutput(source->GetOutputRecord(0), 2);
    Place(*shown, {Var(3, 0, 20, 0)});
    RunDialog<Page>(*shown, [&](CIhmDlgParam& dialog, Page& page) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        CIhmCtrlList& list = *page.VariableList();
        EXPECT_EQ(list.topLevelItemCount(), 1);
        if (list.topLevelItemCount() == 1) {
            EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("01"));
        }
        EXPECT_EQ(page.Editor()->GetZone().FindVarByKey(0)->text, QStringLiteral("**#1**"));
        // Marking the selected variable allowed.
        page.Editor()->SetSelection(3, 0, 4, 0);
        page.UpdateModifCheckBox(1);
        auto* box = page.Item<QCheckBox>(Page::kModifiableCheck);
        EXPECT_FALSE(box->isHidden());
        EXPECT_EQ(CountPixels(*page.Editor(), kAllowedGreen), 0) << "not allowed yet";
        box->setCheckState(Qt::Checked);
        // Called by hand because setCheckState does not emit clicked.
        page.OnModifClicked();
        EXPECT_GT(CountPixels(*page.Editor(), kAllowedGreen), 0) << "an allowed variable shows in green";
        return k52::ui::kIdOk;
    });
    auto table = std::make_unique<ParamBlock>();
    shown->GetParamValues(table.get(), false);
    // There is no text, so slot 0 starts at entry 3: 0x80 + 1 for allowed, cell 0 * 18 + 3 = 3,
    // kind 20.
    EXPECT_EQ(Values(*table, 6), (std::vector<std::int32_t>{0x40, 0, 0, 0x81, 3, 20}));
}

// The standard blocks' pages: each loaded from a record named as its block's
// model, edited through its own widgets off screen, stored back and checked
// in the record; range and check errors through the scripted message host.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "FlushedFrame.h"
#include "PageTestSupport.h"
#include "app/BaseRessources.h"
#include "controls/IhmCtrlBitmap.h"
#include "controls/IhmCtrlEditGrid.h"
#include "controls/IhmSpinButton.h"
#include "fct/blocks/FctFbdArith.h"
#include "fct/blocks/FctFbdInAna.h"
#include "GfxTestSupport.h"
#include "gfx/GfxFactory.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxPlotES.h"
#include "param/IhmPageFactory.h"
#include "param/IhmParamBooleen.h"
#include "param/IhmParamCamBloc.h"
#include "param/IhmParamCounters.h"
#include "param/IhmParamFbdBacklight.h"
#include "param/IhmParamFbdCompare32.h"
#include "param/IhmParamFbdTotalisateur.h"
#include "param/IhmParamInputs.h"
#include "param/IhmParamNumeric.h"
#include "param/IhmParamRetention.h"
#include "platform/ScriptedMessageHost.h"

namespace {

using Entry = std::pair<const char*, std::int32_t>;

// A block's record: its parameters, then its parameter outputs.
std::unique_ptr<ParamBlock> Record(std::initializer_list<Entry> params, std::initializer_list<Entry> ps = {})
{
    auto record = std::make_unique<ParamBlock>();
    // Zeroing leaves the name null after the last parameter, which marks the end of the list. The
    // entries hold the name pointers themselves, so the names must outlive the record; string
    // literals do.
    std::memset(record.get(), 0, sizeof(ParamBlock));
    int i = 0;
    for (const Entry& entry : params)
        record->Entries[i++] = {entry.first, entry.second};
    // Parameter outputs start at their own fixed base, however many parameters were given before
    // them.
    i = kParamBlockPsBase;
    for (const Entry& entry : ps)
        record->Entries[i++] = {entry.first, entry.second};
    return record;
}

std::int32_t Value(const ParamBlock& record, const char* name)
{
    return GetParamValue(name, record);
}

template <typename Control>
Control* Find(CIhmPropPage& page, int id)
{
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns the control. The message names the id that was not found.
    auto* control = page.Item<Control>(id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// The selection makes the first key replace the old text. The keys arrive one by one, so the page
// reacts to every text on the way: "40000" passes through "4", "40", "400" and "4000", which
// matters to the tests that count messages.
void Type(CIhmPropPage& page, int id, const QString& text)
{
    QLineEdit* edit = Find<QLineEdit>(page, id);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Common ground of the page tests: the application is set up before the base fixture, the document
// is in edition mode, and messages go to a scripted host where a test can count and read them
// instead of meeting a real box.
class BlockPagesTest : public FctTest {
protected:
    void SetUp() override
    {
        PageTestApp();
        FctTest::SetUp();
        ActivateDocument(kFctModeEdition);
    }

    // Loads the record and builds the widgets, as the dialog's first show does.
    static void Open(CIhmPropPage& page, const ParamBlock& record)
    {
        // The record comes first, since the widgets built by the next call show the values that
        // loading has put into the page.
        page.LoadParams(record);
        page.EnsureInitialised();
    }

    // Gives empty text when no message was shown, so that a check on its contents fails cleanly
    // and back() is not called on an empty list.
    QString LastMessage() const { return messages.shown().empty() ? QString() : messages.shown().back().text; }

    // Declared before the scope that refers to it: members are destroyed in reverse order, so the
    // scope ends while its host still exists.
    k52::platform::ScriptedMessageHost messages;
    k52::platform::MessageHostScope messageScope{messages};
};

}  // namespace

// --- Retention, set/reset and zone ---------------------------------------------

TEST_F(BlockPagesTest, RetentionPagesShowTheFlagInvertedAndStoreOnlyWhatExists)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CIhmParamRetentionPage>()> make;
    };
    const Case pages[] = {{"retention", [] { return std::make_unique<CIhmParamRemanence>(); }},
                          {"archive", [] { return std::make_unique<CIhmParamArchiveS>(); }},
                          {"up/down counter", [] { return std::make_unique<CIhmParamFbdUpDownCounter>(); }}};
    struct Stored {
        bool present;
        std::int32_t stored;
        bool ticked;
        bool untick;
        std::int32_t expected;  // -1: no entry
    };
    // The box shows the stored flag inverted: 0 opens ticked and 1 unticked. A stored 2 also opens
    // ticked and comes back as 0, and unticking a stored 0 gives 1. The last case has no retention
    // entry at all, which the page must neither need nor create.
    const Stored values[] = {{true, 0, true, false, 0}, {true, 2, true, false, 0},   {true, 1, false, false, 1},
                             {true, 0, true, true, 1},  {false, 0, false, false, -1}};
    for (const Case& c : pages) {
        for (const Stored& v : values) {
            SCOPED_TRACE(std::string(c.what) + " stored " + std::to_string(v.stored));
            // Without the retention parameter the record holds P1 = 7, so a page that wrote to the
            // first entry regardless of its name would be caught.
            auto record = v.present ? Record({{"P1_RECUP_COUPURE_SECT", v.stored}}) : Record({{"P1", 7}});
            auto page = c.make();
            Open(*page, *record);
            auto* box = Find<QCheckBox>(*page, page->GetCheckId());
            EXPECT_EQ(box->isChecked(), v.ticked);
            if (v.untick)
                box->click();
            page->OnOK();
            page->StoreParams(*record);
            if (v.present)
                EXPECT_EQ(Value(*record, "P1_RECUP_COUPURE_SECT"), v.expected);
            else
                EXPECT_EQ(Value(*record, "P1"), 7) << "nothing stored without the retention parameter";
        }
    }
}

TEST_F(BlockPagesTest, ArchivePageKeepsItsClickEvenAfterCancel)
{
    auto record = Record({{"RECUP_COUPURE_SECT", 1}});
    CIhmParamArchiveS page;
    Open(page, *record);
    // The stored 1 opens unticked, so this click ticks the box. The 0 read back at the end shows
    // that the page takes the click over at once and that OnCancel does not restore the old value.
    Find<QCheckBox>(page, 8460)->click();
    page.OnCancel();
    page.StoreParams(*record);
    EXPECT_EQ(Value(*record, "RECUP_COUPURE_SECT"), 0);
}

TEST_F(BlockPagesTest, SetResetAndZoneChoicesByLowByte)
{
    struct Case {
        std::int32_t stored;
        int firstChecked;  // 1 first radio, 2 second, 0 none
        std::int32_t storedBack;
    };
    // The low byte makes the choice: 0x101 has low byte 1, checks the first button and is stored
    // back as plain 1. A stored 2 matches neither button, leaves both unchecked and is stored back
    // unchanged.
    for (const Case c : {Case{1, 1, 1}, Case{0x101, 1, 1}, Case{0, 2, 0}, Case{2, 0, 2}}) {
        SCOPED_TRACE(c.stored);
        auto record = Record({{"P1", c.stored}});
        CIhmParamFbdZoneCmp zone;
        Open(zone, *record);
        EXPECT_EQ(Find<QRadioButton>(zone, 34021)->isChecked(), c.firstChecked == 1);
        EXPECT_EQ(Find<QRadioButton>(zone, 34022)->isChecked(), c.firstChecked == 2);
        zone.OnOK();
        zone.StoreParams(*record);
        EXPECT_EQ(Value(*record, "P1"), c.storedBack);

        auto latch = Record({{"P1", c.stored}, {"P2_RECUP_COUPURE_SECT", 1}});
        CIhmParamFbdSetReset setReset;
        Open(setReset, *latch);
        EXPECT_EQ(Find<QRadioButton>(setReset, 34007)->isChecked(), c.firstChecked == 1);
        EXPECT_EQ(Find<QRadioButton>(setReset, 34008)->isChecked(), c.firstChecked == 2);
    }
    // Starts from a value with no button checked, then clicks each in turn. The same page is
    // stored twice, so the second round also proves that a choice already stored can still be
    // changed.
    auto record = Record({{"P1", 2}});
    CIhmParamFbdSetReset setReset;
    Open(setReset, *record);
    Find<QRadioButton>(setReset, 34008)->click();
    setReset.OnOK();
    setReset.StoreParams(*record);
    EXPECT_EQ(Value(*record, "P1"), 0) << "RESET priority";
    Find<QRadioButton>(setReset, 34007)->click();
    EXPECT_FALSE(Find<QRadioButton>(setReset, 34008)->isChecked());
    setReset.OnOK();
    setReset.StoreParams(*record);
    EXPECT_EQ(Value(*record, "P1"), 1) << "SET priority";
}

// --- Backlight -------------------------------------------------------------------

TEST_F(BlockPagesTest, BacklightDurationAndKeys)
{
    {
        // A duration of 0 means that the light stays off the timer: the box opens unchecked, the
        // fields are disabled, and the field already proposes 30. Ticking the box enables them,
        // and the untouched 30 is what gets stored.
        auto record = Record({{"P1_TOUCHES_ACTIVES", 0}, {"P2_MINUTERIE", 0}});
        CIhmParamFbdBacklight page;
        Open(page, *record);
        EXPECT_FALSE(Find<QCheckBox>(page, 8510)->isChecked());
        EXPECT_FALSE(Find<QLineEdit>(page, 8517)->isEnabled());
        EXPECT_FALSE(Find<QCheckBox>(page, 8511)->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(page, 8517)->text(), "30");
        Find<QCheckBox>(page, 8510)->click();
        EXPECT_TRUE(Find<QLineEdit>(page, 8517)->isEnabled());
        for (const auto& key : CIhmParamFbdBacklight::kKeys)
            Find<QCheckBox>(page, key.check)->click();
        page.OnOK();
        page.StoreParams(*record);
        EXPECT_EQ(Value(*record, "P2_MINUTERIE"), 30);
        // With all keys ticked, their single bits combine to 0x3F.
        EXPECT_EQ(Value(*record, "P1_TOUCHES_ACTIVES"), 0x3F);
    }
    for (const auto& key : CIhmParamFbdBacklight::kKeys) {
        // The duration 0x0105 opens as 5, its low byte, and is stored back as 5. Each key is
        // ticked alone on a fresh page, so a key tied to the wrong bit cannot hide behind the
        // others.
        auto record = Record({{"P1_TOUCHES_ACTIVES", 0}, {"P2_MINUTERIE", 0x0105}});
        CIhmParamFbdBacklight page;
        Open(page, *record);
        EXPECT_TRUE(Find<QLineEdit>(page, 8517)->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(page, 8517)->text(), "5");
        Find<QCheckBox>(page, key.check)->click();
        page.OnOK();
        page.StoreParams(*record);
        EXPECT_EQ(Value(*record, "P1_TOUCHES_ACTIVES"), key.bit) << key.check;
        EXPECT_EQ(Value(*record, "P2_MINUTERIE"), 5);
    }
}

TEST_F(BlockPagesTest, BacklightDurationOutsideItsRangeIsRefused)
{
    // The record has no duration entry, and its key word 3 sets the two lowest bits, which check
    // boxes 8511 and 8513.
    auto record = Record({{"P1_TOUCHES_ACTIVES", 3}, {"P3_AUTRE", 0}});
    CIhmParamFbdBacklight page;
    Open(page, *record);
    EXPECT_EQ(Find<QLineEdit>(page, 8517)->text(), "255") << "a missing duration opens at 255";
    EXPECT_TRUE(Find<QCheckBox>(page, 8511)->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(page, 8513)->isChecked());
    // The opening value 255 is itself out of range and gives one message. 31 is refused as well,
    // whereas the 30 of the previous test was accepted, so 30 is the upper bound.
    EXPECT_FALSE(page.UpdateData(true));
    EXPECT_EQ(messages.shown().size(), 1u);
    Type(page, 8517, "31");
    EXPECT_FALSE(page.UpdateData(true));
    Type(page, 8517, "12");
    EXPECT_TRUE(page.UpdateData(true));
    EXPECT_EQ(page.duration, 12);
}

// --- Boolean ---------------------------------------------------------------------

namespace {

QColor PixelAtCell(CIhmCtrlEditGrid& grid, const QImage& shot, int row, int col)
{
    // The point lies two pixels inside the cell's top left corner, away from the centred text.
    // visualRect answers in viewport coordinates while the shot is of the whole grid, hence the
    // mapping.
    const QRect cell = grid.visualRect(grid.model()->index(row, col));
    const QPoint at = grid.viewport()->mapTo(&grid, cell.topLeft() + QPoint(2, 2));
    return shot.pixelColor(at);
}

QColor Rgb(std::uint32_t colour)
{
    // The colour number keeps red in its lowest byte: 0xFF8000 gives red 0, green 128 and blue
    // 255. Reading it as a Qt RGB value would swap red and blue.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

}  // namespace

TEST_F(BlockPagesTest, BooleanRowsEditableOnlyForConnectedInputs)
{
    // Bits 0 and 15 of 0x8001 are the results of rows 1 and 16. P2 = 2 is neither of the two
    // polarities, so both buttons stay unchecked below.
    auto record = Record({{"P1", 0x8001}, {"P2", 2}});
    record->InputConnected[0] = 1;
    record->InputConnected[2] = 1;
    CIhmParamBooleen page;
    Open(page, *record);
    CIhmCtrlEditGrid* grid = page.Grid();
    ASSERT_NE(grid, nullptr);
    for (int row = 1; row <= 16; ++row) {
        // Row r stands for the input pattern r - 1. With the first and third inputs connected,
        // bits 0 and 2 may vary and the other two are 0, which leaves patterns 0, 1, 4 and 5, that
        // is rows 1, 2, 5 and 6.
        EXPECT_EQ(page.IsEditable(row - 1), row == 1 || row == 2 || row == 5 || row == 6) << row;
        EXPECT_EQ(grid->GetTextMatrix(row, 4), row == 1 || row == 16 ? "1" : "0") << row;
    }
    EXPECT_FALSE(Find<QRadioButton>(page, 34017)->isChecked());
    EXPECT_FALSE(Find<QRadioButton>(page, 34018)->isChecked());

    page.resize(500, 700);
    // Height for the heading and all 16 rows, so that the cells clicked and sampled below lie in
    // view.
    grid->setFixedHeight(17 * grid->rowHeight(0) + 10);
    const auto clickOutput = [&](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 4));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    // The page ignores clicks on the table until its guard has ticked once. The test calls
    // OnGuardTick itself and so does not depend on when a timer fires.
    clickOutput(2);
    EXPECT_EQ(grid->GetTextMatrix(2, 4), "0") << "no toggle before the guard's first tick";
    page.OnGuardTick();

    // On the screen, once the guard ticked: the loop turns from here on.
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QCoreApplication::processEvents();
    const QImage shot = FlushedFrame(*grid);
    // Row 5 as row 2, which the click made the grid's selection.
    EXPECT_EQ(PixelAtCell(*grid, shot, 5, 4), Rgb(CIhmCtrlEditGrid::EditableColour()));
    EXPECT_EQ(PixelAtCell(*grid, shot, 5, 0), Rgb(CIhmParamBooleen::kEditableInputColour));
    EXPECT_EQ(PixelAtCell(*grid, shot, 3, 4), Rgb(CIhmParamBooleen::kFixedColour));
    clickOutput(2);
    // Row 3 is pattern 2, which needs the second input; it is not connected, so the click must
    // change nothing.
    clickOutput(3);
    EXPECT_EQ(grid->GetTextMatrix(2, 4), "1");
    EXPECT_EQ(grid->GetTextMatrix(3, 4), "0") << "row 3 cannot occur";
    page.OnOK();
    page.StoreParams(*record);
    // The click on row 2 sets bit 1: 0x8001 becomes 0x8003, and bit 15 survives although its row
    // cannot be edited.
    EXPECT_EQ(Value(*record, "P1"), 0x8003);
    EXPECT_EQ(Value(*record, "P2"), 2) << "no polarity chosen: not stored";
}

TEST_F(BlockPagesTest, BooleanWithoutConnectedInputsHasNoEditableRow)
{
    auto record = Record({{"P1", 0}, {"P2", 1}});
    CIhmParamBooleen page;
    Open(page, *record);
    // With no input connected even row 1 is locked, although its pattern 0 needs no input. The
    // polarity can still be changed, as the stored P2 shows.
    for (int k = 0; k < 16; ++k)
        EXPECT_FALSE(page.IsEditable(k)) << k;
    EXPECT_TRUE(Find<QRadioButton>(page, 34018)->isChecked());
    Find<QRadioButton>(page, 34017)->click();
    page.OnOK();
    page.StoreParams(*record);
    EXPECT_EQ(Value(*record, "P2"), 0);
}

TEST_F(BlockPagesTest, BooleanHeadingsNameItsFourInputsAndItsOutputAllInView)
{
    // A block whose pins are labelled A to D and Q.
    models.Provide(3, TestModel("BOOLEAN").Input("I1L_A").Input("I2L_B").Input("I3L_C").Input("I4L_D").Output("O1R_Q"));
    auto block = std::make_unique<TestBlock<3>>();
    ASSERT_EQ(block->LoadModel(), 1);
    auto record = Record({{"P1", 0}, {"P2", 1}});
    CIhmParamBooleen page;
    // The block is attached before the page opens, because the headings are taken from its pins
    // when the grid is built.
    page.SetFonction(block.get());
    Open(page, *record);
    page.adjustSize();
    page.show();
    CIhmCtrlEditGrid* grid = page.Grid();
    ASSERT_NE(grid, nullptr);
    int col = 0;
    for (const char* heading : {"A", "B", "C", "D", "Q"})
        EXPECT_EQ(grid->GetTextMatrix(0, col++), heading) << col;
    const int last = CIhmParamBooleen::kOutputColumn;
    // The left edge of the output column plus its width is its right edge, which must not pass the
    // viewport's width.
    EXPECT_LE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width())
        << "the output column needs no sideways scrolling";
    EXPECT_GE(grid->viewport()->height(), 9 * grid->rowHeight(1)) << "most of the table in view";
}

// The catalogue leaves the pins of the boolean block unnamed: each column is
// then headed by its pin's place, never left blank.
TEST_F(BlockPagesTest, BooleanHeadingsOfUnnamedPinsSayWhichPinEachIs)
{
    models.Provide(3, TestModel("BOOLEAN").Input("I1L_").Input("I2L_").Input("I3L_").Input("I4L_").Output("O1R_"));
    auto block = std::make_unique<TestBlock<3>>();
    ASSERT_EQ(block->LoadModel(), 1);
    auto record = Record({{"P1", 0}, {"P2", 1}});
    CIhmParamBooleen page;
    page.SetFonction(block.get());
    Open(page, *record);
    CIhmCtrlEditGrid* grid = page.Grid();
    ASSERT_NE(grid, nullptr);
    int col = 0;
    // The pin names end at the underscore, so there is no label to show. Inputs fall back to I1 to
    // I4 and the single output to Q.
    for (const char* heading : {"I1", "I2", "I3", "I4", "Q"})
        EXPECT_EQ(grid->GetTextMatrix(0, col++), heading) << col;
}

// --- Cam block -------------------------------------------------------------------

namespace {

std::unique_ptr<ParamBlock> CamRecord(int count)
{
    // P1 is the retention flag, P2 the number of steps in use, and P3 to P52 are the fifty step
    // words, so step i lies in entry 2 + i.
    auto record = Record({{"P1_RECUP_COUPURE_SECT", 1}, {"P2_CAM SIZE", count}});
    // The record keeps pointers to these names, so they are static and stay valid for as long as
    // any record that uses them.
    static std::deque<std::string> names;
    if (names.empty())
        for (int i = 3; i <= 52; ++i)
            names.push_back("P" + std::to_string(i));
    // Step 0 starts as 0x0101, with a bit in each byte, and the other steps are empty.
    for (int i = 0; i < 50; ++i)
        record->Entries[2 + i] = {names[i].c_str(), i == 0 ? 0x0101 : 0};
    return record;
}

}  // namespace

TEST_F(BlockPagesTest, CamGridShowsTheStepsInUseAndTogglesTheirCells)
{
    auto record = CamRecord(3);
    CIhmParamCamBloc page;
    Open(page, *record);
    EXPECT_EQ(page.steps[0], 0x0101) << "low 16 bits by position";
    CIhmParamGridCtrl* grid = page.Grid();
    ASSERT_NE(grid, nullptr);
    // Room for the heading row and seven steps, so the clicks and samples on rows up to 5 fall on
    // visible cells.
    grid->setFixedSize(9 * 40 + 20, 8 * grid->RowHeight());
    page.resize(420, 400);
    // Clicks the centre of a cell. Row r is step r - 1 and column c is bit c - 1: row 2, column 3
    // toggles bit 2 of step 1, which gives 0x4.
    const auto click = [&](int row, int col) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCentre(row, col));
    };
    click(2, 3);
    EXPECT_EQ(page.steps[1], 0) << "no click before the guard's first tick";
    page.OnGuardTick();

    // On the screen, once the guard ticked: the loop turns from here on.
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QCoreApplication::processEvents();
    const QImage shot = FlushedFrame(*grid->viewport());
    // Sampled off the centre, so that the background is read and not what is drawn in the middle
    // of the cell.
    const auto colourAt = [&](int row, int col) { return shot.pixelColor(grid->CellCentre(row, col) + QPoint(-12, -3)); };
    // With three steps in use, row 3 is the last that can be edited and row 4 the first in the
    // unused colour.
    EXPECT_EQ(colourAt(4, 1), Rgb(CIhmParamGridCtrl::kUnusedColour));
    EXPECT_EQ(colourAt(3, 1), Rgb(CIhmCtrlEditGrid::EditableColour()));
    EXPECT_EQ(colourAt(0, 1), Rgb(CIhmParamGridCtrl::kHeaderColour));
    click(2, 3);
    EXPECT_EQ(page.steps[1], 0x4) << "row 2, S3: bit 2 of step 1";
    click(5, 3);
    EXPECT_EQ(page.steps[4], 0) << "beyond the steps in use";
    // A second click on the same cell clears the bit again, and the next one sets bit 0 of step 1,
    // the value expected in the record at the end.
    click(2, 3);
    EXPECT_EQ(page.steps[1], 0);
    click(2, 1);

    // The count reacts while it is being typed: 0 gives a message at once, and 5 widens the steps
    // in use without waiting for OK.
    Type(page, CIhmParamCamBloc::kCountEdit, "0");
    EXPECT_EQ(messages.shown().size(), 1u) << "0 steps refused";
    Type(page, CIhmParamCamBloc::kCountEdit, "5");
    EXPECT_EQ(grid->GetStepsInUse(), 5);
    Find<QCheckBox>(page, 1228)->click();
    page.OnOK();
    page.StoreParams(*record);
    EXPECT_EQ(record->Entries[1].Val, 5);
    // Entry 3 is step 1, as the steps start at entry 2.
    EXPECT_EQ(record->Entries[3].Val, 1) << "step 1, S1";
    EXPECT_EQ(Value(*record, "P1_RECUP_COUPURE_SECT"), 0);
}

TEST_F(BlockPagesTest, CamGridHeadingsStandWholeAndTheLastColumnTakesItsClicks)
{
    auto record = CamRecord(2);
    CIhmParamCamBloc page;
    Open(page, *record);
    page.adjustSize();
    page.show();
    CIhmParamGridCtrl* grid = page.Grid();
    ASSERT_NE(grid, nullptr);
    const QFontMetrics metrics = grid->fontMetrics();
    EXPECT_GE(grid->ColumnWidth(0), metrics.horizontalAdvance(LoadShellString(34254))) << "Position";
    for (int column = 1; column < CIhmParamGridCtrl::kColumns; ++column)
        EXPECT_GE(grid->ColumnWidth(column), metrics.horizontalAdvance(QStringLiteral("S8"))) << column;
    // The left edge of the column after the last one is the right edge of the grid's content.
    EXPECT_LE(grid->ColumnLeft(CIhmParamGridCtrl::kColumns), grid->viewport()->width());

    page.OnGuardTick();
    const int rowMiddle = grid->RowHeight() + grid->RowHeight() / 2;
    // Aims three pixels inside the right edge of the view instead of at a cell centre, to show
    // that the last column reaches that far and takes the click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(grid->viewport()->width() - 3, rowMiddle));
    // S8 is bit 7, so 0x0101 becomes 0x0181.
    EXPECT_EQ(page.steps[0], 0x0101 | 0x80) << "step 0, S8";
}

TEST_F(BlockPagesTest, CamCountIsClampedAtOkAndLockedOutsideEdition)
{
    // 70 steps exceed the fifty the block can hold. Outside edition the check box is locked, yet
    // OK still brings the count down to 50 in the record.
    auto record = CamRecord(70);
    document.mode = 1;
    CIhmParamCamBloc page;
    Open(page, *record);
    EXPECT_FALSE(Find<QCheckBox>(page, kIdLockedCheck)->isEnabled());
    page.OnOK();
    page.StoreParams(*record);
    EXPECT_EQ(record->Entries[1].Val, 50);
}

// --- Counters, hour meter, gain, constant ---------------------------------------

TEST_F(BlockPagesTest, CounterPulseFollowsTheCycleAndPresetStaysInRange)
{
    struct Case {
        bool highSpeed;
        std::int32_t pulse;
        std::int32_t cycle;
        std::int32_t ps;
        bool pulseEditable;
        const char* shownPulse;
        const char* shownPreset;
    };
    // The pulse length can be edited only when the cycle is 1. A preset of -1 opens as 0, and the
    // high-speed counter's pulse of 0 opens as 1.
    for (const Case c : {Case{false, 5, 0, 40, false, "5", "40"}, Case{false, 5, 1, -1, true, "5", "0"},
                         Case{true, 0, 1, 7, true, "1", "7"}}) {
        SCOPED_TRACE(c.highSpeed ? "high-speed" : "counter");
        // The direction 9 matches no button. Nothing is chosen for it below, and the page then
        // stores 255.
        auto record = Record({{"P1", c.pulse}, {"P2", 9}, {"P3", c.cycle}, {"P4_RECUP_COUPURE_SECT", 1}},
                             {{"O2R_PS1", c.ps}});
        std::unique_ptr<CIhmParamFbdCounter> page = c.highSpeed ? std::make_unique<CIhmParamFbdHSCounter>()
                                                                : std::make_unique<CIhmParamFbdCounter>();
        Open(*page, *record);
        EXPECT_EQ(Find<QLineEdit>(*page, 1281)->isReadOnly(), !c.pulseEditable);
        EXPECT_EQ(Find<CIhmSpinButton>(*page, 1177)->isEnabled(), c.pulseEditable);
        EXPECT_EQ(Find<QWidget>(*page, 8249)->isEnabled(), c.pulseEditable);
        EXPECT_EQ(Find<QLineEdit>(*page, 1281)->text(), c.shownPulse);
        EXPECT_EQ(Find<QLineEdit>(*page, 1074)->text(), c.shownPreset);
        // Clicks the button of the cycle that is not stored, so the pulse field must change from
        // locked to editable or back.
        Find<QRadioButton>(*page, c.cycle ? 1013 : 1014)->click();
        EXPECT_EQ(Find<QLineEdit>(*page, 1281)->isReadOnly(), c.pulseEditable);
        // A preset is limited to the signed 16-bit maximum: 33000 is refused, and the test must
        // type a valid number before it can go through OK.
        Type(*page, 1074, "33000");
        EXPECT_FALSE(page->UpdateData(true)) << "preset beyond 32767";
        Type(*page, 1074, "123");
        page->OnOK();
        page->StoreParams(*record);
        EXPECT_EQ(Value(*record, "P2"), 255) << "no direction chosen";
        // The preset is looked up by its output pin, "O2R" finding the entry "O2R_PS1".
        EXPECT_EQ(GetOutputParamValue("O2R", *record), 123);
        EXPECT_EQ(Value(*record, "P3"), c.cycle ? 0 : 1);
    }
}

// A unit ("s", "x 100 ms") reads on its field's row, right of the field,
// not on a line of its own below it.
TEST_F(BlockPagesTest, AUnitStandsOnItsFieldsRowRightOfTheField)
{
    // Returns nothing, so ASSERT_TRUE may be used in it; a missing widget ends this check but not
    // the rest of the test.
    const auto check = [this](CIhmParamFormPage& page, ParamBlock& record, int editId, int unitId) {
        Open(page, record);
        page.adjustSize();
        page.show();
        auto* edit = Find<QWidget>(page, editId);
        auto* unit = Find<QWidget>(page, unitId);
        ASSERT_TRUE(edit && unit);
        // Both rectangles are mapped to the page, since the field and its unit may have different
        // parents and their own positions could not be compared.
        const QRect field(edit->mapTo(&page, QPoint()), edit->size());
        const QRect label(unit->mapTo(&page, QPoint()), unit->size());
        EXPECT_GT(label.left(), field.right());
        EXPECT_TRUE(label.center().y() >= field.top() && label.center().y() <= field.bottom())
            << "unit at y " << label.center().y() << ", field from " << field.top() << " to " << field.bottom();
    };
    {
        SCOPED_TRACE("backlight");
        auto record = Record({{"P1_TOUCHES_ACTIVES", 0x3F}, {"P2_MINUTERIE", 10}});
        CIhmParamFbdBacklight page;
        check(page, *record, CIhmParamFbdBacklight::kDurationEdit, 36136);
    }
    {
        SCOPED_TRACE("counter");
        auto record = Record({{"P1", 5}, {"P2", 9}, {"P3", 0}, {"P4_RECUP_COUPURE_SECT", 1}}, {{"O2R_PS1", 0}});
        CIhmParamFbdCounter page;
        check(page, *record, CIhmParamFbdCounter::kPulseEdit, CIhmParamFbdCounter::kPulseUnit);
    }
}

TEST_F(BlockPagesTest, HourMeterHoursAndMinutesInTheirParameterOutputs)
{
    auto record = Record({{"RECUP_COUPURE_SECT", 0}}, {{"O2R_PS1", 100}, {"O4R_PS2", 30}});
    CIhmParamFbdHourMeter page;
    Open(page, *record);
    EXPECT_EQ(Find<QLineEdit>(page, 8007)->text(), "100");
    // The spin button's maximum and the field's check must agree: 59 is accepted below and 60
    // refused.
    EXPECT_EQ(Find<CIhmSpinButton>(page, 8125)->GetMaximum(), 59);
    Type(page, 8009, "60");
    EXPECT_FALSE(page.UpdateData(true));
    Type(page, 8009, "59");
    page.OnOK();
    page.StoreParams(*record);
    EXPECT_EQ(GetOutputParamValue("O4R", *record), 59);
    // The hours were not touched and keep their 100, although both outputs are stored by the same
    // call.
    EXPECT_EQ(GetOutputParamValue("O2R", *record), 100);
}

// A minute of 99 left with Tab: the field's check and the bounds that follow
// the hours both read it, and it is refused with one message.
TEST_F(BlockPagesTest, ATotaliserMinuteLeftOutOfRangeIsRefusedOnce)
{
    auto record = Record({{"P1", 5}, {"P2_UNITE", 3}, {"RECUP_COUPURE_SECT", 0}}, {{"O2R_PS1", 3725}});
    CIhmParamFbdTotalisateur page;
    Open(page, *record);
    page.show();
    // Tab moves the focus only in an active window, and it is the loss of focus that makes the
    // field check its text.
    QApplication::setActiveWindow(&page);
    QLineEdit* minutes = Find<QLineEdit>(page, CIhmParamFbdTotalisateur::kMinutesEdit);
    minutes->setFocus();
    Type(page, CIhmParamFbdTotalisateur::kMinutesEdit, "99");
    // Counted after the typing, so the comparison covers just what the Tab key sets off.
    const std::size_t before = messages.shown().size();
    QTest::keyClick(minutes, Qt::Key_Tab);
    EXPECT_EQ(messages.shown().size(), before + 1);
}

TEST_F(BlockPagesTest, GainDenominatorAndLimits)
{
    // P2 is the denominator, P4 the upper and P5 the lower limit. The 0 in P2 is invalid from the
    // start.
    auto record = Record({{"P1", 1}, {"P2", 0}, {"P3", 0}, {"P4", 10}, {"P5", -10}});
    CIhmParamFbdGain page;
    Open(page, *record);
    ASSERT_FALSE(messages.shown().empty()) << "a stored B of 0 is reported when the page opens";
    EXPECT_TRUE(LastMessage().contains("différent de 0"));
    const std::size_t before = messages.shown().size();
    // Checking again must report the zero again, by exactly one more message.
    EXPECT_EQ(page.CheckParams(), 0);
    EXPECT_EQ(messages.shown().size(), before + 1);
    // The denominator is mended first, so that the next refusal can come only from the limits: an
    // upper limit of -11 lies below the lower one of -10.
    Type(page, 8002, "-3");
    Type(page, 8004, "-11");
    EXPECT_EQ(page.CheckParams(), 0);
    EXPECT_EQ(messages.shown().back().text, LoadShellString(37233));
    // The type also carries the buttons, so the mask picks out the icon before the comparison.
    EXPECT_EQ(messages.shown().back().type & k52::platform::kMbIconMask, k52::platform::kMbIconStop);
    Type(page, 8004, "-10");
    EXPECT_EQ(page.CheckParams(), 1) << "equal limits accepted";
    page.StoreParams(*record);
    EXPECT_EQ(Value(*record, "P2"), -3);
    EXPECT_EQ(Value(*record, "P4"), -10);
}

TEST_F(BlockPagesTest, ConstantTypedBeyondABoundIsSetBackToIt)
{
    struct Case {
        bool wide;
        const char* typed;
        const char* left;
        bool message;
    };
    // Up to "4000" the text is in range; the fifth digit passes the bound, gives one message and
    // sets the field to 32767. The largest value itself gives no message. A lone minus is left
    // alone, as it may be the start of a negative number.
    for (const Case c : {Case{false, "40000", "32767", true}, Case{false, "-40000", "-32768", true},
                         Case{true, "2147483648", "2147483647", true}, Case{true, "2147483647", "2147483647", false},
                         Case{false, "-", "-", false}}) {
        SCOPED_TRACE(c.typed);
        // 0x1FFFF has the low half 0xFFFF, which a 16-bit constant reads as -1; the 32-bit
        // constant keeps its whole number.
        auto record = Record({{"P1", 0}}, {{"O1R_VALEUR", c.wide ? 0x12345678 : 0x1FFFF}});
        auto page = GetBlockPageFactory().CreatePage(
            kPageInConst, [&] {
                FctPageSettings settings;
                settings.hasRange = true;
                settings.is32Bit = c.wide;
                settings.smallest = c.wide ? std::numeric_limits<std::int32_t>::min() : -32768;
                settings.largest = c.wide ? std::numeric_limits<std::int32_t>::max() : 32767;
                return settings;
            }());
        auto& constant = dynamic_cast<CIhmParamFbdInConst&>(*page);
        Open(constant, *record);
        EXPECT_EQ(constant.value, c.wide ? 0x12345678 : -1) << "16-bit constants read sign-extended";
        const std::size_t before = messages.shown().size();
        Type(constant, CIhmParamFbdInConst::kValueEdit, c.typed);
        EXPECT_EQ(messages.shown().size(), before + (c.message ? 1 : 0));
        EXPECT_EQ(Find<QLineEdit>(constant, CIhmParamFbdInConst::kValueEdit)->text(), c.left);
        auto* spin = Find<CIhmSpinButton>(constant, CIhmParamFbdInConst::kValueSpin);
        if (c.message) {
            EXPECT_TRUE(LastMessage().contains(QString::number(c.wide ? std::numeric_limits<std::int32_t>::min() : -32768)));
            // Toward the bound just written back.
            spin->PressArrow(QString(c.typed).startsWith(u'-') ? -1 : 1);
            spin->ReleaseArrow();
            EXPECT_EQ(Find<QLineEdit>(constant, CIhmParamFbdInConst::kValueEdit)->text(), c.left)
                << "a step never leaves the range";
        }
    }
    auto record = Record({}, {{"O1R_VALEUR", 0}});
    // A page made without settings behaves as the 16-bit one. Its -1 is stored as a full 32-bit -1
    // and not as 0xFFFF.
    CIhmParamFbdInConst small;
    Open(small, *record);
    Type(small, CIhmParamFbdInConst::kValueEdit, "-1");
    small.OnOK();
    small.StoreParams(*record);
    EXPECT_EQ(record->Entries[kParamBlockPsBase].Val, -1);
}

// --- Inputs ------------------------------------------------------------------------

TEST_F(BlockPagesTest, DigitalInputFilter)
{
    struct Case {
        std::int32_t stored;
        bool on;
        const char* shown;
    };
    // 0 and -1 both mean no filter: the box opens unticked, the disabled field shows 1, and 0 is
    // stored. With 20 the filter is on and the number comes back unchanged.
    for (const Case c : {Case{0, false, "1"}, Case{-1, false, "1"}, Case{20, true, "20"}}) {
        SCOPED_TRACE(c.stored);
        auto record = Record({{"P2", c.stored}, {"P3", 1}});
        document.cycleMs = 30;
        CIhmParamFbdInTorF page;
        Open(page, *record);
        EXPECT_EQ(Find<QCheckBox>(page, 8778)->isChecked(), c.on);
        EXPECT_EQ(Find<QLineEdit>(page, 1119)->isEnabled(), c.on);
        EXPECT_EQ(Find<QLineEdit>(page, 1119)->text(), c.shown);
        EXPECT_TRUE(Find<QRadioButton>(page, 8781)->isChecked());
        // The unit is the document's cycle time, set to 30 ms above, so a filter of 20 stands for
        // 20 cycles.
        EXPECT_EQ(Find<QLabel>(page, 34152)->text(), "x 30 ms");
        page.OnOK();
        page.StoreParams(*record);
        EXPECT_EQ(Value(*record, "P2"), c.on ? c.stored : 0);
    }
}

TEST_F(BlockPagesTest, AnalogInputFilterRangeAndScaling)
{
    document.cycleMs = 10;
    // Plays the part of the terminal's descriptor and offers one model, the 0 to 30 V one, so the
    // other range must be disabled.
    const auto lists = [](const char* name) { return std::strcmp(name, "0_30V") == 0; };
    {
        auto record = Record({{"P2", 255}, {"P3", 1}, {"P4", 0}, {"P5", 0}, {"P6", 100}});
        CIhmParamFbdInAnaF page(lists);
        page.SetLabelTable(kFctVoltageAcquisitionTypes.data());
        Open(page, *record);
        const QComboBox* frequencies = Find<QComboBox>(page, 1261);
        // The stored 255 opens on the last frequency, index 254, and is stored back as 254.
        // Unticking the filter stores 256, the code that the second record below opens as no
        // filter.
        EXPECT_EQ(frequencies->currentIndex(), 254);
        EXPECT_EQ(frequencies->itemText(254), QStringLiteral("0.06"));
        EXPECT_EQ(frequencies->itemText(0), QStringLiteral("88.25"));
        EXPECT_EQ(Find<QLabel>(page, 1227)->text(), QStringLiteral("(0.06 à 88.25)"))
            << "the lowest and the highest cut-off frequency, in the same words in every language";
        EXPECT_TRUE(Find<QCheckBox>(page, 8779)->isChecked());
        EXPECT_TRUE(Find<QRadioButton>(page, 1231)->isChecked());
        EXPECT_EQ(Find<QRadioButton>(page, 1231)->text(), LoadShellString(34156));
        EXPECT_EQ(Find<CIhmCtrlBitmap>(page, 2159)->GetBitmapId(), 555u);
        EXPECT_FALSE(Find<QRadioButton>(page, 1230)->isEnabled()) << "the graphic lists only 0_30V";
        EXPECT_TRUE(Find<QRadioButton>(page, 1231)->isEnabled());
        page.OnOK();
        page.StoreParams(*record);
        EXPECT_EQ(Value(*record, "P2"), 254);
        Find<QCheckBox>(page, 8779)->click();
        page.OnOK();
        page.StoreParams(*record);
        EXPECT_EQ(Value(*record, "P2"), 256);
    }
    {
        // The scaling pair 10 and 5 is in the wrong order. Opening says nothing about it; the
        // check at OK refuses it.
        auto record = Record({{"P2", 256}, {"P3", 3}, {"P4", 1}, {"P5", 10}, {"P6", 5}});
        CIhmParamFbdInAnaF page;
        page.SetLabelTable(kFctCurrentAcquisitionTypes.data());
        Open(page, *record);
        EXPECT_TRUE(messages.shown().empty()) << "a refused pair is reported at OK, not on opening";
        EXPECT_TRUE(Find<QLineEdit>(page, 2155)->isEnabled());
        EXPECT_FALSE(Find<QCheckBox>(page, 8779)->isChecked());
        EXPECT_FALSE(Find<QRadioButton>(page, 1230)->isEnabled()) << "no descriptor";
        EXPECT_FALSE(Find<QRadioButton>(page, 1231)->isEnabled());
        EXPECT_EQ(page.CheckParams(), 0);
        EXPECT_EQ(LastMessage(), LoadShellString(37588));
        // The field's own range is checked as well, and its message names the bound. After that
        // 20, above the lower value 10, makes the pair valid.
        Type(page, 2155, "40000");
        EXPECT_EQ(page.CheckParams(), 0);
        EXPECT_TRUE(LastMessage().contains("32767"));
        Type(page, 2155, "20");
        EXPECT_EQ(page.CheckParams(), 1);
        page.StoreParams(*record);
        // Neither range button could be chosen without a descriptor, so the stored 3 must survive.
        EXPECT_EQ(Value(*record, "P3"), 3) << "range written back unchanged";
        EXPECT_EQ(Value(*record, "P6"), 20);
        EXPECT_EQ(Value(*record, "P2"), 256);
    }
}

namespace {

// A block's graphic as a diagram holds it: a follower of the block.
class BlockGraphic : public CGfxObjet {
public:
    BlockGraphic() : CGfxObjet(BaseKind::kGfxFonction) {}
    // The graphic follows a block, so it leaves its owner on destruction; no one is then left
    // holding a pointer to it.
    ~BlockGraphic() override { LeaveOwner(); }
};

}  // namespace

// A view of a kind holding a block graphic and a terminal offering one
// acquisition model, as a diagram holds them.
struct PlacedTerminal {
    PlacedTerminal(std::uint32_t kind, CFctBase& block, const char* model)
    {
        fake.kind = kind;
        view.SetView(&fake);
        // The block gets the graphic as a follower, and that is the path by which a page finds the
        // graphic from the block.
        SubscribeAbonne(&block, &graphic);
        GfxTerminalDescriptor descriptor{};
        std::strcpy(descriptor.name, "IB1");
        descriptor.modelCount = 1;
        std::strcpy(descriptor.models[0], model);
        terminal.Init(0, 0, descriptor, true);
        view.Add(&graphic);
        view.Add(&terminal);
        owner = &block;
    }
    ~PlacedTerminal()
    {
        // Done before the members are destroyed, while graphic and terminal both exist. The block
        // lives on after this object and must not keep the graphic among its followers.
        UnsubscribeAbonne(&terminal, &graphic);
        UnsubscribeAbonne(owner, &graphic);
    }
    // Kept apart from the constructor, so that a test can look at the state before and after the
    // graphic is on the terminal.
    void Attach() { terminal.AddSubscriber(&graphic); }

    FakeDiagramView fake;
    CGfxGestVue view;
    BlockGraphic graphic;
    CGfxPlotES terminal;
    CFctBase* owner = nullptr;
};

TEST_F(BlockPagesTest, AnalogRangesFollowTheTerminalOfTheBlocksGraphicInTheEditView)
{
    InstallGfxFactory();
    CFctFbdCompare block;  // any block: only its graphics matter here
    {
        // A supervision graphic subscribed first, on a terminal offering 0-10 V:
        // the page must look past it to the edit view's graphic.
        PlacedTerminal supervised(BaseKind::kSupervisionView, block, "0_10V");
        supervised.Attach();
        PlacedTerminal edited(BaseKind::kEditView, block, "0_30V");
        // Made before edited.Attach, yet it answers differently afterwards: the function looks the
        // terminal up at each call and does not keep what it found at its creation.
        const auto lists = CIhmParamFbdInAnaF::TerminalOf(&block);
        EXPECT_FALSE(lists("0_30V")) << "not yet on the terminal";
        EXPECT_FALSE(lists("0_10V")) << "the supervision terminal is not the block's wiring";
        edited.Attach();
        EXPECT_TRUE(lists("0_30V"));
        EXPECT_FALSE(lists("0_10V"));
        // An empty function, not one that answers false, tells the page that there is no
        // descriptor.
        EXPECT_FALSE(CIhmParamFbdInAnaF::TerminalOf(nullptr)) << "no block, no descriptor";

        FctPageSettings settings;
        settings.block = &block;
        settings.acquisitionTypes = kFctVoltageAcquisitionTypes.data();
        auto page = GetBlockPageFactory().CreatePage("CIhmParamFbdInAnaF", settings);
        auto& analog = dynamic_cast<CIhmParamFbdInAnaF&>(*page);
        auto record = Record({{"P2", 3}, {"P3", 0}});
        Open(analog, *record);
        // The page made by the factory finds the same terminal through settings.block: 0 to 10 V
        // is disabled and 0 to 30 V enabled.
        EXPECT_FALSE(Find<QRadioButton>(analog, 1230)->isEnabled());
        EXPECT_TRUE(Find<QRadioButton>(analog, 1231)->isEnabled());
    }
    // Factory and graphics are global, so they are reset here and do not reach into the next test.
    SetFctGfxFactory(nullptr);
    SetFctGraphics(nullptr);
}

// --- Comparison, PWM, totaliser ----------------------------------------------------

TEST_F(BlockPagesTest, ComparisonCodesLimitsAndComment)
{
    for (int position = -1; position < 6; ++position)
        if (position >= 0) {
            EXPECT_EQ(CIhmParamFbdCompare32::PositionOfCode(CIhmParamFbdCompare32::CodeOfPosition(position)), position);
        }
    // No choice maps to code 1, the equals sign, while an unknown code maps to no position. A
    // record with an unknown operator is therefore stored back as equality.
    EXPECT_EQ(CIhmParamFbdCompare32::CodeOfPosition(-1), 1);
    EXPECT_EQ(CIhmParamFbdCompare32::PositionOfCode(9), -1);

    CFctFbdCompare small;
    CFctFbdCompare32 wide;
    struct Case {
        CFctBase* block;
        std::int32_t loaded;
    };
    // The same stored 0x18000 is read by the width of the block: its low half 0x8000 is -32768 for
    // the 16-bit comparison, and the 32-bit one takes the whole value.
    for (const Case c : {Case{&small, -32768}, Case{&wide, 0x18000}}) {
        auto record = Record({{"P1", 9}, {"P2", 1}, {"P3", 0x18000}});
        CIhmParamFbdCompare32 page;
        page.SetFonction(c.block);
        Open(page, *record);
        EXPECT_EQ(page.constant, c.loaded);
        page.StoreParams(*record);
        EXPECT_EQ(Value(*record, "P1"), 1) << "no operator stores \"=\"";
    }
    auto record = Record({{"P1", 3}, {"P2", 0}, {"P3", 0}});
    CIhmParamFbdCompare32 page;
    page.SetFonction(&small);
    Open(page, *record);
    // A minus alone is an unfinished number and gives no message; 40000 passes the 16-bit bound at
    // its last digit and is set back to 32767.
    Type(page, CIhmParamFbdCompare32::kConstantEdit, "-");
    EXPECT_TRUE(messages.shown().empty());
    Type(page, CIhmParamFbdCompare32::kConstantEdit, "40000");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(LastMessage().contains("-32768") && LastMessage().contains("32767"));
    EXPECT_EQ(Find<QLineEdit>(page, CIhmParamFbdCompare32::kConstantEdit)->text(), "32767");
    Type(page, CIhmParamFbdCompare32::kConstantEdit, "5");
    Find<QRadioButton>(page, 1107)->click();
    Find<QRadioButton>(page, CIhmParamFbdCompare32::kCompareConstant)->click();
    page.OnOK();
    page.StoreParams(*record);
    EXPECT_EQ(Value(*record, "P1"), 4);
    EXPECT_EQ(Value(*record, "P2"), 1);
    EXPECT_EQ(Value(*record, "P3"), 5);
}

// The box that says a constant is beyond its bound takes the focus from the
// field, as a real box does: the field's own end of edit must not read the
// bad text again and say a second, wrong thing.
TEST_F(BlockPagesTest, AConstantBeyondItsBoundIsToldOnceWhenTheBoxTakesTheFocus)
{
    class FocusTakingHost : public k52::platform::ScriptedMessageHost {
    public:
        int ShowMessageBox(const QString& text, unsigned type) override
        {
            // The focus is cleared before the message is recorded, so the field's end-of-edit
            // handling runs inside the call, at the very point where a second message could arise.
            if (QWidget* focus = QApplication::focusWidget())
                focus->clearFocus();
            return ScriptedMessageHost::ShowMessageBox(text, type);
        }
    };
    // The page shown with its constant's field focused and typed into.
    const auto typeBeyond = [this](CIhmParamFormPage& page, int edit) {
        page.show();
        QApplication::setActiveWindow(&page);
        auto* constant = Find<QLineEdit>(page, edit);
        constant->setFocus();
        // Nine digits still fit into 32 bits; the tenth takes the number past 2147483647. The text
        // left in the field is returned for the caller to check.
        Type(page, edit, "3000000000");
        return constant->text();
    };
    {
        SCOPED_TRACE("compared constant");
        FocusTakingHost boxes;
        // Until the end of this block messages go to this host, and the fixture's own list stays
        // out of the count.
        const k52::platform::MessageHostScope scope{boxes};
        CFctFbdCompare32 wide;
        auto record = Record({{"P1", 3}, {"P2", 1}, {"P3", 0}});
        CIhmParamFbdCompare32 page;
        page.SetFonction(&wide);
        Open(page, *record);
        EXPECT_EQ(typeBeyond(page, CIhmParamFbdCompare32::kConstantEdit), "2147483647");
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown().front().text.contains("2147483647"));
    }
    {
        SCOPED_TRACE("32-bit constant");
        FocusTakingHost boxes;
        // The same check on the other page with a bounded constant, made by the factory because
        // its range comes from the settings.
        const k52::platform::MessageHostScope scope{boxes};
        auto record = Record({{"P1", 0}}, {{"O1R_VALEUR", 0}});
        auto page = GetBlockPageFactory().CreatePage(kPageInConst, [] {
            FctPageSettings settings;
            settings.hasRange = true;
            settings.is32Bit = true;
            settings.smallest = std::numeric_limits<std::int32_t>::min();
            settings.largest = std::numeric_limits<std::int32_t>::max();
            return settings;
        }());
        auto& constant = dynamic_cast<CIhmParamFbdInConst&>(*page);
        Open(constant, *record);
        EXPECT_EQ(typeBeyond(constant, CIhmParamFbdInConst::kValueEdit), "2147483647");
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown().front().text.contains("2147483647"));
    }
}

TEST_F(BlockPagesTest, PwmDenominatorRangeAndCarriedFields)
{
    struct Case {
        const char* typed;
        bool accepted;
    };
    // 100 is the smallest denominator accepted. A 0 is refused by the same range check, whose
    // message names the 100, before a message about zero could appear.
    for (const Case c : {Case{"100", true}, Case{"99", false}, Case{"0", false}}) {
        SCOPED_TRACE(c.typed);
        auto record = Record({{"P1_N0_SORTIE_PHYSIQUE", 0x1234}, {"P2_GAIN_DEN", 500}});
        // The directive and the physical output number are not edited here. They must come back
        // unchanged, even when the denominator was refused.
        record->Directive = 1;
        CIhmParamFbdOutPWM page;
        Open(page, *record);
        EXPECT_FALSE(Find<QLineEdit>(page, 8001)->isEnabled());
        Type(page, 8002, c.typed);
        EXPECT_EQ(page.UpdateData(true), c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(LastMessage().contains("100")) << "the range message comes first";
        }
        page.StoreParams(*record);
        EXPECT_EQ(Value(*record, "P1_N0_SORTIE_PHYSIQUE"), 0x1234);
        EXPECT_EQ(record->Directive, 1);
    }
}

TEST_F(BlockPagesTest, TotaliserCodesNamesAndSetpoint)
{
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_EQ(CIhmParamFbdTotalisateur::ModeOfCode(CIhmParamFbdTotalisateur::CodeOfMode(mode)), mode);
    for (int unit = 0; unit < 4; ++unit)
        EXPECT_EQ(CIhmParamFbdTotalisateur::UnitOfCode(CIhmParamFbdTotalisateur::CodeOfUnit(unit)), unit);
    // A code that belongs to no mode falls back to mode 0, which is why the stored 5 below opens
    // with the first picture.
    EXPECT_EQ(CIhmParamFbdTotalisateur::ModeOfCode(5), 0);

    struct Case {
        int programType;
        const char* modeName;
        const char* unitName;
    };
    // The type of the program decides under which names mode and unit are stored, so the page must
    // read and write the names that fit its document.
    for (const Case c : {Case{kFctProgramFbd, "P1", "P2_UNITE"}, Case{1, "P4_OPTION_1", "P3_TYPE_UNITE"}}) {
        SCOPED_TRACE(c.modeName);
        document.programType = c.programType;
        // The setpoint is kept in seconds: 3725 is 1 hour, 2 minutes and 5 seconds.
        auto record = Record({{c.modeName, 5}, {c.unitName, 3}, {"RECUP_COUPURE_SECT", 0}}, {{"O2R_PS1", 3725}});
        CIhmParamFbdTotalisateur page;
        Open(page, *record);
        EXPECT_EQ(Find<QLineEdit>(page, 8639)->text(), "1");
        EXPECT_EQ(Find<QLineEdit>(page, 8640)->text(), "2");
        EXPECT_EQ(Find<QLineEdit>(page, 1016)->text(), "5");
        EXPECT_EQ(Find<CIhmCtrlBitmap>(page, 7021)->GetBitmapId(), 4095u);
        Find<QRadioButton>(page, 7016)->click();
        EXPECT_EQ(Find<CIhmCtrlBitmap>(page, 7021)->GetBitmapId(), 4096u);
        Type(page, 8639, "9");
        // The maximum of the minutes depends on the hours. With 9 hours, 6 minutes make 32760
        // seconds, while 7 would make 32820 and pass 32767.
        page.AdjustTimeBounds();
        EXPECT_EQ(page.GetMinutesMaximum(), 6);
        page.OnOK();
        page.StoreParams(*record);
        EXPECT_EQ(Value(*record, c.modeName), 2);
        EXPECT_EQ(Value(*record, c.unitName), 3);
        EXPECT_EQ(GetOutputParamValue("O2R", *record), 9 * 3600 + 2 * 60 + 5);
    }
    auto record = Record({{"P1", 1}, {"P2_UNITE", 2}}, {{"O2R_PS1", 77}});
    // This variant takes its setpoint from outside: the setpoint fields and the retention box are
    // hidden, and a number placed in the page's field must not reach the record.
    CIhmParamFbdTotalisateur external(1);
    Open(external, *record);
    EXPECT_TRUE(Find<QLineEdit>(external, 7001)->isHidden());
    EXPECT_TRUE(Find<QLineEdit>(external, 8639)->isHidden());
    EXPECT_TRUE(Find<QCheckBox>(external, kIdLockedCheck)->isHidden());
    external.setpoint = 5;
    external.StoreParams(*record);
    EXPECT_EQ(GetOutputParamValue("O2R", *record), 77) << "the external setpoint stores no setpoint";
}

// --- Registration ------------------------------------------------------------------

TEST_F(BlockPagesTest, EveryStandardPageIsMadeByItsName)
{
    CIhmPageFactory& factory = GetBlockPageFactory();
    // These are the names by which pages are requested. The settings are left at their defaults,
    // so each page must be constructible without a block.
    for (const char* name :
         {"CIhmParamRemanence", "CIhmParamArchiveS", "CIhmParamFbdBacklight", "CIhmParamBooleen", "CIhmParamCamBloc",
          "CIhmParamFbdCounter", "CIhmParamFbdGain", "CIhmParamFbdHourMeter", "CIhmParamFbdHSCounter",
          "CIhmParamFbdInConst", "CIhmParamFbdInTorF", "CIhmParamFbdInAnaF", "CIhmParamFbdSetReset",
          "CIhmParamFbdUpDownCounter", "CIhmParamFbdZoneCmp", "CIhmParamFbdCompare32", "CIhmParamFbdOutPWM",
          "CIhmParamFbdTotalisateur"})
        EXPECT_NE(factory.CreatePage(name, {}), nullptr) << name;
}

// --- Through the blocks' own dialogs ------------------------------------------------

namespace {

// A suite of its own, since GoogleTest demands one fixture class for all tests of a suite.
class BlockDialogsTest : public DialogPageTest {};

}  // namespace

TEST_F(BlockDialogsTest, TheConstantAndComparisonCommentsReachTheCommonPage)
{
    auto constant = MakeBlock(49, TestModel("CONSTANTE").Output("O1L_SORTIE", kKindWord).Ps("O1R_VALEUR"));
    // The lambda runs with the dialog open, and the id it returns is the button that closes it.
    // With OK the page's values reach the block, which is read after the dialog has closed.
    RunDialog<CIhmParamFbdInConst>(*constant, [&](CIhmDlgParam& host, CIhmParamFbdInConst& page) {
        Type(page, CIhmParamFbdInConst::kValueEdit, "-12");
        // The typed text is taken into the page before the comment is read; the comparison page
        // below updates its comment directly on each click and key.
        page.UpdateData(true);
        EXPECT_EQ(host.GetAutoComment(), QStringLiteral("NUM = -12"));
        return k52::ui::kIdOk;
    });
    auto params = ParamsOf(*constant);
    EXPECT_EQ(params->Entries[kParamBlockPsBase].Val, -12);

    auto compare = MakeBlock(4, TestModel("COMPARE")
                                    .Input("I1L_VALEUR 1", kKindWord)
                                    .Input("I2L_VALEUR 2", kKindWord)
                                    .Output("O1L_SORTIE", kKindBit)
                                    .Param("P1", kKindWord, 3)
                                    .Param("P2")
                                    .Param("P3"));
    RunDialog<CIhmParamFbdCompare32>(*compare, [&](CIhmDlgParam& host, CIhmParamFbdCompare32& page) {
        // The operator code 3 opens as ">". Choosing the constant as second operand replaces V2 in
        // the comment by the typed number.
        EXPECT_EQ(host.GetAutoComment(), QStringLiteral("V1 > V2"));
        page.Item<QRadioButton>(1105)->click();
        EXPECT_EQ(host.GetAutoComment(), QStringLiteral("V1 >= V2"));
        page.Item<QRadioButton>(1107)->click();
        page.Item<QRadioButton>(CIhmParamFbdCompare32::kCompareConstant)->click();
        Type(page, CIhmParamFbdCompare32::kConstantEdit, "5");
        EXPECT_EQ(host.GetAutoComment(), QStringLiteral("V1 <> 5"));
        return k52::ui::kIdOk;
    });
    EXPECT_EQ(compare->GetParamValue(0), 4);
    EXPECT_EQ(compare->GetParamValue(2), 5);
}

// Enter in a page's field presses the dialog's OK, and the typed value is kept.
TEST_F(BlockDialogsTest, EnterInAPageFieldPressesOk)
{
    auto constant = MakeBlock(49, TestModel("CONSTANTE").Output("O1L_SORTIE", kKindWord).Ps("O1R_VALEUR"));
    RunDialog<CIhmParamFbdInConst>(*constant, [&](CIhmDlgParam& host, CIhmParamFbdInConst& page) {
        host.show();
        QLineEdit* field = Find<QLineEdit>(page, CIhmParamFbdInConst::kValueEdit);
        field->setFocus();
        Type(page, CIhmParamFbdInConst::kValueEdit, "-12");
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(host.result(), k52::ui::kIdOk);
        // The key has already given the dialog its OK result, so the lambda returns 0 and no
        // button of its own. If Enter did nothing, the value after the dialog would not be -12.
        return 0;
    });
    EXPECT_EQ(ParamsOf(*constant)->Entries[kParamBlockPsBase].Val, -12);
}

// Enter on a minute of 99: one range message, the dialog stays open, and
// the block keeps its preset.
TEST_F(BlockDialogsTest, EnterOnAValueItsFieldRefusesKeepsTheDialogAndTheBlock)
{
    auto meter = MakeBlock(10, TestModel("HORAMETRE")
                                   .Input("I1L_COMMANDE", kKindBit)
                                   .Output("O1L_SORTIE", kKindBit)
                                   .Ps("O2R_PS1")
                                   .Ps("O4R_PS2")
                                   .Param("P1_RECUP_COUPURE_SECT"));
    RunDialog<CIhmParamFbdHourMeter>(*meter, [&](CIhmDlgParam& host, CIhmParamFbdHourMeter& page) {
        host.show();
        // The window is made active so that the field really holds the focus, as it does when a
        // user presses Enter in it.
        QApplication::setActiveWindow(&host);
        QLineEdit* minutes = Find<QLineEdit>(page, CIhmParamFbdHourMeter::kMinutesEdit);
        minutes->setFocus();
        Type(page, CIhmParamFbdHourMeter::kMinutesEdit, "99");
        QTest::keyClick(minutes, Qt::Key_Return);
        // A result of 0 means that the dialog has not been closed. The single message shows that
        // leaving the field and pressing OK do not both report the same 99.
        EXPECT_EQ(host.result(), 0);
        EXPECT_EQ(Shown().size(), 1u);
        return k52::ui::kIdCancel;
    });
    EXPECT_EQ(GetOutputParamValue("O4R", *ParamsOf(*meter)), 0);
}

// The counter's direction and cycle are two radio groups on one page: Tab
// stops once on each, on its checked button, and an arrow key moves one
// group's choice without touching the other's.
TEST_F(BlockDialogsTest, TheCountersRadioGroupsTakeOneTabStopEachAndTheArrowsMoveTheirChoice)
{
    auto counter = MakeBlock(5, TestModel("COMPTEUR")
                                    .Input("I1L_COMPTAGE", kKindBit)
                                    .Output("O1L_SORTIE", kKindBit)
                                    .Ps("O2R_PS1")
                                    .Param("P1", kKindWord, 1)
                                    .Param("P2")
                                    .Param("P3", kKindWord, 1)
                                    .Param("P4_RECUP_COUPURE_SECT"));
    // Kept to compare at the end: the arrow key's choice has to reach the block, whichever
    // direction it started with.
    const int directionBefore = counter->GetParamValue(1);
    RunDialog<CIhmParamFbdCounter>(*counter, [&](CIhmDlgParam& host, CIhmParamFbdCounter& page) {
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        // Each group's checked button and the other one.
        const auto buttons = [&page](int first, int second) {
            // Puts the checked button first, so the test does not depend on which choice the model
            // opens with.
            auto* a = page.Item<QRadioButton>(first);
            auto* b = page.Item<QRadioButton>(second);
            return a->isChecked() ? std::pair{a, b} : std::pair{b, a};
        };
        const auto [direction, otherDirection] =
            buttons(CIhmParamFbdCounter::kDirectionUp, CIhmParamFbdCounter::kDirectionDown);
        const auto [cycle, otherCycle] = buttons(CIhmParamFbdCounter::kCycleSingle, CIhmParamFbdCounter::kCycleRepeat);
        EXPECT_TRUE(direction->isChecked() && cycle->isChecked());

        direction->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> walk;
        // Ends when the focus is back on the starting button. The start is not recorded, so its
        // single entry proves a full round, and the limit of 40 presses ends the loop if the focus
        // never returns.
        for (int press = 0; press < 40 && (walk.empty() || walk.back() != direction); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walk.push_back(QApplication::focusWidget());
        }
        const auto reached = [&walk](QWidget* widget) { return std::ranges::count(walk, widget); };
        EXPECT_EQ(reached(direction), 1) << "the walk came back round";
        EXPECT_EQ(reached(otherDirection), 0);
        EXPECT_EQ(reached(cycle), 1);
        EXPECT_EQ(reached(otherCycle), 0);

        // The arrow must point from the checked button to the other one: down from the first of
        // the two, up from the second.
        const bool upChecked = direction == page.Item<QRadioButton>(CIhmParamFbdCounter::kDirectionUp);
        QTest::keyClick(direction, upChecked ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), otherDirection);
        EXPECT_TRUE(otherDirection->isChecked());
        EXPECT_FALSE(direction->isChecked());
        EXPECT_TRUE(cycle->isChecked()) << "the other group keeps its choice";
        return k52::ui::kIdOk;
    });
    EXPECT_NE(counter->GetParamValue(1), directionBefore);
}

TEST_F(BlockDialogsTest, ACounterBlockKeepsItsDialogOpenOnAPresetOutOfRange)
{
    auto counter = MakeBlock(5, TestModel("COMPTEUR")
                                    .Input("I1L_COMPTAGE", kKindBit)
                                    .Output("O1L_SORTIE", kKindBit)
                                    .Ps("O2R_PS1")
                                    .Param("P1", kKindWord, 1)
                                    .Param("P2")
                                    .Param("P3", kKindWord, 1)
                                    .Param("P4_RECUP_COUPURE_SECT"));
    RunDialog<CIhmParamFbdCounter>(*counter, [&](CIhmDlgParam& host, CIhmParamFbdCounter& page) {
        Type(page, CIhmParamFbdCounter::kPresetEdit, "33000");
        // The OK command is sent directly to the host while the lambda still runs. The page
        // refuses 33000, the dialog stays open, and the corrected 250 can be typed into the same
        // field.
        host.OnCommand(k52::ui::kIdOk);
        EXPECT_FALSE(Shown().empty()) << "the range message";
        Type(page, CIhmParamFbdCounter::kPresetEdit, "250");
        page.Item<QRadioButton>(CIhmParamFbdCounter::kDirectionDown)->click();
        return k52::ui::kIdOk;
    });
    auto params = ParamsOf(*counter);
    EXPECT_EQ(GetOutputParamValue("O2R", *params), 250);
    // The down direction is stored as 1.
    EXPECT_EQ(counter->GetParamValue(1), 1);
}

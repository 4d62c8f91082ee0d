// The grid of the tables and editors: selection, colours by fill style,
// texts by cell and index, highlight, mouse cell, click notification,
// layout helpers, the 0/1 edit grid, and the pages' editable grid.
#include "controls/IhmCtrlEditGrid.h"
#include "controls/IhmCtrlFlexGrid.h"
#include "controls/IhmCtrlGrid.h"

#include <gtest/gtest.h>

#include <vector>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "ControlsTestSupport.h"
#include "RecordingParent.h"
#include "ScreenMessageBoxes.h"
#include "controls/InterfaceColours.h"
#include "platform/ui/Dialog.h"

namespace grid_test {

// The click notification carries this id, and FitHeightToRows receives it with the dialog.
constexpr int kGridId = 1157;

// Counts the writes of the highlight mode. This works because SetHighLightIfChanged reaches
// SetHighLight through the virtual call, so a write it skips leaves the counter alone.
class CountingGrid : public CIhmCtrlFlexGrid {
public:
    using CIhmCtrlFlexGrid::CIhmCtrlFlexGrid;
    void SetHighLight(int highLight) override
    {
        ++writes;
        CIhmCtrlFlexGrid::SetHighLight(highLight);
    }
    int writes = 0;
};

// Gives each test a fresh grid of 4 rows and 5 columns in a dialog already on screen, since cell
// rectangles and mouse positions need a grid that has been laid out.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog is the grid's Qt parent and deletes it, so the fixture keeps only a plain
        // pointer.
        grid = new CountingGrid(&dialog);
        dialog.SetControl(kGridId, grid);
        grid->SetRows(4);
        grid->SetCols(5);
        for (int c = 0; c < 5; ++c)
            grid->setColumnWidth(c, 40);
        // The five columns of 40 pixels take 200 of the 260, so the cells the tests click are in
        // view without scrolling.
        grid->setGeometry(0, 0, 260, 150);
        dialog.resize(300, 200);
        dialog.show();
    }
    // Declared before the dialog because members are built in this order, and no widget may exist
    // before the application object.
    QApplication& app = ControlsTestApp();
    k52::ui::Dialog dialog{0};
    CountingGrid* grid = nullptr;
};

// Takes the row before the column, the reverse of CellPoint in EditorTestSupport.h. The point is
// in viewport coordinates, so mouse events at it must go to the viewport.
QPoint CellCentre(const CIhmCtrlFlexGrid& grid, int row, int col)
{
    return grid.visualItemRect(grid.item(row, col)).center();
}

}  // namespace
using namespace grid_test;

TEST_F(GridTest, SelectionAndFillStyle)
{
    // The current cell has to be set before the far end of the selection, because SetRow and
    // SetCol collapse the selection to one cell. The block is then rows 1 to 2 by columns 1 to 3.
    grid->SetRow(1);
    grid->SetCol(1);
    grid->SetRowSel(2);
    grid->SetColSel(3);
    EXPECT_TRUE(grid->IsSelected(2, 3));
    EXPECT_TRUE(grid->IsSelected(1, 2));
    EXPECT_FALSE(grid->IsSelected(3, 1));
    EXPECT_FALSE(grid->IsSelected(1, 4));

    // With fill style 1 a text or colour is written to every selected cell; with 0, further down,
    // it goes to the current cell alone.
    grid->SetFillStyle(1);
    // Colours are numbers with red in the lowest byte and blue in the third, unlike the usual
    // RRGGBB order.
    grid->SetCellBackColor(0x0000FF);  // red
    grid->SetText(QStringLiteral("x"));
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) {
            EXPECT_EQ(grid->item(r, c)->background().color(), QColor(255, 0, 0)) << r << c;
            EXPECT_EQ(grid->GetTextMatrix(r, c), QStringLiteral("x"));
        }
    EXPECT_EQ(grid->item(3, 1)->background().color(), InterfaceColours().window);

    grid->SetFillStyle(0);
    grid->SetCellBackColor(0xFF0000);  // blue, current cell only
    EXPECT_EQ(grid->GetCellBackColor(), 0xFF0000u);
    EXPECT_EQ(grid->item(1, 2)->background().color(), QColor(255, 0, 0));

    // Setting the row alone also brings the selected column back, from 3 to the current column 1.
    grid->SetRow(2);
    EXPECT_EQ(grid->GetRowSel(), 2);
    EXPECT_EQ(grid->GetColSel(), 1) << "setting the current cell collapses the selection";
}

TEST_F(GridTest, TextsByCellIndexAndFormat)
{
    grid->SetTextMatrix(2, 3, QStringLiteral("a"));
    // The index counts cells row by row: row * columns + column, here 2 * 5 + 3 = 13.
    EXPECT_EQ(grid->GetTextArray(2 * 5 + 3), QStringLiteral("a"));
    grid->SetTextArray(3 * 5 + 4, QStringLiteral("b"));
    EXPECT_EQ(grid->GetTextMatrix(3, 4), QStringLiteral("b"));
    // Writes outside the table are ignored and do not enlarge it. The index 20 is the first one
    // past the end of 4 * 5 cells.
    grid->SetTextMatrix(9, 9, QStringLiteral("outside"));
    grid->SetTextArray(-1, QStringLiteral("outside"));
    grid->SetTextArray(20, QStringLiteral("outside"));
    EXPECT_EQ(grid->GetRows(), 4);
    EXPECT_EQ(grid->GetTextMatrix(9, 9), QString());

    // The part before the line break gives the headings of row 0, the part after it those of
    // column 0, both split at the bars. Each part starts with a bar, so its first heading is empty
    // and "Nom" falls in column 1. A leading ">" aligns the whole column to the right and is not
    // shown.
    grid->SetFormatString(QStringLiteral("|Nom|>V.I.R\n|Extension XT1|Extension XT2"));
    EXPECT_EQ(grid->GetTextMatrix(0, 1), QStringLiteral("Nom"));
    EXPECT_EQ(grid->GetTextMatrix(0, 2), QStringLiteral("V.I.R"));
    EXPECT_EQ(grid->GetTextMatrix(1, 0), QStringLiteral("Extension XT1"));
    EXPECT_EQ(grid->GetTextMatrix(2, 0), QStringLiteral("Extension XT2"));
    EXPECT_TRUE(grid->item(1, 2)->textAlignment() & Qt::AlignRight);
}

TEST_F(GridTest, HighLightMouseCellAndClick)
{
    grid->SetHighLightIfChanged(2);
    // The second call asks for the mode already set and must not write it again.
    grid->SetHighLightIfChanged(2);
    EXPECT_EQ(grid->writes, 1);
    EXPECT_EQ(grid->GetHighLight(), 2);

    const QPoint point = CellCentre(*grid, 2, 3);
    QTest::mouseMove(grid->viewport(), point);
    SendMouse(grid->viewport(), QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(grid->GetMouseRow(), 2);
    EXPECT_EQ(grid->GetMouseCol(), 3);

    // The spy has to exist before the click. Its first index picks the notification, the second an
    // argument: code, control id, point.
    QSignalSpy notified(grid, &CIhmCtrlFlexGrid::Notified);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, point);
    ASSERT_EQ(notified.count(), 1);
    EXPECT_EQ(notified[0][0].toInt(), CIhmCtrlFlexGrid::kNotifyClick);
    EXPECT_EQ(notified[0][1].toInt(), kGridId);
    // The click is made in viewport coordinates but reported in those of the grid, which differ by
    // the frame and any headers.
    EXPECT_EQ(notified[0][2].toPoint(), grid->viewport()->mapTo(grid, point));
    EXPECT_EQ(grid->GetRow(), 2);
    EXPECT_EQ(grid->GetCol(), 3);
}

// The selection shows in its colours on the cells of the table, never on
// its headings: a dialog that leaves the current cell at (0, 0) shows no
// dark corner.
TEST_F(GridTest, TheHighlightLeavesTheHeadingsAlone)
{
    // The highlight is switched on first, so that a false answer below comes from the cell's place
    // and not from the mode.
    grid->SetHighLight(1);
    grid->SetRow(0);
    grid->SetCol(0);
    // The selection runs from (0, 0) to (2, 2) and so takes in the heading row and column, which
    // must still be left out.
    grid->SetRowSel(2);
    grid->SetColSel(2);
    EXPECT_FALSE(grid->IsHighlighted(0, 0));
    EXPECT_FALSE(grid->IsHighlighted(0, 2));
    EXPECT_FALSE(grid->IsHighlighted(2, 0));
    EXPECT_TRUE(grid->IsHighlighted(1, 1));
    EXPECT_TRUE(grid->IsHighlighted(2, 2));
    EXPECT_FALSE(grid->IsHighlighted(3, 3)) << "outside the selection";
    grid->SetHighLight(0);
    EXPECT_FALSE(grid->IsHighlighted(1, 1)) << "the highlight hidden";
}

TEST_F(GridTest, ArrowsMoveTheCurrentCellAndShiftTheSelectionEnd)
{
    grid->SetRow(1);
    grid->SetCol(1);
    // From (1, 1), right leads to (1, 2) and down to (2, 2). Shift then moves only the end of the
    // selection, to column 3, and leaves the current cell where it is.
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->GetRow(), 2);
    EXPECT_EQ(grid->GetCol(), 2);
    QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetColSel(), 3);
    EXPECT_EQ(grid->GetCol(), 2);
    // The first press goes from row 2 to row 1 and the next two change nothing. An arrow without
    // shift also collapses the selection, so its column end returns from 3 to 2.
    QTest::keyClick(grid, Qt::Key_Up);
    QTest::keyClick(grid, Qt::Key_Up);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(grid->GetRow(), 1) << "the fixed row is never reached by the arrows";
    EXPECT_EQ(grid->GetColSel(), 2);
}

TEST_F(GridTest, LayoutHelpers)
{
    // SetColWidth and GetColWidth count in twips, 1440 to the inch, while columnWidth counts in
    // pixels. A width of 1440 is therefore as many pixels as the screen has per inch.
    const int dpi = grid->logicalDpiX();
    grid->SetColWidth(0, 1440);
    EXPECT_EQ(grid->columnWidth(0), dpi);
    grid->SpreadColumns();
    // The viewport's width in twips, less the fixed first column, is shared equally by the four
    // others.
    const int expected = (grid->viewport()->width() * 1440 / dpi - grid->GetColWidth(0)) / 4;
    // Widths are rounded to whole pixels, and a pixel is 1440 / dpi twips (15 at 96 dpi), so a
    // column may be about one pixel off.
    for (int c = 1; c < 5; ++c)
        EXPECT_NEAR(grid->GetColWidth(c), expected, 1440 / dpi + 1) << c;

    grid->SetCols(1);
    grid->setColumnWidth(0, 33);
    grid->SpreadColumns();
    EXPECT_EQ(grid->columnWidth(0), 33) << "one column: nothing to spread, no division by zero";

    grid->SetRows(0);
    // Without rows only the 6 pixels added to the rows' total height are left.
    grid->FitHeightToRows(dialog, kGridId);
    EXPECT_EQ(grid->height(), 6);
    grid->SetRows(2);
    grid->FitHeightToRows(dialog, kGridId);
    // Two rows of equal height are summed in twips, turned into pixels, and the same 6 added. The
    // width must stay untouched.
    EXPECT_EQ(grid->height(), static_cast<int>(std::int64_t{dpi} * (grid->GetRowHeight(0) * 2) / 1440) + 6);
    EXPECT_EQ(grid->width(), 260);
}

// A click toggles a cell only when it is in the last column, has the window background and editing
// is allowed; each of the last three cases breaks one of these conditions. The toggle turns "0"
// into "1" and the other texts tried, "1" and "x", into "0".
TEST(EditGrid, ClickTogglesEditableLastColumnCells)
{
    ControlsTestApp();
    const std::uint32_t grey = 0xC0C0C0;
    struct Case {
        const char* before;
        int col;
        bool editable;  // window background
        bool allowed;
        const char* after;
    } cases[] = {
        {"0", 2, true, true, "1"},  {"1", 2, true, true, "0"},  {"x", 2, true, true, "0"},
        {"0", 2, false, true, "0"}, {"0", 1, true, true, "0"},  {"0", 2, true, false, "0"},
    };
    for (const Case& c : cases) {
        // A new dialog and grid for each case keep a colour or text from passing to the next one.
        k52::ui::Dialog dialog(0);
        auto* grid = new CIhmCtrlEditGrid(&dialog);
        EXPECT_EQ(grid->GetRow(), 0);
        grid->SetRows(3);
        grid->SetCols(3);
        grid->setGeometry(0, 0, 300, 120);
        dialog.resize(320, 140);
        dialog.show();
        grid->SetEditingAllowed(c.allowed);
        grid->SetTextMatrix(1, c.col, QString::fromLatin1(c.before));
        // The back colour is set through the current cell, so the tested cell has to be made
        // current first.
        if (!c.editable) {
            grid->SetRow(1);
            grid->SetCol(c.col);
            grid->SetCellBackColor(grey);
        }
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(*grid, 1, c.col));
        EXPECT_EQ(grid->GetTextMatrix(1, c.col), QString::fromLatin1(c.after))
            << c.before << " col " << c.col << " editable " << c.editable << " allowed " << c.allowed;
    }
}

TEST(EditGrid, HeaderCellsAreNeverEditableAndKeysStay)
{
    ControlsTestApp();
    k52::ui::Dialog dialog(0);
    auto* grid = new CIhmCtrlEditGrid(&dialog);
    grid->SetCols(2);
    grid->setGeometry(0, 0, 200, 80);
    dialog.show();
    grid->SetEditingAllowed(true);
    // Column 1 is the last of the two and editing is allowed, so being in row 0 is what keeps this
    // cell from toggling.
    grid->SetTextMatrix(0, 1, QStringLiteral("0"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(*grid, 0, 1));
    EXPECT_EQ(grid->GetTextMatrix(0, 1), QStringLiteral("0"));

    // Sent by hand rather than through QTest, so that the event can be asked afterwards whether
    // the grid accepted it. An accepted key is not passed on to the parent.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &tab);
    EXPECT_TRUE(tab.isAccepted());

    // Escape is the window's: it cancels the dialog from the grid too.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), k52::ui::kIdCancel);
}

// A page that says something as a cell's edit ends (a refusal): the message
// on the screen takes the keyboard from the cell's editor, which the grid
// then closes once, after the message, and the grid goes on.
TEST(PageGrid, AMessageToldAsAnEditEndsLeavesTheGridWhole)
{
    ControlsTestApp();
    ScreenMessageBoxes boxes;
    k52::ui::Dialog dialog(0);
    auto* grid = new CIhmCtrlGrid(&dialog);
    grid->setColumnCount(2);
    grid->setRowCount(2);
    grid->setGeometry(0, 0, 260, 120);
    dialog.resize(300, 140);
    dialog.show();
    // The cell's editor is found below through the focus widget, which is only set while the
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    std::vector<QString> ended;
    QObject::connect(grid, &CIhmCtrlGrid::endEdit, &dialog, [&](int row, int column) {
        // The text is read from the cell inside the handler, so the check of the list also proves
        // that the typed text is already stored when endEdit is emitted.
        ended.push_back(grid->CellText(row, column));
        k52::platform::AppMessageBox(QStringLiteral("Tapez un nombre entier."), k52::platform::kMbOk);
    });
    const QModelIndex cell = grid->model()->index(1, 1);
    // The second round shows that the grid still opens an editor after the first message. The cell
    // then holds "x", and "y" replaces it because opening the editor selects the old text.
    for (const QString& typed : {QStringLiteral("x"), QStringLiteral("y")}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no editor in the cell";
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog)) << "the keyboard is back in the window";
        EXPECT_EQ(grid->indexWidget(cell), nullptr) << "the editor stayed open";
    }
    // An edit ended twice, once by Return and again when the message takes the focus, would put
    // its text on this list twice.
    EXPECT_EQ(ended, (std::vector<QString>{QStringLiteral("x"), QStringLiteral("y")})) << "one end per edit";
    EXPECT_EQ(boxes.Shown(), QStringList(2, QStringLiteral("Tapez un nombre entier.")));
}

// The display text editor: the editing limit closing the end of the
// display to typing, selections, clicks and moves; the marks of the
// variables; moving and dropping blocks; writing the grid only inside the
// zone and the grid.
#include "controls/IhmCtrlEditDisplay.h"

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "FlushedFrame.h"
#include "controls/ColorRef.h"

namespace {

// The recorder's entries carry this id, which shows that a notification came from this editor.
constexpr int kEditorId = 1210;

// In values the mark comes first, then whether the variable may be marked, and the key last. Tests
// that put several variables into one zone give each a different key.
CIhmTextZoneVar Variable(int col, int row, const QString& text, int mark, int markable, int key)
{
    CIhmTextZoneVar variable;
    variable.column = col;
    variable.row = row;
    variable.text = text;
    variable.values = {mark, markable, 0, 0, key};
    return variable;
}

class EditDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog is the Qt parent and deletes the editor, so the fixture keeps a plain
        // pointer.
        editor = new CIhmCtrlEditDisplay(4, &dialog);
        dialog.SetControl(kEditorId, editor);
        dialog.resize(520, 260);
        // 18 columns of 22 pixels and 4 pixels over, 400 in all.
        editor->setGeometry(0, 0, 18 * 22 + 4, 200);
        recorder = std::make_unique<EditorRecorder>(*editor);
        Focus(dialog, *editor);
    }
    // The zone's characters of one row.
    QString Row(int row) const { return editor->GetZone().GetText({0, row, 18, row + 1}); }
    // Reads what the grid shows, while Row() reads the zone behind it. The two are separate
    // copies, and comparing them shows whether an edit reached both.
    QString GridRow(int row) const
    {
        QString text;
        for (int c = 0; c < editor->GetCols(); ++c)
            text += editor->GetTextMatrix(row, c);
        return text;
    }
    // Text set in the zone does not appear in the grid until RefreshGrid() copies it there. A text
    // shorter than the 72 cells leaves the rest blank.
    void Fill(const QString& text)
    {
        editor->GetZone().SetRectAndText({0, 0, 18, 4}, text);
        editor->RefreshGrid();
    }

    // Declared first because members are built in this order and Qt needs its application object
    // before the first widget, the dialog below.
    QApplication& app = ControlsTestApp();
    k52::ui::Dialog dialog{0};
    CIhmCtrlEditDisplay* editor = nullptr;
    // Declared after the dialog, so it is destroyed while the editor it listens to still exists.
    std::unique_ptr<EditorRecorder> recorder;
};

}  // namespace

TEST_F(EditDisplayTest, SetUpGivesEighteenColumnsInTheDialogsRowsWithTheMemberColours)
{
    EXPECT_EQ(editor->GetCols(), 18);
    EXPECT_EQ(editor->GetRows(), 4);
    // Right and bottom are exclusive: columns 0 to 17 and rows 0 to 3.
    EXPECT_EQ(editor->GetZone().GetRect(), Cells(0, 0, 18, 4));
    EXPECT_EQ(editor->GetHighLight(), 2);
    // A colour reference keeps red in the lowest byte, so 0xCCCAC8 is red 200, green 202, blue
    // 204, and 128 is a dark red.
    EXPECT_EQ(QColorToColorRef(editor->item(3, 17)->background().color()), 0xCCCAC8u);
    EXPECT_EQ(QColorToColorRef(editor->item(3, 17)->foreground().color()), 128u);
    // An empty cell holds a space, not an empty string. GridRow() relies on this to give one
    // character per column.
    EXPECT_EQ(editor->GetTextMatrix(2, 5), QStringLiteral(" "));
    const CIhmCtrlEditDisplay six(6, &dialog);
    EXPECT_EQ(six.GetRows(), 6);
}

// The editor takes the keys a person types into the display, not Escape:
// that one cancels the window, as it does from any other control.
TEST_F(EditDisplayTest, EscapeInTheEditorCancelsItsWindow)
{
    // The text is there to show at the end that Escape neither erased nor changed anything.
    Fill(QStringLiteral("ABC"));
    dialog.show();
    Focus(dialog, *editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible()) << "the window stayed open";
    EXPECT_EQ(dialog.result(), k52::ui::kIdCancel);
    EXPECT_EQ(Row(0).left(3), QStringLiteral("ABC"));
}

TEST_F(EditDisplayTest, TypingStopsBeforeTheEditingLimit)
{
    // The limit counts in reading order: cell 10 of row 3 is number 3 * 18 + 10 = 64, and it and
    // the cells after it are closed. The last open cell is (9, 3).
    editor->SetEditLimit(10, 3);
    struct Case {
        int col, row;
        int nextCol, nextRow;
    };
    // At (9, 3) the character is written but the cursor stays, since the next cell is closed. From
    // (8, 3) it moves one on, from the row end (17, 2) it wraps to (0, 3), and (4, 0) is the
    // ordinary step.
    for (const Case& c : {Case{9, 3, 9, 3}, Case{8, 3, 9, 3}, Case{17, 2, 0, 3}, Case{4, 0, 5, 0}}) {
        editor->SetSelection(c.col, c.row, c.col, c.row);
        QTest::keyClick(editor, 'Q');
        // The zone's text runs row by row, so (17, 2) is character 17 + 2 * 18 = 53.
        EXPECT_EQ(editor->GetZone().GetZoneText().at(c.col + c.row * 18), u'Q') << c.col << c.row;
        EXPECT_EQ(editor->GetTextMatrix(c.row, c.col), QStringLiteral("Q"));
        EXPECT_EQ(editor->GetCol(), c.nextCol) << c.col << c.row;
        EXPECT_EQ(editor->GetRow(), c.nextRow) << c.col << c.row;
    }
    const auto notes = recorder->Take();
    int characters = 0;
    for (const auto& [code, id, character] : notes) {
        EXPECT_EQ(id, kEditorId);
        if (code == CIhmCtrlCharGrid::kNotifyChar) {
            EXPECT_EQ(character, u'Q');
            ++characters;
        }
    }
    // One for each key, the one typed on the last open cell included, although the cursor did not
    // move there.
    EXPECT_EQ(characters, 4);
}

TEST_F(EditDisplayTest, SelectionsAndClicksStayOutOfTheClosedCells)
{
    editor->SetEditLimit(10, 3);
    editor->SetSelection(9, 3, 9, 3);
    // The grid's own Shift+Right would end the selection on the limit cell.
    QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(editor->GetSelRect(), Cells(9, 3, 10, 4));

    // Two cells away from the click, so that a selection wrongly moved or shrunk by it would show.
    editor->SetSelection(1, 1, 2, 1);
    // Drops the notifications of the selecting, so the counts below belong to the clicks.
    recorder->Take();
    PressCell(*editor, 12, 3);
    ReleaseAt(*editor, CellPoint(*editor, 12, 3));
    EXPECT_EQ(editor->GetSelRect(), Cells(1, 1, 3, 2));
    // A click on a closed cell is swallowed whole: the selection stays and the parent hears
    // nothing.
    EXPECT_EQ(recorder->Count(CIhmCtrlFlexGrid::kNotifyClick), 0);

    // An open cell is selected as usual and the click told.
    PressCell(*editor, 4, 2);
    ReleaseAt(*editor, CellPoint(*editor, 4, 2));
    EXPECT_EQ(editor->GetSelRect(), Cells(4, 2, 5, 3));
    // Still counted from the Take() above, so the refused click added nothing and this one added
    // one.
    EXPECT_EQ(recorder->Count(CIhmCtrlFlexGrid::kNotifyClick), 1);
}

TEST_F(EditDisplayTest, ClosedCellsAreDrawnNearBlack)
{
    // The window is painted once without a limit, so the dark cells found later must come from
    // painting again after the limit was set.
    ASSERT_FALSE(ShownFrame(*editor->viewport()).isNull()) << "on the screen before the limit";
    editor->SetEditLimit(10, 2);
    editor->PaintZoneCells(editor->GetZone());
    // Hides the selection, whose colours would otherwise cover a cell being sampled.
    editor->SetHighLight(0);
    const QImage image = ShownFrame(*editor->viewport());
    struct Case {
        int col, row;
        QColor colour;
    };
    const QColor closed(1, 1, 1);
    const QColor open(200, 202, 204);
    // With the limit at (10, 2) the cells on both sides of the border are sampled, then row 3 from
    // its first column: closed means everything after the limit, not the columns right of it.
    for (const Case& c : {Case{9, 2, open}, Case{10, 2, closed}, Case{17, 2, closed}, Case{0, 3, closed},
                          Case{0, 1, open}, Case{17, 1, open}})
        EXPECT_EQ(PixelOf(image, CellPoint(*editor, c.col, c.row).x() - 6, CellPoint(*editor, c.col, c.row).y()),
                  c.colour)
            << c.col << c.row;
}

TEST_F(EditDisplayTest, AMovedBlockStopsBeforeTheLimitAndThePointerSaysWhetherItFits)
{
    editor->SetEditLimit(10, 3);
    struct Case {
        int toCol;
        int landsAt;
    };
    // The block is two cells wide. At column 8 it fills 8 and 9, the last open ones. At column 9
    // it would reach the closed column 10, so it stays at 5.
    for (const Case& c : {Case{8, 8}, Case{9, 5}}) {
        // 54 spaces fill rows 0 to 2, and five more put "AB" on columns 5 and 6 of row 3.
        Fill(QString(54, u' ') + QStringLiteral("     AB"));
        editor->SetSelection(5, 3, 6, 3);
        PressCell(*editor, 5, 3);
        // A press inside the selection picks the block up instead of starting a new selection.
        ASSERT_TRUE(editor->IsDragging());
        DragToPoint(*editor, CellPoint(*editor, c.toCol, 3));
        // The arrow shows in both cases, since the pointer is over the grid even when the block
        // cannot follow it.
        EXPECT_EQ(editor->viewport()->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(editor->GetHighLight(), 1);
        // The preview is in the text already.
        EXPECT_EQ(Row(3).indexOf(QStringLiteral("AB")), c.landsAt) << c.toCol;
        // Forgets what the drag itself notified, so the single kNotifyChar below comes from the
        // release. It comes even when the block ends where it began.
        recorder->Take();
        ReleaseAt(*editor, CellPoint(*editor, c.toCol, 3));
        EXPECT_FALSE(editor->IsDragging());
        EXPECT_EQ(Row(3).indexOf(QStringLiteral("AB")), c.landsAt) << c.toCol;
        EXPECT_EQ(GridRow(3).indexOf(QStringLiteral("AB")), c.landsAt) << c.toCol;
        // The highlight goes back from 1, its value during the drag, to its resting value.
        EXPECT_EQ(editor->GetHighLight(), 2);
        EXPECT_EQ(recorder->Count(CIhmCtrlCharGrid::kNotifyChar), 1);
    }
}

TEST_F(EditDisplayTest, ABlockReleasedOutsideIsGoneAndAVariableDroppedFromThePageLands)
{
    Fill(QStringLiteral("HELLO"));
    // Takes "HE", which leaves two blanks before "LLO" once the block is lifted out.
    editor->SetSelection(0, 0, 1, 0);
    PressCell(*editor, 0, 0);
    DragToPoint(*editor, Outside(*editor));
    EXPECT_EQ(editor->viewport()->cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(editor->GetHighLight(), 0);
    // The preview already shows the text without the block while the button is still down; the
    // release outside makes that final.
    EXPECT_EQ(GridRow(0).left(5), QStringLiteral("  LLO"));
    ReleaseAt(*editor, Outside(*editor));
    EXPECT_EQ(Row(0).left(5), QStringLiteral("  LLO"));

    CIhmTextZone dropped;
    // Eight cells wide, the length of "HH:MM:SS", so the variable fills its block exactly.
    dropped.SetRectAndText({0, 0, 8, 1}, QString(8, u' '));
    dropped.AddVar(Variable(0, 0, QStringLiteral("HH:MM:SS"), 0, 1, 129));
    // The block is held at its cell (4, 0). Released over (9, 2), its left edge lands on 9 - 4 = 5
    // and its row on 2.
    editor->BeginDrag(dropped, 4, 0);
    DragToPoint(*editor, CellPoint(*editor, 9, 2));
    ReleaseAt(*editor, CellPoint(*editor, 9, 2));
    ASSERT_EQ(editor->GetZone().GetVarCount(), 1);
    EXPECT_EQ(editor->GetZone().GetVar(0)->column, 5);
    EXPECT_EQ(editor->GetZone().GetVar(0)->row, 2);
    EXPECT_EQ(GridRow(2).mid(5, 8), QStringLiteral("HH:MM:SS"));
    // Column 7 lies inside the variable's columns 5 to 12, and the variable is unmarked.
    EXPECT_EQ(QColorToColorRef(editor->item(2, 7)->foreground().color()), CIhmCtrlEditDisplay::kUnmarkedColour);
}

TEST_F(EditDisplayTest, SelectionEditMarkOfTheSelectedVariables)
{
    struct Case {
        const char* name;
        std::vector<CIhmTextZoneVar> vars;
        // 1 when the markable variables selected are all marked, 0 when none of them is, and 2
        // when they differ or there is none to judge by.
        int expected;
    };
    const std::vector<Case> cases = {
        {"one of two marked", {Variable(0, 0, "AAA", 1, 1, 0), Variable(5, 0, "BBB", 0, 1, 1)}, 2},
        {"unmarkable one ignored", {Variable(0, 0, "AAA", 1, 1, 0), Variable(5, 0, "BBB", 0, 0, 1)}, 1},
        {"none markable", {Variable(0, 0, "AAA", 1, 0, 0)}, 2},
        {"no variable", {}, 2},
        {"all marked", {Variable(0, 0, "AAA", 1, 1, 0), Variable(5, 0, "BBB", 1, 1, 1)}, 1},
        {"all unmarked", {Variable(0, 0, "AAA", 0, 1, 0), Variable(5, 0, "BBB", 0, 1, 1)}, 0},
    };
    for (const Case& c : cases) {
        // Setting the text again also drops the variables of the case before. Without it they
        // would count in the next answer.
        editor->GetZone().SetRectAndText({0, 0, 18, 4}, QString());
        for (const CIhmTextZoneVar& variable : c.vars)
            editor->GetZone().AddVar(variable);
        // Columns 0 to 9 cover both variables whole, at 0 to 2 and 5 to 7.
        editor->SetSelection(0, 0, 9, 0);
        EXPECT_EQ(editor->GetSelectionEditMark(), c.expected) << c.name;
    }
}

TEST_F(EditDisplayTest, MarkingSetsOnlyMarkableVariablesAndColoursThem)
{
    editor->GetZone().SetRectAndText({0, 0, 18, 4}, QString());
    editor->GetZone().AddVar(Variable(0, 1, "AAA", 0, 1, 0));
    editor->GetZone().AddVar(Variable(5, 1, "BBB", 0, 0, 1));
    // Outside the selected row, to show that marking does not reach beyond the selection.
    editor->GetZone().AddVar(Variable(0, 3, "CCC", 0, 1, 2));
    editor->RefreshGrid();
    // Cuts both variables of row 1: it starts on the second letter of "AAA" and ends on the second
    // of "BBB". Marking widens it to whole variables, columns 0 to 7.
    editor->SetSelection(1, 1, 6, 1);
    recorder->Take();
    editor->MarkSelectionVars(1);
    EXPECT_EQ(editor->GetZone().GetVar(0)->values[0], 1);
    // Selected but not markable, so it keeps its mark of 0 and its unmarked colour.
    EXPECT_EQ(editor->GetZone().GetVar(1)->values[0], 0);
    EXPECT_EQ(editor->GetZone().GetVar(2)->values[0], 0);
    EXPECT_EQ(QColorToColorRef(editor->item(1, 2)->foreground().color()), CIhmCtrlEditDisplay::kMarkedColour);
    EXPECT_EQ(QColorToColorRef(editor->item(1, 6)->foreground().color()), CIhmCtrlEditDisplay::kUnmarkedColour);
    EXPECT_EQ(editor->GetSelRect(), Cells(0, 1, 8, 2));
    // "BBB" is left out of the judgement, so the one marked variable gives 1 and not the mixed
    // answer 2.
    EXPECT_EQ(editor->GetSelectionEditMark(), 1);
    EXPECT_EQ(recorder->Count(CIhmCtrlCharGrid::kNotifySelChange), 1);

    editor->MarkSelectionVars(0);
    EXPECT_EQ(editor->GetZone().GetVar(0)->values[0], 0);
    EXPECT_EQ(QColorToColorRef(editor->item(1, 2)->foreground().color()), CIhmCtrlEditDisplay::kUnmarkedColour);
}

TEST_F(EditDisplayTest, MoveZoneAndClearZone)
{
    editor->SetEditLimit(10, 3);
    CIhmTextZone zone;
    zone.SetRectAndText({0, 0, 4, 1}, QStringLiteral("WXYZ"));
    struct Case {
        int col, row;
        int landsCol, landsRow;
    };
    // The zone is four cells wide and goes to the selected cell. (2, 1) has room. From (16, 0) it
    // would end at 20, so it is pushed left to 14. At (8, 3) it would cover columns 8 to 11 and
    // cross the limit at 10, so it lands at (0, 0).
    for (const Case& c : {Case{2, 1, 2, 1}, Case{16, 0, 14, 0}, Case{8, 3, 0, 0}}) {
        editor->GetZone().SetRectAndText({0, 0, 18, 4}, QString());
        editor->SetSelection(c.col, c.row, c.col, c.row);
        editor->MoveZone(zone);
        EXPECT_EQ(editor->GetZone().GetText({c.landsCol, c.landsRow, c.landsCol + 4, c.landsRow + 1}),
                  QStringLiteral("WXYZ"))
            << c.col << c.row;
        EXPECT_EQ(GridRow(c.landsRow).mid(c.landsCol, 4), QStringLiteral("WXYZ"));
    }
    editor->ClearZone();
    EXPECT_EQ(editor->GetZone().GetText({0, 0, 18, 4}).trimmed(), QString());
    EXPECT_EQ(GridRow(0).trimmed(), QString());
    // Clearing also sends the selection back to the first cell.
    EXPECT_EQ(editor->GetSelRect(), Cells(0, 0, 1, 1));
}

TEST_F(EditDisplayTest, VariableTextsLongerThanTheirRoomStayInsideTheZoneAndTheGrid)
{
    editor->GetZone().SetRectAndText({0, 0, 18, 4}, QString());
    // Ten characters with room for 18 - 14 = 4. The rest is cut off and does not run on into row
    // 2, which is checked to be blank.
    editor->GetZone().AddVar(Variable(14, 1, "0123456789", 0, 1, 0));
    // In the last row an uncut text would run past the end of the grid.
    editor->GetZone().AddVar(Variable(16, 3, "XYZ", 0, 1, 1));
    editor->RefreshGrid();
    EXPECT_EQ(GridRow(1), QString(14, u' ') + QStringLiteral("0123"));
    EXPECT_EQ(GridRow(2), QString(18, u' '));
    EXPECT_EQ(GridRow(3), QString(16, u' ') + QStringLiteral("XY"));

    // A zone narrower than the grid: only its own cells.
    editor->GetZone().SetRectAndText({0, 0, 10, 2}, QString());
    // The zone ends at column 10, so two of the four letters fit although the grid would have room
    // for all of them.
    editor->GetZone().AddVar(Variable(8, 0, "ABCD", 0, 1, 0));
    editor->RefreshGrid();
    EXPECT_EQ(GridRow(0), QString(8, u' ') + QStringLiteral("AB") + QString(8, u' '));

    // With grid writing off nothing is written.
    editor->EnableGridWriting(false);
    editor->GetZone().SetRectAndText({0, 0, 18, 4}, QStringLiteral("NEW"));
    editor->RefreshGrid();
    // The zone has the new text, but the grid keeps the blanks of the refresh before.
    EXPECT_EQ(GridRow(0).left(3), QStringLiteral("   "));
}

TEST_F(EditDisplayTest, BackspaceAndDeleteTakeWholeVariables)
{
    Fill(QString());
    editor->GetZone().AddVar(Variable(2, 0, "HH:MM", 0, 1, 0));
    editor->RefreshGrid();
    // The variable covers columns 2 to 6, so the cursor is just behind it. Backspace meets its
    // last character, takes the whole variable and moves to its first column.
    editor->SetSelection(7, 0, 7, 0);
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(editor->GetZone().GetVarCount(), 0);
    EXPECT_EQ(GridRow(0).trimmed(), QString());
    EXPECT_EQ(editor->GetSelRect(), Cells(2, 0, 3, 1));

    editor->GetZone().AddVar(Variable(2, 1, "HH:MM", 0, 1, 0));
    // Covers two of the five characters. Cutting into a variable is enough for Delete to remove
    // all of it.
    editor->SetSelection(0, 1, 3, 1);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(editor->GetZone().GetVarCount(), 0);
}

// The message text editor: typing, Backspace and Delete, selections that
// never cut a variable, moving blocks and dropping variables with the
// mouse, the blinking selection, the notifications, and a typed message
// through the message block's stored form and back.
#include "controls/IhmCtrlEditMsg.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "EditorTestSupport.h"
#include "FlushedFrame.h"
#include "controls/ColorRef.h"
#include "fct/blocks/FctMessageFBD.h"

namespace edit_msg_test {

// The second editor of the stored form test takes the next number.
constexpr int kEditorId = 1211;

// A fixed order in place of one that may differ between machines. With 0 the date's placeholder
// reads "DD.MM.YY", which the Backspace test compares literally.
int DayMonthYear()
{
    return 0;
}

// Its placeholder is "HH:MM:SS", so it takes eight cells. The columns expected below follow from
// that width.
CIhmMessageVariable Time()
{
    return CIhmMessageVariable(CIhmMessageVariable::kTime, 0, u'.', 5);
}

// A body holding one variable at cell (0, 0), as the page drags it.
CIhmMessageCorps DraggedVariable(const CIhmMessageVariable& variable)
{
    CIhmMessageCorps body;
    // The body is just as wide as the placeholder, so the edges at which a drag stops are those of
    // the variable itself.
    body.SetRectAndText({0, 0, variable.GetPlaceholderLength(), 1}, QString());
    body.AddVariable(variable, 0);
    return body;
}

class EditMsgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set for the whole program, not for one editor, which is why TearDown() takes it back.
        SetMessageDateOrderSource(&DayMonthYear);
        editor = AddEditor(kEditorId, 0);
        // The editor works on the test's own body through this pointer. What a test changes in the
        // body directly has to be brought to the grid with RefreshGrid() or RefreshAll().
        editor->SetEditedBody(&body);
        body.SetRectAndText({0, 0, kMessageColumns, kMessageRows}, QString());
        recorder = std::make_unique<EditorRecorder>(*editor);
        dialog.resize(480, 520);
        Focus(dialog, *editor);
    }
    void TearDown() override { SetMessageDateOrderSource(nullptr); }

    CIhmCtrlEditMsg* AddEditor(int id, int top)
    {
        auto* added = new CIhmCtrlEditMsg(&dialog);
        dialog.SetControl(id, added);
        // 20 columns of 20 pixels and the 4 pixels that the column widths leave out.
        added->setGeometry(0, top, 20 * 20 + 4, 250);
        return added;
    }
    // Takes the grid as an argument so that two editors can be compared row by row.
    QString GridRow(const CIhmCtrlEditMsg& grid, int row) const
    {
        QString text;
        for (int c = 0; c < grid.GetCols(); ++c)
            text += grid.GetTextMatrix(row, c);
        return text;
    }
    // The body's text with the placeholders filled in, cut into rows of 20 characters: row 2
    // begins at character 40.
    QString BodyRow(int row) const
    {
        TextZoneRect all = body.GetRect();
        return body.GetTextWithVars(all).mid(row * kMessageColumns, kMessageColumns);
    }
    void Type(const QString& text)
    {
        // Each character is narrowed to a char, so the texts typed here must keep to plain Latin
        // letters.
        for (const QChar character : text)
            QTest::keyClick(editor, static_cast<char>(character.unicode()));
    }
    // The editor as its window last flushed it, once the loop has painted
    // the updates asked for.
    QImage Shown() const
    {
        QCoreApplication::processEvents();
        return FlushedFrame(*editor->viewport());
    }
    // Moves a block only if the starting cell lies inside the selection. Elsewhere the same
    // gesture selects cells.
    void Drag(int fromCol, int fromRow, int toCol, int toRow)
    {
        PressCell(*editor, fromCol, fromRow);
        DragToPoint(*editor, CellPoint(*editor, toCol, toRow));
        ReleaseAt(*editor, CellPoint(*editor, toCol, toRow));
    }

    // Comes before the dialog because no widget can be made without the application object.
    QApplication& app = ControlsTestApp();
    k52::ui::Dialog dialog{0};
    CIhmMessageCorps body;
    CIhmCtrlEditMsg* editor = nullptr;
    std::unique_ptr<EditorRecorder> recorder;
};

}  // namespace
using namespace edit_msg_test;

TEST_F(EditMsgTest, SetUpGivesTwentyColumnsOfEightRowsInTheMessageColours)
{
    EXPECT_EQ(editor->GetCols(), kMessageColumns);
    EXPECT_EQ(editor->GetRows(), kMessageRows);
    EXPECT_EQ(editor->GetFixedRows(), 0);
    EXPECT_EQ(editor->GetFixedCols(), 0);
    EXPECT_EQ(editor->GetHighLight(), 2);
    // The window's width less 4 pixels, shared by the 20 columns.
    const int twips = (editor->width() - 4) * CIhmCtrlFlexGrid::kTwipsPerInch / editor->logicalDpiX() / 20;
    // The tolerance is one pixel in twips plus one for rounding. At 96 dots per inch, 400 pixels
    // over 20 columns are 20 pixels or 300 twips, and the width may be off by 16.
    EXPECT_NEAR(editor->GetColWidth(19), twips, CIhmCtrlFlexGrid::kTwipsPerInch / editor->logicalDpiX() + 1);
    // The first and the last cell, so that a loop stopping short would be noticed.
    for (const auto& [row, col] : {std::pair{0, 0}, std::pair{7, 19}}) {
        const QTableWidgetItem* cell = editor->item(row, col);
        EXPECT_EQ(QColorToColorRef(cell->background().color()), 0xCCCAC8u);
        EXPECT_EQ(QColorToColorRef(cell->foreground().color()), 128u);
        EXPECT_EQ(cell->text(), QStringLiteral(" "));
        EXPECT_EQ(cell->textAlignment(), static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter));
    }
    // The selection white on navy once it is to be shown. Without the focus
    // the editor's blink leaves it hidden until then.
    editor->clearFocus();
    editor->SetHighLight(0);
    editor->SetSelection(2, 2, 2, 2);
    const QPoint centre = CellPoint(*editor, 2, 2);
    // Sampled six pixels left of the centre. Hidden, the selected cell has the ordinary grey
    // background.
    EXPECT_EQ(PixelOf(Shown(), centre.x() - 6, centre.y()), QColor(0xC8, 0xCA, 0xCC));
    editor->SetHighLight(1);
    EXPECT_EQ(PixelOf(Shown(), centre.x() - 6, centre.y()), QColor(0, 0, 128));
}

TEST_F(EditMsgTest, ATypedMessageGoesThroughTheStoredFormIntoASecondEditor)
{
    Type(QStringLiteral("HI"));
    // Held at its fifth cell and released over column 9, the variable begins at 9 - 4 = 5.
    editor->BeginDrag(DraggedVariable(Time()), 4, 0);
    DragToPoint(*editor, CellPoint(*editor, 9, 2));
    ReleaseAt(*editor, CellPoint(*editor, 9, 2));
    // The typed block moved with the mouse.
    editor->SetSelection(0, 0, 1, 0);
    // Picked up at its first cell, so "HI" begins exactly where the button is released, at (3, 1).
    Drag(0, 0, 3, 1);
    ASSERT_EQ(body.GetVarCount(), 1);
    EXPECT_EQ(BodyRow(0).trimmed(), QString());
    EXPECT_EQ(BodyRow(1).mid(3, 2), QStringLiteral("HI"));
    EXPECT_EQ(BodyRow(2).mid(5, 8), QStringLiteral("HH:MM:SS"));

    CFctMessageFBD block;
    // The body goes into the block and comes out into a fresh one, so what the second editor shows
    // can have come through the stored form alone.
    block.CorpsToBody(body);
    CIhmMessageCorps stored;
    block.BodyToCorps(stored);
    CIhmCtrlEditMsg* second = AddEditor(kEditorId + 1, 260);
    second->SetEditedBody(&stored);
    second->RefreshAll();
    for (int row = 0; row < kMessageRows; ++row)
        EXPECT_EQ(GridRow(*second, row), GridRow(*editor, row)) << row;
    ASSERT_EQ(stored.GetVarCount(), 1);
    EXPECT_EQ(stored.GetVarAt(0)->column, 5);
    EXPECT_EQ(stored.GetVarAt(0)->row, 2);
    // Equal placeholders would not prove that the same variable came back; the tag compares the
    // variable itself.
    EXPECT_EQ(stored.GetVarAt(0)->variable.GetTag(), body.GetVarAt(0)->variable.GetTag());
    EXPECT_EQ(QColorToColorRef(second->item(2, 6)->foreground().color()), CIhmCtrlEditMsg::kVariableColour);
}

TEST_F(EditMsgTest, TypingFillsTheSelectionAndMovesOn)
{
    // Dots make a cell blanked by typing different from one that was never touched.
    body.SetRectAndText(body.GetRect(), QString(kMessageCells, u'.'));
    editor->RefreshGrid();
    struct Case {
        const char* name;
        TextZoneRect selection;
        QString cells;
        int nextCol, nextRow;
    };
    // The first selected cell takes the letter, the others are blanked, and the cursor goes to the
    // cell after the letter: columns 2 to 4 become "Z  " and the cursor goes to 3. After column 19
    // it wraps to the next row, and in the last cell it stays.
    for (const Case& c : {Case{"three cells", {2, 1, 5, 2}, QStringLiteral("Z  "), 3, 1},
                          Case{"reversed", {5, 2, 2, 3}, QStringLiteral("Z  "), 3, 2},
                          Case{"end of a row", {19, 3, 20, 4}, QStringLiteral("Z"), 0, 4},
                          Case{"last cell", {19, 7, 20, 8}, QStringLiteral("Z"), 19, 7}}) {
        editor->SelectRect(c.selection);
        // Selecting notifies too, and the list compared below has to begin with the key.
        recorder->Take();
        Type(QStringLiteral("Z"));
        // The reversed case has its left edge at 5 and its right at 2, which would give a negative
        // width.
        const TextZoneRect cells = c.selection.Normalized();
        EXPECT_EQ(body.GetText(cells), c.cells) << c.name;
        EXPECT_EQ(GridRow(*editor, cells.top).mid(cells.left, cells.Width()), c.cells) << c.name;
        EXPECT_EQ(editor->GetCol(), c.nextCol) << c.name;
        EXPECT_EQ(editor->GetRow(), c.nextRow) << c.name;
        // Exactly these two, in this order: when the parent hears of the character, the selection
        // has already moved on.
        const std::vector<EditorRecorder::Entry> expected = {{CIhmCtrlCharGrid::kNotifySelChange, kEditorId, 0},
                                                             {CIhmCtrlCharGrid::kNotifyChar, kEditorId, u'Z'}};
        EXPECT_EQ(recorder->Take(), expected) << c.name;
    }
}

TEST_F(EditMsgTest, BackspaceAndDeleteRemoveWholeVariables)
{
    // A variable's key is the cell it begins in, so 3 is column 3 of row 0. The date covers
    // columns 3 to 10.
    body.AddVariable(CIhmMessageVariable(CIhmMessageVariable::kDate, 0, u'.', 5), 3);
    body.AddVariable(Time(), CIhmMessageCorps::CellKey(5, 3));
    editor->RefreshAll();
    EXPECT_EQ(GridRow(*editor, 0).mid(3, 8), QStringLiteral("DD.MM.YY"));

    // Just after the date.
    editor->SetSelection(11, 0, 11, 0);
    recorder->Take();
    QTest::keyClick(editor, Qt::Key_Backspace);
    // Looked up by its starting cell, the date is gone as a whole, though Backspace touched its
    // last character.
    EXPECT_EQ(body.GetVarByKey(3), nullptr);
    EXPECT_EQ(GridRow(*editor, 0).trimmed(), QString());
    EXPECT_EQ(editor->GetSelRect(), Cells(3, 0, 4, 1));
    // Backspace is reported as a typed character with its control code 0x08.
    EXPECT_EQ(recorder->Take().back(), (EditorRecorder::Entry{CIhmCtrlCharGrid::kNotifyChar, kEditorId, 0x08}));

    // A selection cutting the time.
    editor->SetSelection(2, 3, 6, 3);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(body.GetVarCount(), 0);
    EXPECT_EQ(GridRow(*editor, 3).trimmed(), QString());
    // The selection began left of the variable, so the cursor goes to its start, column 2, and not
    // to the variable's, column 5.
    EXPECT_EQ(editor->GetSelRect(), Cells(2, 3, 3, 4));

    // Backspace at the first cell stays there.
    editor->SetSelection(0, 0, 0, 0);
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(editor->GetSelRect(), Cells(0, 0, 1, 1));
}

TEST_F(EditMsgTest, ArrowsStepOverVariablesAndSelectionsTakeWholeOnes)
{
    // These cover columns 3 to 10 of row 2 and 0 to 7 of row 4. The second leaves no cell to its
    // left.
    body.AddVariable(Time(), CIhmMessageCorps::CellKey(3, 2));
    body.AddVariable(Time(), CIhmMessageCorps::CellKey(0, 4));
    editor->RefreshAll();
    struct Case {
        const char* name;
        int col, row, colEnd, rowEnd;
        Qt::Key key;
        TextZoneRect selection;
    };
    // Right goes to 11 and Left to 2, the cells beside the variable, not one character on. At
    // column 0 there is nowhere to go, so the variable stays selected. Down from (5, 1) lands
    // inside the variable and selects all of it.
    for (const Case& c : {Case{"right out of it", 3, 2, 10, 2, Qt::Key_Right, {11, 2, 12, 3}},
                          Case{"left out of it", 10, 2, 3, 2, Qt::Key_Left, {2, 2, 3, 3}},
                          Case{"not before column 0", 7, 4, 0, 4, Qt::Key_Left, {0, 4, 8, 5}},
                          Case{"down into it", 5, 1, 5, 1, Qt::Key_Down, {3, 2, 11, 3}}}) {
        editor->SetSelection(c.col, c.row, c.colEnd, c.rowEnd);
        recorder->Take();
        QTest::keyClick(editor, c.key);
        EXPECT_EQ(editor->GetSelRect().Normalized(), c.selection) << c.name;
        // One notification for each key, also where the selection had no room to move.
        EXPECT_EQ(recorder->Count(CIhmCtrlCharGrid::kNotifySelChange), 1) << c.name;
    }

    // A click inside a variable, a selection dragged into one.
    editor->SetSelection(0, 0, 0, 0);
    recorder->Take();
    PressCell(*editor, 6, 2);
    ReleaseAt(*editor, CellPoint(*editor, 6, 2));
    EXPECT_EQ(editor->GetSelRect(), Cells(3, 2, 11, 3));
    EXPECT_EQ(recorder->Count(CIhmCtrlFlexGrid::kNotifyClick), 1);
    EXPECT_EQ(editor->GetHighLight(), 1);
    // Puts the selection away from the cell pressed next, so that the press begins a new selection
    // instead of moving a block.
    editor->SetSelection(15, 5, 15, 5);
    editor->clearFocus();
    PressCell(*editor, 15, 6);
    DragToPoint(*editor, CellPoint(*editor, 4, 4));
    ReleaseAt(*editor, CellPoint(*editor, 4, 4));
    // From (15, 6) to (4, 4) the corners span columns 4 to 15 and rows 4 to 6. Column 4 cuts the
    // variable of row 4, so the left edge goes out to 0.
    EXPECT_EQ(editor->GetSelRect().Normalized(), Cells(0, 4, 16, 7));
}

TEST_F(EditMsgTest, TheSelectionBlinksOnlyWithTheFocus)
{
    ASSERT_TRUE(editor->hasFocus());
    editor->SetHighLight(2);
    // Called by hand instead of waiting for the timer. Each call switches between hidden, 0, and
    // the resting value 2.
    editor->OnBlink();
    EXPECT_EQ(editor->GetHighLight(), 0);
    editor->OnBlink();
    EXPECT_EQ(editor->GetHighLight(), 2);
    editor->clearFocus();
    editor->OnBlink();
    // Without the focus the call changes nothing, so the selection does not vanish halfway through
    // a blink.
    EXPECT_EQ(editor->GetHighLight(), 2);
}

TEST_F(EditMsgTest, ABlockDraggedToTheEdgeStopsThereAndTheAnchorFollows)
{
    body.SetRectAndText(body.GetRect(), QStringLiteral("ABC"));
    editor->RefreshGrid();
    editor->SetSelection(0, 0, 2, 0);
    // The block covers columns 0 to 2 and is held at its middle cell, one column from its left
    // edge.
    PressCell(*editor, 1, 0);
    ASSERT_TRUE(editor->IsDragging());
    DragToPoint(*editor, CellPoint(*editor, 19, 0));
    // Under the pointer at 19 the block would cover 18 to 20. Column 20 does not exist, so it
    // stops at 17 to 19.
    EXPECT_EQ(editor->GetDraggedBody().GetRect(), Cells(17, 0, 20, 1));
    EXPECT_EQ(GridRow(*editor, 0).right(3), QStringLiteral("ABC"));
    EXPECT_EQ(editor->viewport()->cursor().shape(), Qt::ArrowCursor);
    // The anchor is on column 18 now: one column left moves the block one left.
    DragToPoint(*editor, CellPoint(*editor, 17, 0));
    // The pointer is again one column from the block's left edge: 17 - 1 = 16.
    EXPECT_EQ(editor->GetDraggedBody().GetRect(), Cells(16, 0, 19, 1));
    EXPECT_EQ(editor->GetSelRect(), Cells(16, 0, 19, 1));

    DragToPoint(*editor, Outside(*editor));
    EXPECT_EQ(editor->viewport()->cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(editor->GetHighLight(), 0);
    // Outside the grid there is no preview, and the block was already cut out of its old place.
    EXPECT_EQ(GridRow(*editor, 0).trimmed(), QString());
    // Released outside: the block is gone.
    ReleaseAt(*editor, Outside(*editor));
    EXPECT_FALSE(editor->IsDragging());
    EXPECT_EQ(BodyRow(0).trimmed(), QString());
    EXPECT_EQ(editor->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(EditMsgTest, AReleaseInsidePastesTheBlockAndShowsItsVariablesInRed)
{
    body.AddVariable(Time(), CIhmMessageCorps::CellKey(0, 1));
    editor->RefreshAll();
    editor->SetSelection(0, 1, 7, 1);
    recorder->Take();
    // Held at its second cell and released over (6, 3), the block begins at column 6 - 1 = 5.
    PressCell(*editor, 1, 1);
    DragToPoint(*editor, CellPoint(*editor, 6, 3));
    ReleaseAt(*editor, CellPoint(*editor, 6, 3));
    ASSERT_EQ(body.GetVarCount(), 1);
    EXPECT_EQ(body.GetVarAt(0)->column, 5);
    EXPECT_EQ(body.GetVarAt(0)->row, 3);
    EXPECT_EQ(GridRow(*editor, 1).trimmed(), QString());
    EXPECT_EQ(GridRow(*editor, 3).mid(5, 8), QStringLiteral("HH:MM:SS"));
    const auto notes = recorder->Take();
    // A drop is reported like typing but with character 0, since no key was pressed. It is
    // searched for because the mouse causes other notifications around it.
    EXPECT_NE(std::find(notes.begin(), notes.end(), EditorRecorder::Entry{CIhmCtrlCharGrid::kNotifyChar, kEditorId, 0}),
              notes.end());
    EXPECT_EQ(editor->GetHighLight(), 2);
    // An empty body after the release keeps the next drag from starting with the old block.
    EXPECT_TRUE(editor->GetDraggedBody().GetRect().IsEmpty());

    // The variable's characters are drawn red, the typed ones dark red.
    editor->SetSelection(0, 6, 0, 6);
    Type(QStringLiteral("W"));
    // Moves the selection away from the cells examined before it is hidden.
    editor->SetSelection(19, 7, 19, 7);
    editor->SetHighLight(0);
    const QImage image = Shown();
    // Searches the whole cell, because where a letter's strokes fall depends on the font and its
    // edges are blended with the background.
    auto redIn = [&](int col, int row) {
        const QRect cell = editor->visualItemRect(editor->item(row, col));
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor pixel = PixelOf(image, x, y);
                // Bright red: dark red blended with the grey never gets there.
                if (pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80)
                    return true;
            }
        return false;
    };
    // The first and last letters of the variable are red. The cell it came from, the one just
    // behind it and the typed letter are not.
    EXPECT_TRUE(redIn(5, 3));
    EXPECT_TRUE(redIn(12, 3));
    EXPECT_FALSE(redIn(0, 1));
    EXPECT_FALSE(redIn(13, 3));
    EXPECT_FALSE(redIn(0, 6));
    // Shows that the cell found without bright red does hold a letter and is not merely blank.
    EXPECT_EQ(editor->GetTextMatrix(6, 0), QStringLiteral("W"));
}

TEST_F(EditMsgTest, AVariableDraggedFromThePageLandsWhereReleased)
{
    editor->BeginDrag(DraggedVariable(Time()), 4, 0);
    EXPECT_TRUE(editor->IsDragging());
    DragToPoint(*editor, CellPoint(*editor, 12, 6));
    EXPECT_EQ(editor->viewport()->cursor().shape(), Qt::ArrowCursor);
    // Held at its fifth cell, the variable is previewed from column 12 - 4 = 8. The preview is in
    // the grid, while the body is not changed before the release.
    EXPECT_EQ(GridRow(*editor, 6).mid(8, 8), QStringLiteral("HH:MM:SS"));
    // Not in the body until released.
    EXPECT_EQ(body.GetVarCount(), 0);
    ReleaseAt(*editor, CellPoint(*editor, 12, 6));
    // Found by the key of its new first cell, so the drop gave it a key for where it landed.
    ASSERT_NE(body.GetVarByKey(CIhmMessageCorps::CellKey(8, 6)), nullptr);

    // Without a body nothing is edited or dragged.
    editor->SetEditedBody(nullptr);
    editor->BeginDrag(DraggedVariable(Time()), 4, 0);
    EXPECT_FALSE(editor->IsDragging());
    recorder->Take();
    Type(QStringLiteral("Q"));
    // Not even a selection change is reported: without a body the key is dropped before it has an
    // effect.
    EXPECT_TRUE(recorder->Take().empty());
}

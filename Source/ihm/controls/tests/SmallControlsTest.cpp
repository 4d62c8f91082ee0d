// The small controls: the slider's listener and look, the white statics,
// the About list's bold rows and the in-place text editor.
#include "controls/IhmAProposListCtrl.h"
#include "controls/IhmCtrlColorEdit.h"
#include "controls/IhmSlider.h"
#include "controls/IhmStatics.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTest>

#include "ControlsTestSupport.h"
#include "FlushedFrame.h"
#include "RecordingParent.h"

namespace small_controls_test {

// Builds real widgets, drives them through setters and synthetic key or mouse events, then checks
// the outcome in recorded callbacks, properties or the pixels of a rendered frame. The two
// recording structs stand in for a widget's listener and view, so a test can tell one report from
// two. ControlsTestApp() has to run before the first widget, since Qt needs the application
// object. No event loop runs in the editor tests, so they flush deferred deletions by hand before
// checking what is gone.
struct CountingListener : ISliderListener {
    void OnSliderMoved() override { ++calls; }
    int calls = 0;
};

// The view that opened the editor, as the diagram views do: records the
// end and ends the editor.
struct RecordingView : IInPlaceEditView {
    // Every call counts, with no guard against repeats, so an editor that reports its end twice
    // fails a test expecting 1.
    void EndInPlaceEdit(CIhmCtrlColorEdit& editor) override
    {
        ++ends;
        editor.EndEdit();
    }
    int ends = 0;
};

// The comparison is relative, so it does not depend on the font, but both cells must hold the same
// text on a similar background. Equal counts give false. Grey 127 counts as dark, 128 does not.
bool Bold(const QImage& image, const QRect& cell, const QImage& normalImage, const QRect& normalCell)
{
    // A bold text darkens more pixels than the same text in normal weight.
    const auto dark = [](const QImage& picture, const QRect& area) {
        int count = 0;
        // QRect's bottom() and right() are the last pixels inside the rectangle, hence <=.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += qGray(picture.pixel(x, y)) < 128;
        return count;
    };
    return dark(image, cell) > dark(normalImage, normalCell);
}

}  // namespace
using namespace small_controls_test;

TEST(Slider, TellsTheListenerOnlyOfChanges)
{
    ControlsTestApp();
    QWidget panel;
    panel.resize(100, 200);
    auto* slider = new CIhmSlider(Qt::Vertical, &panel);
    slider->setRange(0, 100);
    slider->setGeometry(10, 10, 30, 150);
    slider->setValue(40);
    EXPECT_EQ(slider->GetLastPosition(), 0) << "no listener: never reported";

    CountingListener listener;
    slider->SetListener(&listener);
    slider->setValue(60);
    // Setting 60 again changes nothing, so the count stays at 1.
    slider->setValue(60);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(slider->GetLastPosition(), 60);
    slider->setValue(61);
    EXPECT_EQ(listener.calls, 2);
}

TEST(Slider, ThumbInItsColourOverTheGradient)
{
    ControlsTestApp();
    QWidget panel;
    panel.resize(100, 200);
    auto* slider = new CIhmSlider(Qt::Vertical, &panel);
    slider->setGeometry(10, 10, 30, 150);
    panel.show();
    // Renders once in the old look, so the next frame shows that SetColor reaches a slider already
    // on the screen.
    ASSERT_FALSE(ShownFrame(*slider).isNull()) << "on the screen before the colour";
    // Red is the low byte: 0x0000FF gives QColor(255, 0, 0).
    slider->SetColor(0x0000FF);  // red
    const QImage shown = ShownFrame(*slider);
    const QRect thumb = slider->ThumbRect();
    EXPECT_EQ(shown.pixelColor(thumb.center()), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(thumb.right(), thumb.center().y()), QColor(128, 128, 128));
    // A pixel near the slider's corner, to show that the colour does not fill the whole control.
    EXPECT_NE(shown.pixelColor(1, 1), QColor(255, 0, 0));
}

TEST(Statics, WhiteTextOnTheChosenColourOrOnNothing)
{
    ControlsTestApp();
    QWidget dialog;
    dialog.resize(200, 100);
    auto* value = new CIhmEdit(&dialog);
    value->setGeometry(0, 0, 80, 30);
    dialog.show();
    EXPECT_EQ(PixelOf(ShownFrame(*value), 2, 2), QColor(0, 87, 166));
    value->SetBackColor(255);
    value->update();  // the colour shows at the next repaint
    EXPECT_EQ(PixelOf(ShownFrame(*value), 2, 2), QColor(255, 0, 0));
    EXPECT_EQ(value->palette().color(QPalette::WindowText), QColor(Qt::white));

    // Added after the dialog was shown, so it stays hidden; only its properties are checked, not
    // its pixels.
    auto* transparent = new CTransparentStatic(&dialog);
    EXPECT_FALSE(transparent->autoFillBackground());
    EXPECT_EQ(transparent->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST(AProposList, RowsWithData1AreBoldInEveryColumnAndSelectedRowsHighlighted)
{
    ControlsTestApp();
    CIhmAProposListCtrl list;
    list.setColumnCount(2);
    list.EnableOwnerDraw();
    // Both rows carry the same text, so only the weight can make their dark pixel counts differ.
    auto* normal = new QTreeWidgetItem({QStringLiteral("MMMM"), QStringLiteral("MMMM")});
    auto* bold = new QTreeWidgetItem({QStringLiteral("MMMM"), QStringLiteral("MMMM")});
    CIhmAProposListCtrl::SetItemData(*bold, 1);
    list.addTopLevelItems({normal, bold});
    list.resize(300, 150);
    list.show();
    QImage shown = ShownFrame(*list.viewport());
    for (int column = 0; column < 2; ++column) {
        const QRect normalCell = list.visualRect(list.indexFromItem(normal, column));
        const QRect boldCell = list.visualRect(list.indexFromItem(bold, column));
        EXPECT_TRUE(Bold(shown, boldCell, shown, normalCell)) << "column " << column;
    }
    // Selected only after the weight check, because a dark highlight would itself count as dark
    // pixels.
    bold->setSelected(true);
    shown = ShownFrame(*list.viewport());
    for (int column = 0; column < 2; ++column) {
        const QRect cell = list.visualRect(list.indexFromItem(bold, column));
        EXPECT_EQ(shown.pixelColor(cell.right() - 1, cell.bottom() - 1), list.palette().color(QPalette::Highlight));
    }
}

class ColorEditTest : public ::testing::Test {
protected:
    // The window is shown and activated before the editor asks for the focus, because a widget has
    // it only in the active window. The editor's text differs from the target's, so a write shows.
    void SetUp() override
    {
        parent.resize(300, 200);
        parent.setFocusPolicy(Qt::StrongFocus);
        parent.show();
        QApplicationPrivateActivate();
        editor = new CIhmCtrlColorEdit(&view, &parent);
        editor->setGeometry(10, 10, 120, 24);
        editor->SetTargetText(&target);
        editor->setText(QStringLiteral("new text"));
        editor->show();
        editor->setFocus();
    }
    void QApplicationPrivateActivate()
    {
        parent.activateWindow();
        // activateWindow() only asks the window system, which may answer later; this makes Qt
        // treat the window as active at once.
        QApplication::setActiveWindow(&parent);
    }
    // Declared first so that the application exists before the parent widget is constructed.
    QApplication& app = ControlsTestApp();
    // The view and the target outlive the parent: closing the parent takes the
    // focus from the editor, which then ends its edit through them.
    RecordingView view;
    QString target = QStringLiteral("old text");
    QWidget parent;
    // Becomes null when the editor is deleted, which lets a test see the deletion.
    QPointer<CIhmCtrlColorEdit> editor;
};

TEST_F(ColorEditTest, EscapeLeavesTheTargetUnchangedAndEndsOnce)
{
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(target, QStringLiteral("old text"));
    EXPECT_EQ(view.ends, 1);
    EXPECT_TRUE(parent.hasFocus() || !editor->hasFocus());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(view.ends, 1) << "the focus loss of an editor on its way out does nothing";
}

TEST_F(ColorEditTest, ClickOutsideWritesTheText)
{
    // The point is in the editor's coordinates and lies outside its 120 x 24 area, although the
    // event is sent to the editor itself.
    SendMouse(editor, QEvent::MouseButtonPress, {200, 100}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(target, QStringLiteral("new text"));
    EXPECT_EQ(view.ends, 1);
    SendMouse(editor, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(view.ends, 1);
}

TEST_F(ColorEditTest, TabAndEnterGiveTheFocusBackAndEndOnce)
{
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        CIhmCtrlColorEdit* one = new CIhmCtrlColorEdit(&view, &parent);
        QString text = QStringLiteral("before");
        one->SetTargetText(&text);
        one->setText(QStringLiteral("typed"));
        one->show();
        one->setFocus();
        ASSERT_TRUE(one->hasFocus());
        // Read after the new editor takes the focus: the fixture's editor loses it then, and its
        // own end counts in the same view.
        const int before = view.ends;
        QTest::keyClick(one, key);
        EXPECT_TRUE(parent.hasFocus()) << key;
        EXPECT_EQ(view.ends, before + 1) << "the focus loss ends the editing";
        EXPECT_EQ(text, QStringLiteral("typed"));
        // Deletes the editor while text, which it was given as its target, is still in scope.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ColorEditTest, ColoursAreTheEditorsOwn)
{
    editor->SetTextColor(0x000000);
    // Low byte first: red FF, green FF, blue 00, hence QColor(255, 255, 0).
    editor->SetBkColor(0x00FFFF);  // yellow
    EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(editor->GetBkColor(), 0x00FFFFu);
}

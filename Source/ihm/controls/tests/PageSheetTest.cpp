// The page and sheet bases: a sheet run modally with typed fields, the page
// colours of statics, the tabs painted alike and the tab area above the
// buttons.
#include "FlushedFrame.h"
#include "controls/IhmCtrlColorPropertyPage.h"
#include "controls/IhmCtrlColorPropertySheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include "ControlsTestSupport.h"
#include "controls/IhmCtrlEdit.h"
#include "controls/InterfaceColours.h"
#include "controls/SheetTabArea.h"
#include "platform/ui/ModalRun.h"

namespace {

using k52::ui::kIdApply;
using k52::ui::kIdOk;

// Checks the coloured property page and sheet by running a small two-page sheet and reading back
// its fields, colours and tab area. TypedPage holds one typed field and three plain children, and
// notes the field's text when it is applied. TestSheet owns two such pages and adds them as it is
// built. One test runs the sheet modally through a hook that plays the user; the others call
// Initialise and show it directly. Colours are read from palettes and from the frame the window
// last flushed.
class TypedPage : public CIhmCtrlColorPropertyPage {
public:
    TypedPage(int valueType, std::int64_t maximum) : CIhmCtrlColorPropertyPage(0, 0)
    {
        setWindowTitle(QStringLiteral("Page"));
        field = new CIhmCtrlEdit(this);
        field->SetValueType(valueType);
        field->SetMaximum(maximum);
        label = new QLabel(QStringLiteral("Label"), this);
        readOnly = new QLineEdit(this);
        readOnly->setReadOnly(true);
        normal = new QLineEdit(this);
        auto* layout = new QVBoxLayout(this);
        for (QWidget* child : std::initializer_list<QWidget*>{field, label, readOnly, normal})
            layout->addWidget(child);
    }
    bool OnApply() override
    {
        // Notes the text as it stands when the page is applied, before the base class does its
        // part, so a test can compare it once the sheet has closed.
        applied = field->text();
        return CIhmCtrlColorPropertyPage::OnApply();
    }
    CIhmCtrlEdit* field;
    QLabel* label;
    QLineEdit* readOnly;
    QLineEdit* normal;
    QString applied;
};

class TestSheet : public CIhmCtrlColorPropertySheet {
public:
    TestSheet() : CIhmCtrlColorPropertySheet(QStringLiteral("Sheet"))
    {
        // The pages are members, already built when this body runs. They are also destroyed before
        // the sheet's base, so they leave the sheet before it deletes its children.
        AddPage(&first);
        AddPage(&second);
    }
    using CIhmCtrlColorPropertySheet::TabBar;
    // The button row laid out as it now is, then a resize.
    void ResizeLaidOut(int width, int height)
    {
        // Without this and the zero minimum, the layout would hold the sheet at its smallest
        // fitting size, and a resize to height 0 would not take.
        layout()->setSizeConstraint(QLayout::SetNoConstraint);
        setMinimumSize(0, 0);
        layout()->activate();
        resize(width, height);
        layout()->activate();
        // Sent by hand so that the sheet's resize handling runs once more, now that the buttons
        // stand in their final places.
        QResizeEvent event(size(), size());
        QCoreApplication::sendEvent(this, &event);
    }
    // The two limits are tested by typing past them: 75 becomes 60 on this page, and FFFF becomes
    // FFF8 on the next.
    TypedPage first{4, 60};
    TypedPage second{6, 0xFFF8};
};

// The colour in the middle of the widget as its window last flushed it.
QColor Centre(QWidget& widget)
{
    const QImage image = ShownFrame(widget);
    // The line edits tested with this are empty, so the middle pixel shows their background and no
    // text.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

}  // namespace

TEST(PageSheet, RunsModallyAndAppliesTypedFields)
{
    ControlsTestApp();
    TestSheet sheet;
    // The hook must exist before DoModal is called. It plays the user up to the click on OK, and
    // its return value is what DoModal is expected to give.
    k52::ui::ModalHookScope hook([&](QDialog&) {
        sheet.show();
        QTest::keyClicks(sheet.first.field, QStringLiteral("75"));
        // The page is marked as changed here by the test, without relying on the typing to do it.
        sheet.first.SetModified();
        QTest::mouseClick(sheet.TabBar(), Qt::LeftButton, {}, sheet.TabBar()->tabRect(1).center());
        EXPECT_EQ(sheet.GetActivePage(), &sheet.second);
        QTest::keyClicks(sheet.second.field, QStringLiteral("FFFF"));
        sheet.second.SetModified();
        QTest::mouseClick(sheet.GetDlgItem(kIdOk), Qt::LeftButton);
        return sheet.result();
    });
    EXPECT_EQ(sheet.DoModal(), kIdOk);
    EXPECT_EQ(sheet.first.applied, QStringLiteral("60"));
    EXPECT_EQ(sheet.second.applied, QStringLiteral("FFF8"));
}

TEST(PageSheet, StaticsTakeThePageColoursAndTheOpenPagesTabIsMarked)
{
    ControlsTestApp();
    TestSheet sheet;
    sheet.Initialise();
    sheet.resize(400, 300);
    sheet.show();
    const ShellColours& colours = InterfaceColours();
    TypedPage& page = sheet.first;
    EXPECT_EQ(page.label->palette().color(QPalette::WindowText), colours.windowText);
    EXPECT_EQ(page.palette().color(QPalette::Window), colours.buttonFace);
    EXPECT_EQ(Centre(*page.readOnly), colours.buttonFace);
    EXPECT_EQ(Centre(*page.normal), QApplication::palette().color(QPalette::Base));
    EXPECT_NE(QApplication::palette().color(QPalette::Base), colours.buttonFace) << "the test needs two colours";

    QTabBar& tabs = *sheet.TabBar();
    ASSERT_EQ(tabs.count(), 2);
    const QImage shown = ShownFrame(tabs);
    const QRect selected = tabs.tabRect(0);
    const QRect other = tabs.tabRect(1);
    // Images of different sizes are never equal, so without this the comparison below would pass
    // and prove nothing.
    ASSERT_EQ(selected.size(), other.size());
    // Both pages have the same title, so the difference has to come from the mark of the open tab.
    EXPECT_NE(shown.copy(selected), shown.copy(other)) << "nothing tells the open page's tab from the other";
    // Both tabs are framed and filled with the page colour.
    EXPECT_EQ(shown.pixelColor(selected.center() + QPoint(0, selected.height() / 2 - 2)), colours.buttonFace);
    EXPECT_NE(shown.pixelColor(selected.left(), selected.center().y()), colours.buttonFace) << "the open tab's frame";
    EXPECT_NE(shown.pixelColor(other.left() + 2, other.center().y()), colours.buttonFace) << "the other tab's frame";
    EXPECT_EQ(shown.pixelColor(other.left(), other.top()), colours.buttonFace) << "the other tab stands lower";

    // Opening the other page moves the mark.
    sheet.SetActivePage(1);
    const QImage turned = ShownFrame(tabs);
    EXPECT_NE(turned.copy(other), shown.copy(other)) << "the second tab is marked once open";
    EXPECT_EQ(turned.pixelColor(selected.left(), selected.top()), colours.buttonFace) << "the first tab stands lower";
}

// The tabs show the person when they hold the focus (the arrow keys then
// turn the pages): the open tab as the window shows it differs with the
// focus on the tabs from with the focus in a field.
TEST(PageSheet, TheTabsShowTheyHaveTheFocus)
{
    ControlsTestApp();
    TestSheet sheet;
    sheet.Initialise();
    sheet.resize(400, 300);
    sheet.show();
    // Qt gives the keyboard focus only within an active window, so the focus checks have to wait
    // for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QTabBar& tabs = *sheet.TabBar();
    const auto openTab = [&] {
        // Lets pending paint events run first, so that the frame read is up to date with the
        // focus.
        QCoreApplication::processEvents();
        return FlushedFrame(tabs, tabs.tabRect(0));
    };
    ASSERT_NE(QApplication::focusWidget(), &tabs);
    const QImage unfocused = openTab();
    // The key goes to whichever widget holds the focus, as it would for a person. The limit of ten
    // ends the loop if the tabs are never reached.
    for (int presses = 0; presses < 10 && !tabs.hasFocus(); ++presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(tabs.hasFocus());
    EXPECT_NE(openTab(), unfocused) << "the tabs look the same with the focus";
}

// A disabled static, and the radio of a disabled group, read greyed as the
// style draws disabled text, not in the statics' colour.
TEST(PageSheet, DisabledStaticsAndTheChoicesOfADisabledGroupReadGreyed)
{
    ControlsTestApp();
    CIhmCtrlColorPropertyPage page(0, 0);
    auto* layout = new QVBoxLayout(&page);
    auto* label = new QLabel(QStringLiteral("Label"), &page);
    auto* group = new QGroupBox(QStringLiteral("Group"), &page);
    auto* radio = new QRadioButton(QStringLiteral("Choice"), group);
    (new QVBoxLayout(group))->addWidget(radio);
    layout->addWidget(label);
    layout->addWidget(group);
    page.show();
    const QColor text = InterfaceColours().windowText;
    // Checked while enabled, to show that the label did take the page's colour before it is
    // greyed.
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), text);
    label->setEnabled(false);
    group->setEnabled(false);
    const QColor greyed = QApplication::style()->standardPalette().color(QPalette::Disabled, QPalette::WindowText);
    ASSERT_NE(greyed, text) << "the test needs two colours";
    // The radio is never disabled itself; it only follows its group. The check asks that the
    // statics' colour is gone, not for one exact grey.
    for (QWidget* widget : std::initializer_list<QWidget*>{label, group, radio})
        EXPECT_NE(widget->palette().color(QPalette::Disabled, QPalette::WindowText), text)
            << widget->metaObject()->className();
}

TEST(PageSheet, TabAreaEndsAboveTheFirstVisibleButton)
{
    ControlsTestApp();
    TestSheet sheet;
    sheet.Initialise();
    sheet.show();
    sheet.HideApplyButton();
    sheet.ResizeLaidOut(400, 300);
    const int okTop = sheet.GetDlgItem(kIdOk)->y();
    ASSERT_TRUE(sheet.TabArea());
    // The area starts 2 pixels down and ends at the button's top: with the button at 260 it is 258
    // high.
    EXPECT_EQ(*sheet.TabArea(), QRect(0, 2, 400, okTop - 2));

    sheet.GetDlgItem(kIdOk)->hide();
    sheet.ResizeLaidOut(420, 300);
    // With Apply already hidden and OK now hidden too, the area may run down to the bottom: 300 -
    // 2 = 298.
    EXPECT_EQ(sheet.GetDlgItem(kIdApply)->isHidden(), true);
    EXPECT_EQ(*sheet.TabArea(), QRect(0, 2, 420, 298)) << "no button left: the client bottom";

    sheet.ResizeLaidOut(420, 0);
    EXPECT_EQ(*sheet.TabArea(), QRect(0, 2, 420, 298)) << "an empty client changes nothing";
}

TEST(PageSheet, TabAreaGeometry)
{
    // A button at 170 leaves 170 - 2 = 168, and no button leaves 200 - 2 = 198. A client without
    // width or height gives no area at all.
    EXPECT_EQ(SheetTabArea({0, 0, 300, 200}, 170), QRect(0, 2, 300, 168));
    EXPECT_EQ(SheetTabArea({0, 0, 300, 200}, std::nullopt), QRect(0, 2, 300, 198));
    EXPECT_FALSE(SheetTabArea({0, 0, 300, 0}, 170));
    EXPECT_FALSE(SheetTabArea({0, 0, 0, 200}, 170));
}

TEST(PageSheet, SheetWithoutPagesLaysNothingOut)
{
    ControlsTestApp();
    CIhmCtrlColorPropertySheet sheet;
    sheet.Initialise();
    sheet.resize(300, 200);
    // No area is computed without pages, so the optional stays empty even though the sheet has a
    // size.
    EXPECT_FALSE(sheet.TabArea());
}

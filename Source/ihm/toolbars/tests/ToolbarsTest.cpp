// The frame's bars in platform bars of a main frame: the drawing bar's
// column, the standard bar's activity indicator and the zoom/gauge strip.
#include <set>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <QLayout>
#include <QImage>
#include <QTest>
#include <QTimer>

#include "FlushedFrame.h"
#include "FrameTestSupport.h"
#include "app/BaseRessources.h"
#include "base/BaseUserInteraction.h"
#include "app/RessourcePictures.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "platform/ui/Commands.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/MessageEntry.h"
#include "dev/DevBarre.h"
#include "toolbars/IhmBarDraw.h"
#include "toolbars/IhmBarFct.h"
#include "fct/FctTabNames.h"
#include "platform/gfx/QtPicture.h"
#include "toolbars/IhmBarFBD.h"
#include "toolbars/IhmPaletteSource.h"
#include "toolbars/MacroSheetBackup.h"
#include "fct/FctWizardFolder.h"
#include "shell/ProgramFolders.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include "dnd/IhmDragSource.h"
#include "dnd/IhmTransfer.h"
#include "gfx/GfxObjet.h"
#include "gfx/GfxGestSelection.h"
#include "base/BaseException.h"
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QtEndian>
#include "toolbars/IhmBarStandard.h"
#include "toolbars/IhmK5BarCartouche.h"
#include "toolbars/IhmK5BarMacro.h"
#include "toolbars/IhmK7BarZoomJauge.h"
#include "dialogs/SmallDialogs.h"
#include "platform/ui/ModalRun.h"
#include <QLineEdit>

namespace toolbars_test {

// A main frame with its doubles, and the pictures of the program folder.
struct BarsFixture : FrameFixture {
    // The resources, colours and pictures are installed before the frame is made, so that what the
    // frame and its bars look up while they are built is already there. The installed pointers
    // refer to members of this fixture, which is why the destructor has to take them back.
    BarsFixture()
    {
        SetBaseRessources(&ressources);
        SetPaintObjects(&colours, &maker);
        InstallBuiltInPictures();
        frame = MakeFrame();
    }
    // The frame goes first, by hand: left to the member destructors it would die after this body,
    // when the paint objects and resources its widgets may still use have already been withdrawn.
    ~BarsFixture() override
    {
        frame.reset();
        SetPaintObjects(nullptr, nullptr);
        SetBaseRessources(nullptr);
    }

    // A platform bar of the frame holding `content`, created in it.
    template <typename Bar>
    Bar& Place(Bar& content, int id)
    {
        // The dock bar is a child of the frame, which deletes it. Tests create the content with a
        // plain new and never delete it, since Create hands it the bar as its parent.
        auto* bar = new k52::ui::ControlBar(id, QString(), 0, frame.get());
        frame->addDockWidget(Qt::TopDockWidgetArea, bar);
        EXPECT_TRUE(content.Create(bar, id, 0));
        return content;
    }

    // The folder ends with a slash because picture names are looked up relative to it. The tests
    // therefore depend on the pictures lying beside the test program.
    CBaseRessources ressources{QCoreApplication::applicationDirPath() + u'/', {}};
    CIhmColorManager colours;
    CGfxPictoMaker maker;
    // Declared after the colours, the maker and the resources, so that it would also be destroyed
    // before them, members being destroyed in reverse order.
    std::unique_ptr<CIhmMainFrame> frame;
};

// Gives the positions, 0 to 3, of the indicator pictures now shown. An empty list means that the
// indicator is hidden, and a list of one proves that the other three pictures are hidden too,
// which a test of the current frame alone would miss.
std::vector<int> ShownIndicatorFrames(const CIhmBarStandard& bar)
{
    std::vector<int> shown;
    for (unsigned i = 0; i < 4; ++i)
        if (bar.Item(CIhmBarStandard::kFirstIndicatorItem + i)->shown == 1)
            shown.push_back(static_cast<int>(i));
    return shown;
}

// A link session whose answers the test sets through its fields. It starts as an open Ethernet
// link. Close counts its calls and makes the session cease to exist, so a later reading sees what
// a real closing would leave.
struct RecordingSession : IIhmLinkSession {
    bool exists = true;
    bool ethernet = true;
    int state = 2;
    QString text = QStringLiteral("Ethernet 192.168.0.5");
    int closed = 0;
    bool Exists() override { return exists; }
    bool IsEthernet() override { return ethernet; }
    int GetState() override { return state; }
    QString GetText() override { return text; }
    void Close() override
    {
        ++closed;
        exists = false;
    }
};

}  // namespace
using namespace toolbars_test;

TEST_F(BarsFixture, TheDrawingBarIsAColumnOfTwentyThreeItemsWithItsChoicesPaired)
{
    auto* draw = new CIhmBarDraw;
    Place(*draw, 0xE82A);
    draw->RecalcLayout();
    ASSERT_EQ(draw->GetItemCount(), 23u);
    EXPECT_EQ(draw->LayoutSize().width(), 53);
    // The three pairs are items 5 and 6, 7 and 8, 9 and 10: a choice button and the drop-down
    // button at its right, on the same row.
    for (unsigned first : {5u, 7u, 9u}) {
        const CIhmToolBarItem* choice = draw->Item(first);
        const CIhmToolBarItem* dropDown = draw->Item(first + 1);
        EXPECT_EQ(choice->y, dropDown->y) << first;
        // The two buttons and the one pixel between them fill 51 of the 53 pixels of the column,
        // so a pair is as wide as the rows allow whatever its picture's size.
        EXPECT_EQ(choice->width + 1 + dropDown->width, 51) << first;
        EXPECT_TRUE(dropDown->tooltip.isEmpty()) << first;
    }
    for (unsigned i = 0; i < draw->GetItemCount(); ++i) {
        const CIhmToolBarItem* item = draw->Item(i);
        ASSERT_NE(item->window, nullptr) << "picture of item " << i;
        // The cast tells the colour buttons from the others by their real class. The comparison
        // works both ways: the two colour commands must have such a button, and no other item may
        // have one.
        const bool colour = dynamic_cast<CIhmK7ColorButton*>(item->window) != nullptr;
        EXPECT_EQ(colour, item->command == 32933 || item->command == 32934) << item->command;
    }
    EXPECT_EQ(draw->Item(0)->tooltip, QStringLiteral("Ligne"));
    EXPECT_EQ(draw->Item(0)->caption, QStringLiteral("Dessine une ligne"));
    // Items 11 and 12 are no pair, so the second must start a lower row instead of standing beside
    // the first.
    EXPECT_GT(draw->Item(12)->y, draw->Item(11)->y);
}

TEST_F(BarsFixture, TheActivityIndicatorTurnsOneFramePerReportRightAfterTheStopButton)
{
    // The current frame is static, shared by all standard bars, so a test that ran before could
    // leave it anywhere. It is reset here to make the sequence below start from 0, and again at
    // the end for the tests that follow.
    CIhmBarStandard::ResetIndicator();
    auto* standard = new CIhmBarStandard;
    Place(*standard, 0xE828);
    standard->resize(1200, 40);
    ASSERT_EQ(standard->GetItemCount(), 25u);
    EXPECT_TRUE(ShownIndicatorFrames(*standard).empty()) << "hidden once created";
    EXPECT_EQ(standard->Item(0)->command, 57600u);
    EXPECT_EQ(standard->Item(19)->command, 32927u);

    std::vector<int> frames;
    // Five reports for four pictures, to see the wrap: the frame advances before it is shown, so
    // the first report gives 1, the fourth comes back to 0 and the fifth gives 1 again.
    for (int i = 0; i < 5; ++i) {
        standard->UpdateActivityIndicator(1, 1);
        frames.push_back(CIhmBarStandard::IndicatorFrame());
        EXPECT_EQ(ShownIndicatorFrames(*standard), std::vector<int>{frames.back()});
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 0, 1}));
    const CIhmToolBarItem* stop = standard->Item(CIhmBarStandard::kStopItem);
    const CIhmToolBarItem* shown = standard->Item(CIhmBarStandard::kFirstIndicatorItem + 1);
    // After the fifth report the shown picture is number 1. It stands directly after the stop
    // button, one spacing further, which proves that the hidden picture 0 before it takes no room.
    EXPECT_EQ(shown->x, stop->x + standard->Spacing() + stop->width);

    // With the second argument at 0 the indicator stays visible but returns to picture 0, where
    // another turning report would have gone on to picture 2.
    standard->UpdateActivityIndicator(1, 0);
    EXPECT_EQ(ShownIndicatorFrames(*standard), std::vector<int>{0});
    // Hiding the indicator costs one layout of the bar. The same report repeated must cost none,
    // since these reports come in again and again and each layout would move and repaint buttons
    // for nothing.
    const int layouts = standard->LayoutCount();
    standard->UpdateActivityIndicator(0, 0);
    EXPECT_TRUE(ShownIndicatorFrames(*standard).empty());
    EXPECT_EQ(standard->LayoutCount(), layouts + 1);
    standard->UpdateActivityIndicator(0, 0);
    EXPECT_EQ(standard->LayoutCount(), layouts + 1);
    CIhmBarStandard::ResetIndicator();
}

TEST_F(BarsFixture, TheGaugeShowsItsShareOfTheMaximumAndKeepsToTheRightEnd)
{
    auto* strip = new CIhmK7BarZoomJauge;
    strip->LoadZoomBitmaps();
    Place(*strip, 0xE842);
    // Shown first, wider than the strip: the frame's layout sizes its bars
    // as it shows.
    frame->resize(1000, 400);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    strip->resize(800, CIhmK7BarZoomJauge::kHeight);
    EXPECT_EQ(strip->height(), 34);
    strip->SetGaugeVisible(true);
    strip->SetZoomButtonsActive(true);
    EXPECT_EQ(strip->GaugeText(), QStringLiteral("0%")) << "defaults";
    EXPECT_EQ(strip->GaugeFill(100), 0);
    EXPECT_EQ(strip->ZoomText(), QStringLiteral("100%"));

    // The first argument is the maximum, the second the value. With a maximum of 0 there is no
    // share to compute: the gauge reads 0% and must not divide by it.
    strip->SetGauge(0, 5);
    EXPECT_EQ(strip->GaugeText(), QStringLiteral("0%")) << "no maximum";
    EXPECT_EQ(strip->GaugeFill(100), 0);

    // The strip has to be on the screen before the value changes. Otherwise the picture taken
    // below could come from a first painting and would not prove that SetGauge itself asks for a
    // repaint.
    ASSERT_FALSE(ShownFrame(*strip).isNull()) << "on the screen before the gauge moves";
    strip->SetGauge(200, 100);
    EXPECT_EQ(strip->GaugeText(), QStringLiteral("50%"));
    // QRect::right() is the last pixel inside, hence the + 1 to get the edge. The text ends at 749
    // and the gauge begins at 519 on a strip of 800, both measured from the right end.
    EXPECT_EQ(strip->GaugeTextRect().right() + 1, 800 - 51);
    EXPECT_EQ(strip->GaugeRect().left(), 800 - 281);
    const QImage picture = ShownFrame(*strip);
    const QRect gauge = strip->GaugeRect();
    const int y = gauge.center().y();
    // The inside of the gauge starts 2 pixels in from its frame on both sides, which is why the
    // width loses 4. The samples below must avoid that border.
    const int insideLeft = gauge.left() + 2;
    const int insideWidth = gauge.width() - 4;
    // At 50% the fill ends in the middle of the inside. The picture is read near the left end and
    // 2 pixels before the middle, where it must be filled, then 3 pixels after it, where it must
    // not; the gap leaves room for rounding.
    EXPECT_EQ(QColor(picture.pixel(insideLeft + 5, y)), QColor(0xDE, 0xDF, 0xDF)) << "filled";
    EXPECT_EQ(QColor(picture.pixel(insideLeft + insideWidth / 2 - 2, y)), QColor(0xDE, 0xDF, 0xDF));
    EXPECT_NE(QColor(picture.pixel(insideLeft + insideWidth / 2 + 3, y)), QColor(0xDE, 0xDF, 0xDF)) << "empty";

    // Narrow: the gauge follows the zoom part.
    strip->resize(400, CIhmK7BarZoomJauge::kHeight);
    // At 400 pixels the place measured from the right end would be 400 - 281 = 119. The gauge
    // keeps clear of the zoom part instead and starts a fixed distance after the zoom-in button,
    // even though it then no longer ends at the usual place.
    const int afterZoom = strip->ZoomInRect().left() + strip->ZoomInRect().height() + 100;
    EXPECT_EQ(strip->GaugeRect().left(), afterZoom);
}

TEST_F(BarsFixture, ZoomClicksRunTheFramesZoomCommandsAndTheLinkButtonFollowsTheSession)
{
    auto* strip = new CIhmK7BarZoomJauge;
    strip->LoadZoomBitmaps();
    std::vector<std::uint32_t> commands;
    // The sink stands in for the frame: it keeps the command numbers that the strip would send, in
    // the order of the clicks.
    strip->SetCommandSink([&commands](std::uint32_t command) { commands.push_back(command); });
    RecordingSession session;
    strip->SetLinkSession(&session);
    Place(*strip, 0xE842);
    strip->resize(800, CIhmK7BarZoomJauge::kHeight);

    // The zoom buttons start inactive, so a click on this part of the strip must send nothing. The
    // same strip answers once they are activated, which shows that it was the state and not the
    // place that held the command back.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(120, 17));
    EXPECT_TRUE(commands.empty()) << "inactive";
    strip->SetZoomButtonsActive(true);
    ASSERT_FALSE(strip->ZoomOutRect().isEmpty());
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->ZoomOutRect().center());
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->ZoomInRect().center());
    // A click far to the right, outside both zoom buttons, to check that the strip tests the
    // position and does not take any click for a zoom. The list below must hold two commands and
    // no third.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(700, 17));
    EXPECT_EQ(commands, (std::vector<std::uint32_t>{42113, 42112}));

    // The paintings are counted from here, so the checks do not depend on how many the strip
    // needed to appear. Setting 100 again changes nothing and must not add one; 150 must add
    // exactly one.
    const int paints = strip->PaintCount();
    strip->SetZoom(100);
    EXPECT_EQ(strip->PaintCount(), paints) << "the same zoom repaints nothing";
    strip->SetZoom(150);
    EXPECT_EQ(strip->PaintCount(), paints + 1);
    EXPECT_EQ(strip->ZoomText(), QStringLiteral("150%"));

    strip->UpdateConnectionState();
    EXPECT_TRUE(strip->EthernetButton()->isVisibleTo(strip));
    EXPECT_FALSE(strip->UsbButton()->isVisibleTo(strip));
    // The check follows the state of the session: 2 shows the button pressed in, 0, as set further
    // down, shows it released. Which of the two buttons is visible depends on IsEthernet alone,
    // not on the state.
    EXPECT_EQ(strip->EthernetButton()->GetCheck(), 1);
    EXPECT_EQ(strip->EthernetButton()->toolTip(), session.text);

    session.ethernet = false;
    session.state = 0;
    session.text = QStringLiteral("USB");
    strip->UpdateConnectionState();
    EXPECT_FALSE(strip->EthernetButton()->isVisibleTo(strip));
    EXPECT_TRUE(strip->UsbButton()->isVisibleTo(strip));
    EXPECT_EQ(strip->UsbButton()->GetCheck(), 0);

    // The click goes to the button itself, so it also covers the link between the button and the
    // strip: the session must be closed once, not once for the press and once for the release.
    QTest::mouseClick(strip->UsbButton(), Qt::LeftButton);
    EXPECT_EQ(session.closed, 1);
}

// Nothing tells the strip when a link opens or drops: each pass of the
// window's command update reads the session again.
TEST_F(BarsFixture, TheLinkButtonsReadTheSessionAtEachCommandUpdate)
{
    auto* strip = new CIhmK7BarZoomJauge;
    Place(*strip, 0xE842);
    RecordingSession session;
    session.state = 0;
    // Installing the session reads it at once, before any update pass. The state of 0 chosen above
    // lets the first pass show a change from released to pressed.
    strip->SetLinkSession(&session);
    EXPECT_TRUE(strip->EthernetButton()->isVisibleTo(strip)) << "read when installed";
    EXPECT_EQ(strip->EthernetButton()->GetCheck(), 0);
    // The router is given no command targets at all, so the changes seen below cannot come from a
    // command handler: the strip itself takes part in the idle pass.
    QTimer* idle = k52::ui::CommandRouter::AttachIdleUpdate(
        strip, [] { return std::vector<const k52::ui::CommandTarget*>{}; });
    // A pass is run by invoking the timer's own signal, so the test neither waits for the interval
    // nor depends on its length. A failing ASSERT_TRUE leaves the lambda, not the test.
    const auto pass = [idle] { ASSERT_TRUE(QMetaObject::invokeMethod(idle, "timeout")); };

    session.state = 2;
    pass();
    EXPECT_EQ(strip->EthernetButton()->GetCheck(), 1) << "opened";
    EXPECT_EQ(strip->EthernetButton()->toolTip(), session.text);

    session.ethernet = false;
    session.state = 0;
    session.text = QStringLiteral("COM3 (USB)");
    pass();
    EXPECT_FALSE(strip->EthernetButton()->isVisibleTo(strip));
    EXPECT_TRUE(strip->UsbButton()->isVisibleTo(strip));
    EXPECT_EQ(strip->UsbButton()->GetCheck(), 0);
    EXPECT_EQ(strip->UsbButton()->toolTip(), session.text);

    // The session object is still installed but says that it does not exist. Its text is still
    // "COM3 (USB)", so the empty tooltip below proves that the strip asks Exists first and does
    // not show what is left of a dead link.
    session.exists = false;
    pass();
    EXPECT_TRUE(strip->UsbButton()->isVisibleTo(strip)) << "no session: not Ethernet";
    EXPECT_EQ(strip->UsbButton()->GetCheck(), 0);
    EXPECT_TRUE(strip->UsbButton()->toolTip().isEmpty());
    // The session is a local of this test, while the strip lives until the fixture drops the
    // frame. The strip has to let go of it before it disappears.
    strip->SetLinkSession(nullptr);
}

namespace toolbars_test {

// Two standard tabs and user tabs 10000-10002, the user ones renamable.
struct TabBars {
    CDevBarre standard;
    CDevBarre user;
    TabBars()
    {
        // Builds one tab and hands it over to the bar. The tooltip is derived from the name, so
        // "TAB 1" gets "Bulle TAB 1", which the tests compare against.
        const auto add = [](CDevBarre& bar, std::int32_t id, const char* name, bool renamable) {
            auto tab = std::make_unique<CDevBarreFonctionsOnglet>();
            tab->id = id;
            tab->name = QString::fromLatin1(name);
            tab->tooltip = QStringLiteral("Bulle ") + tab->name;
            tab->renamable = renamable ? 1 : 0;
            bar.AddOnglet(std::move(tab));
        };
        add(standard, 1, "TOR", false);
        add(standard, 2, "ANA", false);
        add(user, 10000, "TAB 1", true);
        add(user, 10001, "TAB 2", true);
        // The exception among the user tabs: its renamable flag is 0. The rename test needs it to
        // show that the flag decides, and not merely the tab being in the user's bar.
        add(user, 10002, "TAB 3", false);
    }
};

}  // namespace

// The standard tabs show the names and tooltips that the language's block
// names give them by id; a tab the language does not name, and the user's
// tabs, keep their own.
TEST_F(BarsFixture, TheFunctionBarShowsTheStandardTabsInTheWorkshopsLanguage)
{
    TabBars tabs;
    // Names are given for the standard tab 1 and for the user tab 10000, but none for the standard
    // tab 2. The three possible results are thus covered: a name taken over, a name refused
    // because the tab is the user's, and a tab without a name.
    SetFctTabNames({{1, {QStringLiteral("LOGIC"), QStringLiteral("Logic functions")}},
                    {10000, {QStringLiteral("USER"), QStringLiteral("Not a standard tab")}}});
    // The names are global. A local object restores them when the test ends, also when an ASSERT
    // leaves it early, so that other tests see the catalogue's names.
    struct Reset {
        ~Reset() { ResetFctTabNames(); }
    } reset;
    auto* bar = new CIhmBarFct(tabs.standard, tabs.user);
    Place(*bar, 0xE840);
    bar->resize(400, 40);
    bar->RecalcLayout();
    // Five tabs and three further items: the two scroll arrows and the filler. The left arrow is
    // item 0, so the first tab is item 1.
    ASSERT_EQ(bar->GetItemCount(), 5u + 3u);
    EXPECT_EQ(bar->Item(1)->caption, QStringLiteral("LOGIC"));
    EXPECT_EQ(bar->Item(1)->tooltip, QStringLiteral("Logic functions"));
    ASSERT_NE(bar->Item(1)->window, nullptr);
    EXPECT_EQ(bar->Item(1)->window->accessibleName(), QStringLiteral("LOGIC")) << "the drawn caption is its name";
    EXPECT_EQ(bar->Item(2)->caption, QStringLiteral("ANA"));
    EXPECT_EQ(bar->Item(3)->caption, QStringLiteral("TAB 1")) << "a user's tab keeps the name it was given";
    // The translation is made for the button only. Were it written into the tab, the name in the
    // catalogue would be lost and a change of language could not start from it again.
    EXPECT_EQ(tabs.standard.FindOnglet(1)->name, QStringLiteral("TOR")) << "the catalogue's own name is kept";
}

TEST_F(BarsFixture, TheFunctionBarSelectsRenamesAndScrollsItsTabs)
{
    TabBars tabs;
    auto* bar = new CIhmBarFct(tabs.standard, tabs.user);
    std::vector<std::int32_t> posted;
    // The poster replaces the message to the frame. It records the id without opening the tab, so
    // the open tab does not change during the commands and hovers below.
    bar->SetTabSelectionPoster([&posted](std::int32_t id) { posted.push_back(id); });
    std::vector<PopupEntries> menus;
    int menuAnswer = CIhmBarFct::kRenameEntry;
    // The runner takes the place of the real popup, which would wait for the user. It keeps the
    // entries for the checks and answers with whatever menuAnswer holds at that moment.
    bar->SetMenuRunner([&](const PopupEntries& entries, QPoint) {
        menus.push_back(entries);
        return menuAnswer;
    });
    bool renameOk = true;
    // The new name and tooltip are written even when the answer is false. The bar must therefore
    // go by the returned value: one that took over the strings without looking at it would rename
    // the tab on Cancel.
    bar->SetTabRenamer([&renameOk](int, QString& name, QString& tooltip) {
        name = QStringLiteral("POMPES");
        tooltip = QStringLiteral("Les pompes");
        return renameOk;
    });
    Place(*bar, 0xE840);
    bar->resize(220, 40);
    bar->RecalcLayout();

    ASSERT_EQ(bar->GetItemCount(), 5u + 3u) << "arrows, tabs and filler";
    // Tab commands count from 42030 by position, while items count the left arrow first: command
    // 42030 belongs to item 1, and 42030 + 3 to item 4.
    EXPECT_EQ(bar->Item(1)->command, 42030u);
    EXPECT_EQ(bar->Item(1)->caption, QStringLiteral("TOR"));
    EXPECT_EQ(bar->Item(3)->tooltip, QStringLiteral("Bulle TAB 1"));
    // Positions run on from the standard bar into the user bar: with two standard tabs, the second
    // user tab has position 2 + 1 = 3.
    EXPECT_EQ(tabs.user.FindOnglet(10001)->displayPosition, 3);

    // Commands: a tab's id, nothing for a position without tab.
    bar->OnCommand(42030 + 3);
    // Only five tabs exist, at positions 0 to 4, so position 7 has none. The command is dropped;
    // the list below holds the id 10001 of position 3 and nothing else.
    bar->OnCommand(42030 + 7);
    EXPECT_EQ(posted, std::vector<std::int32_t>{10001});

    // Hover selects only with the left button held.
    posted.clear();
    bar->OnButtonMessage(kMsgButtonHover, 42030 + 1, PackPoint({3, 3}));
    EXPECT_TRUE(posted.empty());
    // Holds the button down on the tab with id 2. The hover message carries no button state of its
    // own, so the bar can tell a drag across the tabs from a plain passage of the mouse by the
    // held button.
    QTest::mousePress(bar->Item(2)->window, Qt::LeftButton);
    bar->OnButtonMessage(kMsgButtonHover, 42030 + 1, PackPoint({3, 3}));
    const int first = bar->FirstVisible();
    bar->OnButtonMessage(kMsgButtonHover, CIhmK7ToolBar::kScrollRight, PackPoint({3, 3}));
    QTest::mouseRelease(bar->Item(2)->window, Qt::LeftButton);
    // One of the two requests comes from the hover, the other from the button's own click. The
    // hover over the right arrow asks for no tab, but scrolls the bar by one.
    EXPECT_EQ(posted, (std::vector<std::int32_t>{2, 2}));
    EXPECT_EQ(bar->FirstVisible(), first + 1);

    // Selection moves the check.
    bar->SelectItem(10000);
    EXPECT_EQ(bar->Item(3)->window->GetCheck(), 1);
    // Selecting another tab must release the former button as well as press the new one: both are
    // looked at, since two checked tabs would leave the open one unclear.
    bar->SelectItem(1);
    EXPECT_EQ(bar->Item(3)->window->GetCheck(), 0);
    EXPECT_EQ(bar->Item(1)->window->GetCheck(), 1);
    EXPECT_EQ(bar->GetCurrentTab()->id, 1);

    // Renaming: only renamable user tabs; OK renames, Cancel keeps.
    bar->OnRightButton(42030 + 0);
    // Position 0 is a standard tab and position 4 is "TAB 3", whose flag forbids renaming. Neither
    // may even open the menu.
    bar->OnRightButton(42030 + 4);
    EXPECT_TRUE(menus.empty());
    renameOk = false;
    // Position 2 is tab 10000, which can be renamed. The menu opens, but the renamer answers false
    // and the name must stay, although the renamer has already filled in "POMPES".
    bar->OnRightButton(42030 + 2);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0][0].text, QStringLiteral("Renommer"));
    EXPECT_EQ(tabs.user.FindOnglet(10000)->name, QStringLiteral("TAB 1"));
    renameOk = true;
    bar->OnRightButton(42030 + 2);
    EXPECT_EQ(tabs.user.FindOnglet(10000)->name, QStringLiteral("POMPES"));
    EXPECT_EQ(bar->Item(3)->caption, QStringLiteral("POMPES"));
    EXPECT_EQ(bar->Item(3)->tooltip, QStringLiteral("Les pompes"));

    // Scrolling right stops at count - 4.
    for (int i = 0; i < 20; ++i)
        bar->OnScrollCommand(CIhmK7ToolBar::kScrollRight);
    // Twenty scrolls are far more than the bar has items. With 8 items the first visible one stops
    // at 4, so the last ones stay in view instead of leaving an empty bar.
    EXPECT_EQ(bar->FirstVisible(), static_cast<int>(bar->GetItemCount()) - 4);
}

// The rename dialog of a tab that is not open: another user tab's name is
// refused, and the open tab stays the checked one, as the palette shows it.
TEST_F(BarsFixture, RenamingAnotherTabRefusesAUserTabsNameAndKeepsTheOpenTab)
{
    TabBars tabs;
    auto* bar = new CIhmBarFct(tabs.standard, tabs.user);
    bar->SetMenuRunner([](const PopupEntries&, QPoint) { return CIhmBarFct::kRenameEntry; });
    Place(*bar, 0xE840);
    // The open tab is 10001 while the one renamed below is 10000. With the same tab in both roles
    // the test could not notice a rename that opens the tab it changes.
    bar->SelectItem(10001);
    std::vector<std::pair<std::string, bool>> okStates;
    // The hook is called in place of the dialog's own loop, so the dialog can be filled in and
    // closed by code. Its returned value stands for the result of the modal run.
    k52::ui::ModalHookScope hook([&okStates](QDialog& shown) {
        auto& dialog = static_cast<CIhmDlgOngletRenommer&>(shown);
        auto* name = dialog.Item<QLineEdit>(36603);
        // "TAB 2" and "TAB 3" belong to other user tabs and are refused. "tab 2" passes, so the
        // comparison minds upper and lower case. "TAB 1" passes because it is the tab's own name,
        // which must not count as a duplicate.
        for (const QString& typed : {QStringLiteral("TAB 2"), QStringLiteral("TAB 3"), QStringLiteral("tab 2"),
                                     QStringLiteral("TAB 1"), QStringLiteral("SIX")}) {
            name->setText(typed);
            okStates.emplace_back(typed.toStdString(), dialog.GetDlgItem(k52::ui::kIdOk)->isEnabled());
        }
        // The field still holds the last name typed, "SIX", and OK takes it. The order of the list
        // above therefore decides the new name: a refused name at the end would leave OK disabled.
        dialog.OnCommand(k52::ui::kIdOk);
        return dialog.result();
    });
    bar->OnRightButton(42030 + 2);

    const std::vector<std::pair<std::string, bool>> expected{
        {"TAB 2", false}, {"TAB 3", false}, {"tab 2", true}, {"TAB 1", true}, {"SIX", true}};
    EXPECT_EQ(okStates, expected);
    EXPECT_EQ(tabs.user.FindOnglet(10000)->name, QStringLiteral("SIX"));
    EXPECT_EQ(bar->Item(3)->caption, QStringLiteral("SIX"));
    // The pointer is tested before it is used, since a rename that rebuilt the bar and lost its
    // selection would give null here and crash the test instead of failing it.
    ASSERT_NE(bar->GetCurrentTab(), nullptr);
    EXPECT_EQ(bar->GetCurrentTab()->id, 10001) << "the open tab stays open";
    EXPECT_EQ(bar->Item(4)->window->GetCheck(), 1);
    EXPECT_EQ(bar->Item(3)->window->GetCheck(), 0);
}

// The open tab's button, clicked or passed over with the button held, asks
// for nothing: the frame would rebuild the palette's buttons for it.
TEST_F(BarsFixture, TheOpenTabClickedAgainSelectsNothing)
{
    TabBars tabs;
    auto* bar = new CIhmBarFct(tabs.standard, tabs.user);
    std::vector<std::int32_t> posted;
    bar->SetTabSelectionPoster([&posted](std::int32_t id) { posted.push_back(id); });
    Place(*bar, 0xE840);
    // The tab is opened by a direct call, which posts nothing, so the list is still empty when the
    // clicks start.
    bar->SelectItem(10000);
    ASSERT_EQ(bar->GetCurrentTab()->id, 10000);

    // First a complete click, then a press with a hover before the release. These are the two ways
    // by which a tab asks to be selected, and both have to notice that the tab is already open.
    QTest::mouseClick(bar->Item(3)->window, Qt::LeftButton);
    QTest::mousePress(bar->Item(3)->window, Qt::LeftButton);
    bar->OnButtonMessage(kMsgButtonHover, 42030 + 2, PackPoint({3, 3}));
    QTest::mouseRelease(bar->Item(3)->window, Qt::LeftButton);
    EXPECT_TRUE(posted.empty()) << "the open tab asked to be selected again";

    // Another tab still asks for itself.
    QTest::mouseClick(bar->Item(1)->window, Qt::LeftButton);
    // A bar that had stopped posting altogether would pass the check above too. This click on tab
    // 1 shows that the silence concerned the open tab only.
    EXPECT_EQ(posted, std::vector<std::int32_t>{1});
}

TEST_F(BarsFixture, ATabCommandReachesTheFrameAsTheTabSelectionMessage)
{
    TabBars tabs;
    auto* bar = new CIhmBarFct(tabs.standard, tabs.user);
    Place(*bar, 0xE840);
    std::vector<std::uintptr_t> selected;
    // No poster is set on the bar here, so the request takes its default way to the frame. The
    // handler receives the id of the tab as the first message parameter.
    frame->Messages().SetHandler(kMsgSelectFunctionTab, [&selected](std::uintptr_t tab, std::intptr_t) {
        selected.push_back(tab);
        return 1L;
    });
    QTest::mouseClick(bar->Item(4)->window, Qt::LeftButton);
    // The bar posts the message and does not send it: the handler runs from the event loop, after
    // the click has been dealt with. Without this call the list would still be empty.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(selected, std::vector<std::uintptr_t>{10001});
}

TEST_F(BarsFixture, TheTitleBlockBarShowsItsTextsWithTheSetOfTheMode)
{
    auto* bar = new CIhmK5BarCartouche;
    bar->SetItemTable();
    Place(*bar, 0xE843);
    ASSERT_EQ(bar->ItemCount(), 7);
    EXPECT_EQ(bar->Item(0).command, 0u);
    EXPECT_EQ(bar->Item(0).MinimumWidth(), 15);
    EXPECT_EQ(bar->Item(6).command, 42023u);

    bar->SetInfoText(1, QStringLiteral("Bloc B12"));
    EXPECT_EQ(bar->GetInfoText(1), QStringLiteral("Bloc B12"));
    // IsShownActive has three answers: active, inactive, or no value when the command shows no
    // text of that kind. Comparing with an optional keeps "inactive" and "no value" apart, which a
    // plain test for false would not.
    EXPECT_EQ(bar->IsShownActive(32978), std::optional<bool>(true));
    // Position 3 takes no text: the call is ignored, its text reads back empty, and the command
    // 32980 has no active or inactive state at all.
    bar->SetInfoText(3, QStringLiteral("ignored"));
    EXPECT_TRUE(bar->GetInfoText(3).isEmpty());
    EXPECT_FALSE(bar->IsShownActive(32980).has_value());

    bar->SetVersion(1, 5);
    EXPECT_EQ(bar->GetVersionText(), QStringLiteral("V: 1.5"));

    bar->SetProgramName(QStringLiteral("POMPAGE"));
    // The program name is shown with the inactive set at first. It takes UpdateItem with true to
    // change it, and false must bring it back.
    EXPECT_EQ(bar->IsShownActive(32976), std::optional<bool>(false));
    EXPECT_EQ(bar->FindButton(32976)->PictureOf(CIhmQu2Button::kNormal).height(), 22) << "drawn over its pieces";
    bar->UpdateItem(32976, true);
    EXPECT_EQ(bar->IsShownActive(32976), std::optional<bool>(true));
    bar->UpdateItem(32976, false);
    EXPECT_EQ(bar->IsShownActive(32976), std::optional<bool>(false));

    // The mode acts on the six buttons together. Each one must be disabled and also redrawn with
    // its inactive set, since a text that still looked active on a disabled button would mislead
    // the user.
    bar->UpdateForEditMode(false);
    for (std::uint32_t command : {33134u, 32976u, 32977u, 32978u, 32979u, 42023u}) {
        ASSERT_NE(bar->FindButton(command), nullptr) << command;
        EXPECT_FALSE(bar->FindButton(command)->isEnabled()) << command;
        EXPECT_EQ(bar->IsShownActive(command), std::optional<bool>(false)) << command;
    }
    bar->UpdateForEditMode(true);
    EXPECT_TRUE(bar->FindButton(42023)->isEnabled());
    EXPECT_EQ(bar->IsShownActive(42023), std::optional<bool>(true));
}

TEST_F(BarsFixture, TheTitleBlockItemsFollowTheCommandUpdateOfTheDocumentsMode)
{
    auto* bar = new CIhmK5BarCartouche;
    bar->SetItemTable();
    Place(*bar, 0xE843);
    const unsigned commands[] = {33134u, 32976u, 32977u, 32978u, 32979u, 42023u};
    // The handlers below capture this flag by reference, so changing it is enough to change the
    // answer of the next update for the six commands.
    bool edition = false;
    k52::ui::CommandTarget document;
    for (unsigned id : commands)
        document.OnUpdate(id, [&edition](k52::ui::CommandState& state) { state.enabled = edition; });
    const k52::ui::CommandRouter router([&document] { return std::vector<const k52::ui::CommandTarget*>{&document}; });
    // Off, on, off again: the first pass alone could succeed with items that were never enabled,
    // and the last one shows that they also go back.
    for (const bool mode : {false, true, false}) {
        edition = mode;
        // The update reaches the buttons through the actions attached to them, as the router does
        // in the running program. UpdateForEditMode is not called here, so the look of the items
        // has to follow from the actions alone.
        for (unsigned id : commands)
            for (QAction* action : bar->FindButton(id)->actions())
                router.UpdateAction(action);
        for (unsigned id : commands) {
            EXPECT_EQ(bar->FindButton(id)->isEnabled(), mode) << id << " " << mode;
            EXPECT_EQ(bar->IsShownActive(id), std::optional<bool>(mode)) << id << " " << mode;
        }
    }
}

TEST(MacroBar, OwnsItsComboBox)
{
    // This test has no fixture to build a frame, so the test application is asked for first: Qt
    // allows no widget before the application object exists.
    FrameTestApp();
    CIhmK5BarMacro bar;
    EXPECT_EQ(bar.Combo().property("controlId").toInt(), 32776);
    EXPECT_EQ(bar.Combo().parentWidget(), &bar);
}

namespace toolbars_test {

// Palette models and wizards by number, each with its own object.
struct FakePalette : IIhmPaletteSource {
    // What the fake tells about one object: its number, whether it is a wizard, whether the
    // program hides it from the palette, and whether one more may be placed. Hidden removes the
    // button, not available only greys it.
    struct Model {
        std::int32_t number;
        bool wizard;
        bool hidden;
        bool available;
    };
    std::vector<Model> models;
    std::vector<std::unique_ptr<CBaseObjet>> objects;
    std::map<CBaseObjet*, Model> byObject;
    // The rectangle of the dragged graphic. Its centre is the drag's anchor: (10 + 53) / 2 gives
    // 31 and (20 + 63) / 2 gives 41 in whole numbers.
    BaseRect graphicRect{10, 20, 53, 63};

    // A new object has joined no tab and been given no identifier: the notes
    // kept of an object gone before, whose address the new one may take,
    // are forgotten.
    void Add(std::int32_t number, bool wizard, bool hidden = false, bool available = true)
    {
        objects.push_back(std::make_unique<CBaseObjet>());
        CBaseObjet* made = objects.back().get();
        byObject[made] = {number, wizard, hidden, available};
        identifiers.erase(made);
        std::erase_if(joined, [made](const auto& join) { return join.first == made; });
    }
    // Counts the requests for entries, so that a test can show that moving the pointer during a
    // drag causes none.
    int entriesAsked = 0;
    // Gives the same list for whatever tab is asked about. Choosing among the entries by the tab's
    // buttons is the work of the palette bar, and the tests check that it does it.
    std::vector<sPaletteEntry> EntriesOf(CDevBarreFonctionsOnglet&) override
    {
        ++entriesAsked;
        std::vector<sPaletteEntry> entries;
        for (const auto& object : objects) {
            const Model& m = byObject[object.get()];
            sPaletteEntry entry;
            entry.object = object.get();
            entry.wizard = m.wizard;
            entry.number = m.number;
            entry.hidden = m.hidden;
            // A wizard has no caption, a block has "B" and its number. The captions alone thus
            // tell the two kinds apart when both have a place on the bar.
            entry.caption = m.wizard ? QString() : QStringLiteral("B%1").arg(m.number);
            entry.tooltip = QStringLiteral("Bulle %1").arg(m.number);
            entries.push_back(entry);
        }
        return entries;
    }
    bool IsAvailable(CBaseObjet* object) override { return byObject[object].available; }
    // A new graphic for each call, with no record kept here: whoever asks for it has to own it.
    CGfxObjet* CreateDragGraphic(CBaseObjet*) override
    {
        auto* graphic = new CGfxObjet;
        graphic->SetRect(graphicRect);
        return graphic;
    }
    bool IsMacroModel(CBaseObjet*) override { return false; }
    QString NameOf(CBaseObjet* object) override { return QStringLiteral("Macro %1").arg(byObject[object].number); }
    // An identifier set by a test or by an export goes before the default one, which is "M" and
    // the number: 1500 gives "M1500".
    QString IdentifierOf(CBaseObjet* object) override
    {
        const auto given = identifiers.find(object);
        return given != identifiers.end() ? given->second : QStringLiteral("M%1").arg(byObject[object].number);
    }
    // Keeps the number and the tab's id as a pair, so a test can check both that the right block
    // was forgotten and that it was for the right tab.
    void ForgetTab(CBaseObjet* object, CDevBarreFonctionsOnglet& tab) override
    {
        forgotten.emplace_back(byObject[object].number, tab.id);
    }
    // Takes the macro out of the library and, when a user bar is given, takes its buttons from the
    // user tabs. The object itself stays in the list, so pointers that the bar still holds remain
    // valid, and EntriesOf goes on naming it.
    void DestroyMacro(CBaseObjet* object) override
    {
        const std::int32_t number = byObject[object].number;
        destroyed.push_back(number);
        if (userBar)
            for (const auto& tab : userBar->Onglets())
                tab->RemoveBouton(number, 2);
        // Erasing invalidates the iterator of the erased element, so the loop goes on from the one
        // that erase returns. More than one identifier may lead to the same key, hence no stop at
        // the first.
        for (auto it = library.begin(); it != library.end();)
            it = it->second.key == number ? library.erase(it) : std::next(it);
    }
    // Reconfigurations: the dialog's answer and identifier, the export's.
    struct Body : IIhmMacroBody {
        FakePalette& palette;
        explicit Body(FakePalette& p) : palette(p) {}
        // Records whether the dialog was asked to stay silent and answers as the test decided. The
        // answer false stands for Cancel.
        bool Configure(bool silent) override
        {
            palette.configured.push_back(silent);
            return palette.dialogOk;
        }
        QString Identifier() override { return palette.configuredIdentifier; }
        // A refusal fills in the error and adds nothing to the library, but the attempt is
        // recorded in both cases. The tests can therefore tell an export that failed from one that
        // was not tried.
        bool Export(QString& error) override
        {
            palette.exported.push_back(palette.configuredIdentifier);
            if (!palette.exportOk) {
                error = QStringLiteral("export failed");
                return false;
            }
            // The library's new wizard for it.
            palette.Add(palette.nextKey, true);
            CBaseObjet* made = palette.objects.back().get();
            // Has to come after Add, which forgets the identifier of any object at the new
            // address. Set before, the name would be lost at once and the default one would come
            // back.
            palette.identifiers[made] = palette.configuredIdentifier;
            palette.library[palette.configuredIdentifier] = {made, static_cast<std::uint16_t>(palette.nextKey), true,
                                                             palette.configuredIdentifier};
            return true;
        }
    };
    bool CanReconfigure() override { return reconfigurable; }
    int StoredFormat(CBaseObjet* object) override
    {
        // A macro without an entry counts as format 71, which the palette takes as current. Tests
        // give a lower number to make one look old.
        const auto found = formats.find(byObject[object].number);
        return found == formats.end() ? 71 : found->second;
    }
    std::map<std::int32_t, int> formats;
    std::unique_ptr<IIhmMacroBody> LoadMacroBody(CBaseObjet*, CIhmDragSource&, bool) override
    {
        return std::make_unique<Body>(*this);
    }
    // A kept macro comes back as a new wizard of the library.
    struct Kept : IIhmKeptMacro {
        FakePalette& palette;
        QString identifier;
        // The identifier is copied when the macro is kept. PutBack runs after DestroyMacro and an
        // export have changed the library, and must not need to look anything up there.
        Kept(FakePalette& p, QString id) : palette(p), identifier(std::move(id)) {}
        // The macro returns under its old identifier but with a new object and a new key. Buttons
        // that held the old number do not find it any more, so the palette has to renumber them.
        sLibraryMacro PutBack() override
        {
            palette.putBack.push_back(identifier);
            palette.Add(palette.nextKey, true);
            CBaseObjet* made = palette.objects.back().get();
            palette.identifiers[made] = identifier;
            return palette.library[identifier] = {made, static_cast<std::uint16_t>(palette.nextKey), true, identifier};
        }
    };
    std::unique_ptr<IIhmKeptMacro> KeepMacro(CBaseObjet* object) override
    {
        // A null result says that no copy could be made. The palette must then leave the macro
        // alone, because nothing could bring it back after a failed export.
        return keepOk ? std::make_unique<Kept>(*this, IdentifierOf(object)) : nullptr;
    }
    // False by default, as for a program without a configuration dialog: the menu entry is greyed
    // and old formats are left as they are.
    bool reconfigurable = false;
    bool dialogOk = true;
    bool exportOk = true;
    bool keepOk = true;
    QStringList putBack;
    QString configuredIdentifier;
    // The key given to a wizard that is exported or put back. It is not advanced, so two macros
    // rewritten in one test both get 1600.
    std::int32_t nextKey = 1600;
    std::vector<bool> configured;
    QStringList exported;
    // Null unless a test sets it. DestroyMacro then touches no tab, and a button that disappears
    // was removed by the palette itself.
    CDevBarre* userBar = nullptr;
    std::map<CBaseObjet*, QString> identifiers;
    // Drops: what the next record holds, or a stream failure.
    sPaletteDrop LoadDrop(CBaseBuffer&, CIhmDragSource* exporter) override
    {
        // The exporter is recorded before the failure is thrown, so a damaged record also shows
        // whether the caller meant to let the load write into the library.
        exporters.push_back(exporter);
        if (damaged)
            ThrowBaseException(CBaseException::kUnexpectedData);
        // The contents of the buffer are ignored: the test decides what was dropped. One valid
        // record can thus serve for every case, as long as the palette accepts its header.
        return dropped;
    }
    bool BelongsTo(CBaseObjet* object, CDevBarreFonctionsOnglet& tab) override
    {
        // Both the object and the tab's id must agree. Joining one tab says nothing about another
        // one.
        return std::find(joined.begin(), joined.end(), std::make_pair(object, tab.id)) != joined.end();
    }
    void JoinTab(CBaseObjet* object, CDevBarreFonctionsOnglet& tab) override { joined.emplace_back(object, tab.id); }
    sLibraryMacro LibraryMacro(const QString& identifier) override
    {
        const auto found = library.find(identifier);
        // An unknown identifier gives an empty record whose wizard is null, and that is how the
        // palette sees that the library lacks the macro.
        return found == library.end() ? sLibraryMacro{} : found->second;
    }
    // Searches by number and gives null when there is none. A number used by two objects gives the
    // one with the lower address, so tests keep the numbers they look up unique.
    CBaseObjet* Object(std::int32_t number)
    {
        for (auto& [object, model] : byObject)
            if (model.number == number)
                return object;
        return nullptr;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> forgotten;
    std::vector<std::int32_t> destroyed;
    sPaletteDrop dropped;
    bool damaged = false;
    std::vector<CIhmDragSource*> exporters;
    std::vector<std::pair<CBaseObjet*, std::int32_t>> joined;
    std::map<QString, sLibraryMacro> library;
};

struct FrameMaker : IIhmSelectionTransfer {
    void CollectDragRects(CGfxGestSelection&, BaseRect&, CIhmDragRect*, int) override {}
    void MaskLockedMacros(CGfxGestSelection&, IFctDocument*) override {}
    // The selection that is dragged needs an object around the graphic. A plain new one is enough,
    // and the caller owns it.
    CBaseObjet* CreateFrameFor(CGfxObjet&) override { return new CBaseObjet; }
};

struct RecordingDrag : IIhmDragRunner {
    std::vector<QByteArray> records;
    // Takes the place of the real drag, which would run its own loop until the mouse is released.
    // The data is destroyed on return, so its record is copied out first; data without a record
    // leaves an empty array.
    void Run(QWidget*, std::unique_ptr<QMimeData> data) override
    {
        records.push_back(TransferRecordOf(data.get()).value_or(QByteArray()));
    }
};

// A function bar on one user tab holding the given buttons.
struct PaletteFixture : BarsFixture {
    PaletteFixture()
    {
        auto tab = std::make_unique<CDevBarreFonctionsOnglet>();
        tab->id = 10000;
        tab->type = CDevBarreFonctionsOnglet::kUser;
        tab->name = QStringLiteral("TAB 1");
        // The bar takes over the tab and returns a plain pointer to it. The tests change the tab
        // through this pointer, which stays good as long as the bar keeps the tab.
        userTab = user.AddOnglet(std::move(tab));
        SetSelectionTransfer(&frames);
        SetDragRunner(&drags);
    }
    ~PaletteFixture() override
    {
        SetSelectionTransfer(nullptr);
        SetDragRunner(nullptr);
    }
    // The order matters: the function bar comes first and opens the user tab, because the palette
    // takes its contents from the open tab when it reloads. Buttons added after this call do not
    // show until the next Reload.
    CIhmBarFBD& Palette()
    {
        functionBar = new CIhmBarFct(standard, user);
        Place(*functionBar, 0xE840);
        functionBar->SelectItem(10000);
        palette = new CIhmBarFBD(*functionBar, source);
        Place(*palette, 0xE841);
        // Wide enough for the few blocks of most tests. Those about scrolling make the bar
        // narrower themselves.
        palette->resize(1200, 50);
        palette->Reload();
        return *palette;
    }
    // The standard bar's macro tab (id 2), empty.
    CDevBarreFonctionsOnglet* AddMacroTab()
    {
        auto tab = std::make_unique<CDevBarreFonctionsOnglet>();
        tab->id = 2;
        tab->type = CDevBarreFonctionsOnglet::kMacros;
        // The id 2 is what the tests pass to SelectItem. Both of them add this tab before they
        // call Palette, so the function bar is built with a button for it.
        return standard.AddOnglet(std::move(tab));
    }
    // The kind says what the number means: 0 is a block, 2 a macro or wizard. The same number may
    // be used for both without the two being taken for each other.
    void Button(std::int32_t number, std::int32_t kind)
    {
        userTab->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(number, kind));
    }

    CDevBarre standard;
    CDevBarre user;
    CDevBarreFonctionsOnglet* userTab = nullptr;
    FakePalette source;
    FrameMaker frames;
    RecordingDrag drags;
    CIhmBarFct* functionBar = nullptr;
    CIhmBarFBD* palette = nullptr;
};

}  // namespace

TEST_F(PaletteFixture, TheTabsButtonsBecomeOneItemPerVisibleMatch)
{
    source.Add(11, false);
    source.Add(12, false, true);          // hidden from the palette
    source.Add(13, false, false, false);  // no further block may be placed
    source.Add(500, true);
    source.Add(501, true, true);          // hidden wizard
    source.Add(502, true, false, false);  // not available
    // The order of the buttons differs on purpose from the order in which the source lists its
    // models, since the bar has to follow the tab.
    Button(13, 0);
    Button(500, 2);
    Button(12, 0);
    Button(11, 0);
    Button(501, 2);
    Button(502, 2);
    Button(11, 2);  // a wizard button matches wizards only

    CIhmBarFBD& bar = Palette();
    // Of the seven buttons three give no item: 12 and 501 are hidden, and the second button 11
    // looks for a wizard of that number. There remain 13, 500, 11 and 502, in the tab's order.
    ASSERT_EQ(bar.GetItemCount(), 4u + 2u) << "the blocks between the scroll arrows";
    EXPECT_EQ(bar.Item(0)->command, CIhmK7ToolBar::kScrollLeft);
    EXPECT_EQ(bar.Item(5)->command, CIhmK7ToolBar::kScrollRight);
    const std::vector<QString> captions{"B13", "", "B11", ""};
    for (unsigned i = 0; i < 4; ++i) {
        // Commands count from 42061 over the visible items only. A button without a match uses no
        // number, so the block 11, fourth on the tab, has 42063.
        EXPECT_EQ(bar.Item(1 + i)->command, 42061 + i);
        EXPECT_EQ(bar.Item(1 + i)->caption, captions[i]) << i;
        EXPECT_EQ(bar.Item(1 + i)->width, 43);
        EXPECT_EQ(bar.GetButtonWindow(42061 + i), bar.Item(1 + i)->window) << i;
    }
    EXPECT_EQ(bar.Item(2)->tooltip, QStringLiteral("Bulle 500"));
    // Blocks 13 and 502 are shown although they cannot be placed, but their buttons are disabled.
    // That differs from the hidden ones, which get no item.
    EXPECT_FALSE(bar.GetButtonWindow(42061)->isEnabled());
    EXPECT_TRUE(bar.GetButtonWindow(42062)->isEnabled());
    EXPECT_FALSE(bar.GetButtonWindow(42064)->isEnabled());
    EXPECT_EQ(bar.GetButtonWindow(42062)->GetCheck(), 1);
    // The first number after the palette's range and the last one before it: neither has a button,
    // and the lookup must answer null instead of reading outside its items.
    EXPECT_EQ(bar.GetButtonWindow(42112), nullptr);
    EXPECT_EQ(bar.GetButtonWindow(42060), nullptr);
}

// Whether the block's whole button shows on the bar.
static bool WholeButtonShows(const CIhmToolBarItem& item)
{
    // Compares the part that can be seen with the item's full width, because a button cut off at
    // the edge of the bar is not hidden and would otherwise count as reachable.
    return item.window && !item.window->isHidden() && item.window->VisibleSize().width() == item.width;
}

// Docked narrower than its blocks, the palette shows the rest by its arrows;
// it asks for the room of all of them, and floated it takes that room.
TEST_F(PaletteFixture, ANarrowPaletteReachesEveryBlockByItsArrowsAndFloatsAtItsNaturalWidth)
{
    constexpr unsigned kBlocks = 9;
    for (unsigned i = 0; i < kBlocks; ++i) {
        source.Add(100 + static_cast<std::int32_t>(i), false);
        Button(100 + static_cast<std::int32_t>(i), 0);
    }
    CIhmBarFBD& bar = Palette();
    ASSERT_EQ(bar.GetItemCount(), kBlocks + 2);
    const CIhmToolBarItem* left = bar.Item(0);
    const CIhmToolBarItem* right = bar.Item(kBlocks + 1);
    ASSERT_TRUE(left->window && right->window);
    // Each block takes 44 pixels, 43 for the button and 1 of spacing, so the nine need 396. The
    // arrows come with a pixel each.
    EXPECT_EQ(bar.sizeHint().width(), left->width + 1 + int(kBlocks) * 44 + right->width + 1 + 1)
        << "one pixel past the last item: a row that ends there counts as full";

    bar.resize(200, bar.height());
    bar.RecalcLayout();  // the frame is not shown: no size message
    std::set<unsigned> reached;
    // At most ten clicks for nine blocks. The bound keeps the test from running on for ever if the
    // arrow never greys, and the check of the set then reports the blocks that were not reached.
    for (unsigned click = 0; click <= kBlocks; ++click) {
        for (unsigned i = 1; i <= kBlocks; ++i)
            if (WholeButtonShows(*bar.Item(i)))
                reached.insert(i);
        // The arrow is disabled once the last block is in view. Stopping here also avoids clicks
        // that a disabled button would ignore.
        if (!right->window->isEnabled())
            break;
        QTest::mouseClick(right->window, Qt::LeftButton);
    }
    EXPECT_EQ(reached.size(), kBlocks) << "every block shown whole after the right arrow's clicks";
    EXPECT_FALSE(WholeButtonShows(*bar.Item(1))) << "scrolled out";
    // Block buttons start a drag when they are pressed. The arrows are buttons of the same bar, so
    // it must be checked that a click on them does not put a block in the drag record.
    EXPECT_TRUE(drags.records.empty()) << "an arrow scrolls, it drags nothing";
    for (unsigned click = 0; click <= kBlocks && left->window->isEnabled(); ++click)
        QTest::mouseClick(left->window, Qt::LeftButton);
    EXPECT_EQ(bar.FirstVisible(), 0);
    EXPECT_TRUE(WholeButtonShows(*bar.Item(1)));

    // The platform bar that Place created is a dock widget and the parent of the palette; floating
    // it is what the user does by pulling the bar off the frame.
    auto* dock = qobject_cast<QDockWidget*>(bar.parentWidget());
    ASSERT_NE(dock, nullptr);
    dock->setFloating(true);
    dock->show();
    QCoreApplication::sendPostedEvents();
    EXPECT_GE(bar.width(), bar.sizeHint().width());
    for (unsigned i = 1; i <= kBlocks; ++i)
        EXPECT_TRUE(WholeButtonShows(*bar.Item(i))) << "floating, block " << i;
    // With all blocks in view the arrow has to be greyed again, although it was usable while the
    // bar was narrow.
    EXPECT_FALSE(right->window->isEnabled()) << "nothing left to scroll to";
}

TEST_F(PaletteFixture, ATabOfSixtyMatchesShowsFiftyOneItemsInItsRange)
{
    source.Add(7, false);
    // Sixty buttons for one block: matches are not reduced to one per block, so the limit is
    // reached with a single model.
    for (int i = 0; i < 60; ++i)
        Button(7, 0);
    CIhmBarFBD& bar = Palette();
    ASSERT_EQ(bar.GetItemCount(), 51u + 2u) << "with the scroll arrows";
    // The last of the 51 blocks has 42061 + 50 = 42111, directly before 42112, which is already
    // the command of the zoom-in button. More items would run into it.
    EXPECT_EQ(bar.Item(51)->command, 42111u);
}

TEST_F(PaletteFixture, AButtonDragsItsBlockFromThePaletteAndAFullUserTabTakesNoDrop)
{
    source.Add(11, false);
    source.Add(13, false, false, false);
    Button(11, 0);
    Button(13, 0);
    CIhmBarFBD& bar = Palette();

    // The command 42062 is block 13, which may not be placed any more. The drag must be refused
    // before anything is put in a record.
    EXPECT_FALSE(bar.StartDragFromButton(42062)) << "disabled";
    EXPECT_TRUE(drags.records.empty());
    bar.OnButtonMessage(kMsgButtonDragStart, 42061, 1);
    ASSERT_EQ(drags.records.size(), 1u);
    const QByteArray& record = drags.records[0];
    // The record is read at fixed offsets in little-endian order: the window at 19, the kind at
    // 23, the transfer byte at 27. The window lets a target recognise that the drag comes from
    // this same palette.
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(record.constData() + 19), bar.GetWindowHandle());
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(record.constData() + 23), kDndKindPalette);
    EXPECT_EQ(static_cast<std::uint8_t>(record[27]), kTransferDrag);
    // No drag rectangles here (10 bytes), then the selection: kind, id,
    // a 16-bit count and the anchor at the graphic's centre.
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(record.constData() + 38), 0x80000002u);
    // The anchor follows the three fields named above: 38 + 4 + 4 + 2 = 48 for x, and 52 for y.
    // Its values 31 and 41 are the centre of the fake's rectangle.
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(record.constData() + 48), 31);
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(record.constData() + 52), 41);
    EXPECT_EQ(bar.GetSelection()->GetCount(), 0) << "the frame went with the drag";

    // Hover: the frame around the button, cleared when the mouse leaves.
    bar.OnButtonMessage(kMsgButtonHover, 42061, PackPoint({3, 3}));
    // A packed position means that the mouse is over the button, and 0 in its place that it has
    // left.
    EXPECT_EQ(bar.HighlightedCommand(), 42061u);
    EXPECT_EQ(bar.HighlightRect(), bar.GetButtonWindow(42061)->geometry());
    bar.OnButtonMessage(kMsgButtonHover, 42061, 0);
    EXPECT_EQ(bar.HighlightedCommand(), 0u);
    EXPECT_TRUE(bar.HighlightRect().isEmpty());

    // The palette's own record of a block that its user tab lacks: accepted;
    // a full tab: not.
    source.Add(12, false);
    // Block 12 is known to the source but has no button on the tab, so nothing but the tab's room
    // can decide whether the drop is accepted.
    source.dropped.blocks = 1;
    source.dropped.model = source.Object(12);
    source.dropped.modelNumber = 12;
    auto data = MakeTransferMimeData(record);
    EXPECT_EQ(bar.OnDragEnter(data.get(), kKeyLeftButton, {5, 5}), kDropEffectCopy);
    for (int i = static_cast<int>(userTab->Boutons().size()); i < CIhmBarFBD::kMaxUserTabButtons; ++i)
        Button(11, 0);
    // The tab was filled after the drag had entered and been accepted. The next move must refuse
    // it all the same, and so must a new entry.
    EXPECT_EQ(bar.OnDragOver(kKeyLeftButton, {6, 6}), kDropEffectNone);
    EXPECT_EQ(bar.OnDragEnter(data.get(), kKeyLeftButton, {5, 5}), kDropEffectNone);
    QMimeData other;
    other.setData(QStringLiteral("text/plain"), record);
    // The tab is emptied so that lack of room cannot be the reason for the refusal: the bytes are
    // a good record, but the data offers them under another format.
    userTab->DeleteAllBoutons();
    EXPECT_EQ(bar.OnDragEnter(&other, kKeyLeftButton, {5, 5}), kDropEffectNone);
}

namespace toolbars_test {
// Records each question or message with its type and answers with the preset value. Texts come
// from the program's real string table, so the tests compare what the user would read.
struct RecordingUi : IBaseUserInteraction {
    QStringList shown;
    std::vector<std::uint32_t> types;
    int answer = kBaseIdNo;
    QString LoadResString(uint32_t number) override { return ::LoadShellString(number); }
    int MessageBoxText(const QString& text, uint32_t type) override
    {
        shown << text;
        types.push_back(type);
        return answer;
    }
    void ShowDeletedFunctions(const QStringList&, bool) override {}
};

// Reduces a menu to its ids and whether each is enabled. Separators have the id 0 and are left
// out, so moving one does not disturb the comparisons.
std::vector<std::pair<int, bool>> States(const PopupEntries& menu)
{
    std::vector<std::pair<int, bool>> states;
    for (const sPopupEntry& entry : menu)
        if (entry.id != 0)
            states.emplace_back(entry.id, entry.enabled);
    return states;
}
}  // namespace

TEST_F(PaletteFixture, TheMenuRemovesFromUserTabsAndDestroysLibraryMacrosOnlyWhenConfirmed)
{
    RecordingUi ui;
    SetBaseUserInteraction(&ui);
    source.Add(11, false);
    source.Add(1500, true);
    Button(11, 0);
    Button(1500, 2);
    CIhmBarFBD& bar = Palette();
    std::vector<std::int32_t> posted;
    bar.SetTabChangePoster([&posted](std::int32_t id) { posted.push_back(id); });

    // A user tab: only removing.
    EXPECT_EQ(States(bar.BuildContextMenu(42061)),
              (std::vector<std::pair<int, bool>>{{1, true}, {2, false}, {3, false}}));
    int chosen = CIhmBarFBD::kMenuRemove;
    // The choice is captured by reference, so that the last part of the test can change it without
    // a new runner.
    bar.SetMenuRunner([&chosen](const PopupEntries&, QPoint) { return chosen; });
    bar.ShowContextMenu(42061);
    // Removing from a user tab tells the source to forget this tab for the block, takes the button
    // off and posts the change. The macro beside it keeps its button.
    EXPECT_EQ(source.forgotten, (std::vector<std::pair<std::int32_t, std::int32_t>>{{11, 10000}}));
    EXPECT_FALSE(userTab->HasBouton(11, 0));
    EXPECT_TRUE(userTab->HasBouton(1500, 2));
    EXPECT_EQ(posted, std::vector<std::int32_t>{10000});
    EXPECT_TRUE(ui.shown.isEmpty()) << "no question for a user tab";

    // The macro tab: removing asks first, No keeps everything.
    userTab->type = CDevBarreFonctionsOnglet::kMacros;
    // The tab's type was changed behind the bar's back, so the bar has to read it again. Only the
    // macro is left: the block's button was removed above.
    bar.Reload();
    ASSERT_EQ(bar.GetItemCount(), 1u + 2u);
    EXPECT_EQ(States(bar.BuildContextMenu(42061)),
              (std::vector<std::pair<int, bool>>{{1, true}, {2, false}, {3, false}, {4, false}}))
        << "help greyed without a sheet";
    posted.clear();
    ui.answer = kBaseIdNo;
    bar.ShowContextMenu(42061);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].contains(QStringLiteral("Macro 1500 (identifiant M1500)")));
    // The second button, No, is the default one, so pressing Enter by habit does not destroy a
    // macro of the library.
    EXPECT_EQ(ui.types[0], kBaseMbYesNo | kBaseMbIconWarning | kBaseMbDefButton2);
    EXPECT_TRUE(source.destroyed.empty());
    EXPECT_TRUE(userTab->HasBouton(1500, 2));
    EXPECT_TRUE(posted.empty());

    ui.answer = kBaseIdYes;
    bar.ShowContextMenu(42061);
    // DestroyMacro has no user bar here and touches no tab, so the button checked below must have
    // been removed by the palette itself.
    EXPECT_EQ(source.destroyed, std::vector<std::int32_t>{1500});
    EXPECT_FALSE(userTab->HasBouton(1500, 2));
    EXPECT_EQ(posted, std::vector<std::int32_t>{10000});

    // An entry the menu greys does nothing even when answered.
    chosen = CIhmBarFBD::kMenuHelp;
    bar.ShowContextMenu(42061);
    SetBaseUserInteraction(nullptr);
}

TEST_F(PaletteFixture, DropsAddWhatAUserTabLacksAndTheMacroTabTakesMacrosIntoTheLibrary)
{
    RecordingUi ui;
    ui.answer = kBaseIdOk;
    SetBaseUserInteraction(&ui);
    source.Add(11, false);
    source.Add(12, false);
    source.Add(1500, true);
    Button(11, 0);
    CIhmBarFBD& bar = Palette();
    // The source is told that block 11 belongs to this tab, as it would be after a drop. The first
    // case relies on it.
    source.JoinTab(source.Object(11), *userTab);
    std::vector<std::int32_t> posted;
    bar.SetTabChangePoster([&posted](std::int32_t id) { posted.push_back(id); });
    // A record of the palette's own, whatever it holds for the source.
    bar.OnButtonMessage(kMsgButtonDragStart, 42061, 1);
    ASSERT_EQ(drags.records.size(), 1u);
    const auto data = MakeTransferMimeData(drags.records[0]);
    source.library[QStringLiteral("LIB")] = {source.Object(1500), 1500, false, QStringLiteral("LIB")};

    const auto block = [this](std::int32_t number, int blocks = 1) {
        sPaletteDrop drop;
        drop.blocks = blocks;
        drop.model = source.Object(number);
        drop.modelNumber = number;
        return drop;
    };
    // An empty identifier is marked as refused, which is how the loader reports a macro whose
    // identifier cannot be used.
    const auto macro = [](const char* identifier) {
        sPaletteDrop drop;
        drop.blocks = 1;
        drop.macro = true;
        drop.macroIdentifier = QString::fromLatin1(identifier);
        drop.identifierRefused = drop.macroIdentifier.isEmpty();
        return drop;
    };
    // The cases run one after the other on the same tab without clearing it, so the buttons add
    // up: each list holds what the earlier cases have left. A case moved or removed changes the
    // lists after it.
    struct Case {
        const char* name;
        std::int32_t tabType;
        sPaletteDrop drop;
        bool damaged;
        std::uint32_t entered;
        std::vector<std::pair<std::int32_t, std::int32_t>> buttonsAfter;  // number, kind
        bool posted;
        QStringList shown;
    };
    const std::int32_t user = CDevBarreFonctionsOnglet::kUser;
    const std::int32_t macros = CDevBarreFonctionsOnglet::kMacros;
    QString unexpected;
    // The expected text is taken from the exception class itself, so the test does not repeat its
    // wording. The damaged record shows it twice, once on entering and once on dropping.
    CBaseException(CBaseException::kUnexpectedData).GetErrorMessage(unexpected);
    const Case cases[] = {
        {"a block the tab shows", user, block(11), false, kDropEffectNone, {{11, 0}}, false, {}},
        {"a new block", user, block(12), false, kDropEffectCopy, {{11, 0}, {12, 0}}, true, {}},
        {"two blocks", user, block(12, 2), false, kDropEffectNone, {{11, 0}, {12, 0}}, false, {}},
        {"a library macro", user, macro("LIB"), false, kDropEffectCopy, {{11, 0}, {12, 0}, {1500, 2}}, true, {}},
        {"a macro not in the library", user, macro("NEW"), false, kDropEffectNone, {{11, 0}, {12, 0}, {1500, 2}},
         false, {}},
        {"a block on the macro tab", macros, block(12), false, kDropEffectNone, {{11, 0}, {12, 0}, {1500, 2}}, false,
         {}},
        {"a macro without identifier on the macro tab", macros, macro(""), false, kDropEffectCopy,
         {{11, 0}, {12, 0}, {1500, 2}}, false, {LoadShellString(36717).replace(QStringLiteral("%s"), QString())}},
        {"a damaged record", user, block(12), true, kDropEffectNone, {{11, 0}, {12, 0}, {1500, 2}}, false,
         {unexpected, unexpected}},
    };
    for (const Case& c : cases) {
        userTab->type = c.tabType;
        source.dropped = c.drop;
        source.damaged = c.damaged;
        source.exporters.clear();
        ui.shown.clear();
        posted.clear();
        EXPECT_EQ(bar.OnDragEnter(data.get(), kKeyLeftButton, {5, 5}), c.entered) << c.name;
        // The move is tested only after an accepted entry, since a refused drag has nothing to go
        // on with.
        if (c.entered != kDropEffectNone) {
            EXPECT_EQ(bar.OnDragOver(kKeyLeftButton, {6, 6}), c.entered) << c.name;
        }
        // The drop is sent even when the entry was refused. It must decide again for itself:
        // relying on the answer to the entry would add a button in the refused cases.
        bar.OnDrop(data.get(), kDropEffectCopy, {6, 6});
        std::vector<std::pair<std::int32_t, std::int32_t>> buttons;
        for (const auto& button : userTab->Boutons())
            buttons.emplace_back(button->number, button->kind);
        EXPECT_EQ(buttons, c.buttonsAfter) << c.name;
        EXPECT_EQ(posted, c.posted ? std::vector<std::int32_t>{10000} : std::vector<std::int32_t>{}) << c.name;
        EXPECT_EQ(ui.shown, c.shown) << c.name;
        // Only the macro tab's drop writes into the library.
        ASSERT_FALSE(source.exporters.empty()) << c.name;
        // The last load of each case is the one of the drop. On a user tab it gets no exporter, so
        // a macro that the library lacks cannot slip into it that way.
        EXPECT_EQ(source.exporters.back() != nullptr, c.tabType == macros) << c.name;
    }
    // The last button is the library macro. It keeps the identifier as well as the number, because
    // the number changes when the macro is rewritten and the name finds it again.
    EXPECT_EQ(userTab->Boutons().back()->wizardName, QStringLiteral("M1500"));
    SetBaseUserInteraction(nullptr);
}

// A user tab read from the last run's settings holds its buttons before
// the palette knows the tab as their blocks' owner: the same block dropped
// again adds no second button beside the first.
TEST_F(PaletteFixture, ABlockWhoseButtonTheTabKeptIsNotAddedTwice)
{
    source.Add(11, false);
    source.Add(12, false);
    // The button is added without JoinTab, so BelongsTo answers false for block 11. The palette
    // has to look at the tab's buttons as well.
    Button(11, 0);
    CIhmBarFBD& bar = Palette();
    bar.OnButtonMessage(kMsgButtonDragStart, 42061, 1);
    ASSERT_EQ(drags.records.size(), 1u);
    const auto data = MakeTransferMimeData(drags.records[0]);
    // Block 12 is the counter-check: it is dropped in the same way but has no button yet, so it
    // must be accepted and come after 11.
    for (const std::int32_t number : {11, 12}) {
        source.dropped = {};
        source.dropped.blocks = 1;
        source.dropped.model = source.Object(number);
        source.dropped.modelNumber = number;
        EXPECT_EQ(bar.OnDragEnter(data.get(), kKeyLeftButton, {5, 5}), number == 11 ? kDropEffectNone : kDropEffectCopy)
            << number;
        bar.OnDrop(data.get(), kDropEffectCopy, {6, 6});
    }
    std::vector<std::int32_t> numbers;
    for (const auto& button : userTab->Boutons())
        numbers.push_back(button->number);
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{11, 12}));
}

// A user tab's room of 32 buttons counts those whose block or macro exists,
// shown or hidden by the program: a button whose block is gone (its plug-in
// library removed) stays on the tab but leaves its room to another block.
TEST_F(PaletteFixture, AButtonWhoseBlockIsGoneLeavesItsRoomOnAUserTab)
{
    source.Add(11, false);
    source.Add(12, false);
    source.Add(13, false, true);  // hidden by the program
    source.Add(1500, true);
    Button(11, 0);
    CIhmBarFBD& bar = Palette();
    bar.OnButtonMessage(kMsgButtonDragStart, 42061, 1);
    ASSERT_EQ(drags.records.size(), 1u);
    const auto data = MakeTransferMimeData(drags.records[0]);
    const struct Case {
        const char* name;
        std::int32_t number;  // the tab's 32nd button
        std::int32_t kind;
        std::uint32_t entered;
    } cases[] = {
        {"a block gone", 77, 0, kDropEffectCopy},
        {"a macro gone", 1501, 2, kDropEffectCopy},
        {"a block hidden", 13, 0, kDropEffectNone},
        {"a macro", 1500, 2, kDropEffectNone},
        {"a block shown", 11, 0, kDropEffectNone},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty tab. The joined list is cleared too, because an accepted
        // drop of block 12 would otherwise make the next case refuse it as already present.
        userTab->DeleteAllBoutons();
        source.joined.clear();
        // Counting from 1 gives 31 buttons of block 11; the one of the case is the 32nd, so it
        // alone decides whether there is room.
        for (int i = 1; i < CIhmBarFBD::kMaxUserTabButtons; ++i)
            Button(11, 0);
        Button(c.number, c.kind);
        source.dropped = {};
        source.dropped.blocks = 1;
        source.dropped.model = source.Object(12);
        source.dropped.modelNumber = 12;
        EXPECT_EQ(bar.OnDragEnter(data.get(), kKeyLeftButton, {5, 5}), c.entered) << c.name;
        EXPECT_EQ(bar.OnDragOver(kKeyLeftButton, {6, 6}), c.entered) << c.name;
        bar.OnDrop(data.get(), kDropEffectCopy, {6, 6});
        const bool added = c.entered == kDropEffectCopy;
        // An accepted drop gives 33 buttons: the one without a block is not replaced, the new
        // button is put after it. It may work again if its block comes back.
        ASSERT_EQ(userTab->Boutons().size(), std::size_t(CIhmBarFBD::kMaxUserTabButtons) + (added ? 1 : 0)) << c.name;
        // Index 31 is the 32nd button. It must be the same one after the drop, accepted or not.
        EXPECT_EQ(userTab->Boutons()[31]->number, c.number) << c.name << ": the button kept";
        if (added) {
            EXPECT_EQ(userTab->Boutons().back()->number, 12) << c.name;
        }
    }
}

// A block dragged over a user tab: the tab's room is counted when the drag
// enters, not at each move of the pointer, which asks the source for none of
// the tab's entries; the drop still adds the block's button.
TEST_F(PaletteFixture, ADragOverAUserTabCountsItsRoomOnceWhenItEnters)
{
    source.Add(11, false);
    source.Add(12, false);
    Button(11, 0);
    CIhmBarFBD& bar = Palette();
    CIhmK7Button* button = bar.GetButtonWindow(42061);
    ASSERT_NE(button, nullptr);
    // Pressing the button for real makes the record, and the release leaves no mouse button held
    // for the events that follow.
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    ASSERT_EQ(drags.records.size(), 1u);
    const auto data = MakeTransferMimeData(drags.records[0]);
    source.dropped.blocks = 1;
    source.dropped.model = source.Object(12);
    source.dropped.modelNumber = 12;

    const QPoint at = button->geometry().center();
    // Here the events go through Qt to the widget, unlike the other tests, which call OnDragEnter
    // themselves. The steps that the widget makes around those calls are thus counted too.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(&bar, &enter);
    ASSERT_TRUE(enter.isAccepted());
    // Entering may ask for the entries as often as it needs. The count is taken afterwards, so the
    // comparison covers the moves alone.
    const int askedAtEntry = source.entriesAsked;
    constexpr int kMoves = 40;
    for (int step = 1; step <= kMoves; ++step) {
        // The 40 positions all differ but stay within 19 pixels across and 2 down, so no move can
        // be skipped as a repetition of the last one.
        QDragMoveEvent move(at + QPoint(step % 20, step / 20), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(&bar, &move);
        EXPECT_TRUE(move.isAccepted()) << step;
    }
    EXPECT_EQ(source.entriesAsked, askedAtEntry) << "the moves asked for the tab's entries";
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(&bar, &drop);
    // The drop's work comes from the loop, once the drag is over.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(userTab->HasBouton(12, 0));
}

TEST_F(PaletteFixture, ReconfiguringALibraryMacroWritesItBackAndKeepsItsButtonsWhereTheyWere)
{
    RecordingUi ui;
    SetBaseUserInteraction(&ui);
    // The macro tab, selected; the user tab holds the macro between blocks.
    CDevBarreFonctionsOnglet* macros = AddMacroTab();
    // With the user bar known, destroying the macro also removes its button from the user tab, as
    // the library does. The palette must therefore have noted the place beforehand to put the
    // button back between 11 and 12.
    source.userBar = &user;
    CIhmBarFBD& bar = Palette();
    std::vector<std::int32_t> posted;
    bar.SetTabChangePoster([&posted](std::int32_t id) { posted.push_back(id); });
    // Brings everything back to one macro, M1500, with a button on both tabs. The bar reloads at
    // the end because its items still refer to the objects of the previous case.
    const auto start = [&] {
        source.objects.clear();
        source.byObject.clear();
        source.identifiers.clear();
        source.library.clear();
        source.destroyed.clear();
        source.exported.clear();
        source.configured.clear();
        source.putBack.clear();
        source.exportOk = true;
        source.keepOk = true;
        source.Add(1500, true);
        source.library[QStringLiteral("M1500")] = {source.Object(1500), 1500, true, QStringLiteral("M1500")};
        // This entry has no wizard, since the test needs nothing but the identifier being in use.
        source.library[QStringLiteral("TAKEN")] = {nullptr, 1700, true, QStringLiteral("TAKEN")};
        macros->DeleteAllBoutons();
        macros->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(1500, 2));
        userTab->DeleteAllBoutons();
        Button(11, 0);
        Button(1500, 2);
        Button(12, 0);
        functionBar->SelectItem(2);
        bar.Reload();
        ui.shown.clear();
        posted.clear();
    };
    using Buttons = std::vector<std::pair<std::int32_t, std::int32_t>>;
    const auto buttons = [this] {
        Buttons list;
        for (const auto& button : userTab->Boutons())
            list.emplace_back(button->number, button->kind);
        return list;
    };
    const Buttons untouched{{11, 0}, {1500, 2}, {12, 0}};
    const QString changed = FormatText(LoadShellString(36609), {QStringLiteral("M1500"), QStringLiteral("NEW")});
    // A case gives the dialog's answer, the identifier it returns and the user's reply, then what
    // must be shown, exported and left on the user tab.
    struct Case {
        const char* name;
        bool dialogOk;
        const char* identifier;
        int answer;
        QStringList shown;
        QStringList exported;
        Buttons after;
    };
    const Case cases[] = {
        {"cancelled", false, "M1500", kBaseIdYes, {}, {}, untouched},
        {"same identifier", true, "M1500", kBaseIdYes, {}, {"M1500"}, {{11, 0}, {1600, 2}, {12, 0}}},
        {"an identifier the library has", true, "TAKEN", kBaseIdYes, {LoadShellString(36611)}, {}, untouched},
        {"a new identifier refused", true, "NEW", kBaseIdNo, {changed, LoadShellString(36610)}, {}, untouched},
        {"a new identifier confirmed", true, "NEW", kBaseIdYes, {changed}, {"NEW"}, {{11, 0}, {12, 0}}},
    };
    source.reconfigurable = true;
    for (const Case& c : cases) {
        start();
        source.dialogOk = c.dialogOk;
        source.configuredIdentifier = QString::fromLatin1(c.identifier);
        ui.answer = c.answer;
        ASSERT_EQ(bar.GetItemCount(), 1u + 2u) << c.name;
        EXPECT_EQ(States(bar.BuildContextMenu(42061)),
                  (std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {3, false}, {4, false}}))
            << c.name;
        bar.SetMenuRunner([](const PopupEntries&, QPoint) { return int(CIhmBarFBD::kMenuReconfigure); });
        bar.ShowContextMenu(42061);
        // One dialog per choice, and not a silent one, because the user asked for it through the
        // menu.
        EXPECT_EQ(source.configured, std::vector<bool>{false}) << c.name;
        EXPECT_EQ(ui.shown, c.shown) << c.name;
        EXPECT_EQ(source.exported, c.exported) << c.name;
        // The old macro is destroyed exactly when an export follows. In the cancelled and refused
        // cases the library must be untouched, so the check goes by the list of exports.
        EXPECT_EQ(source.destroyed.empty(), c.exported.isEmpty()) << c.name;
        // Under the same identifier the button keeps its place and gets the new number 1600. Under
        // a new one it is gone from the user tab, as the question shown to the user announces a
        // different macro.
        EXPECT_EQ(buttons(), c.after) << c.name;
        EXPECT_EQ(!posted.empty(), !c.exported.isEmpty()) << c.name;
    }
    // A failed export says why and puts the macro back, its buttons where
    // they were, under a new identifier as under the same one.
    for (const char* identifier : {"M1500", "NEW"}) {
        start();
        source.dialogOk = true;
        source.configuredIdentifier = QString::fromLatin1(identifier);
        source.exportOk = false;
        ui.answer = kBaseIdYes;
        // The direct call with true is the silent way. The destruction has already happened when
        // the export fails, so what counts here is that PutBack runs afterwards.
        bar.ReconfigureMacro(42061, true);
        EXPECT_EQ(source.configured, std::vector<bool>{true}) << identifier;
        EXPECT_EQ(ui.shown.back(), QStringLiteral("export failed")) << identifier;
        EXPECT_EQ(source.destroyed, std::vector<std::int32_t>{1500}) << identifier;
        EXPECT_EQ(source.putBack, QStringList{QStringLiteral("M1500")}) << identifier;
        EXPECT_NE(source.LibraryMacro(QStringLiteral("M1500")).wizard, nullptr) << identifier;
        // The kept macro came back with the key 1600, and the button in the middle has to carry
        // this number. With the old 1500 it would stand there without a block.
        EXPECT_EQ(buttons(), (Buttons{{11, 0}, {1600, 2}, {12, 0}})) << identifier;
        EXPECT_EQ(userTab->Boutons()[1]->wizardName, QStringLiteral("M1500")) << identifier;
    }
    // A macro that cannot be kept is not taken out of the library.
    start();
    source.configuredIdentifier = QStringLiteral("M1500");
    source.keepOk = false;
    bar.ReconfigureMacro(42061, true);
    // The message is shown before anything is destroyed or exported: without a copy to put back, a
    // failed export would lose the macro for good.
    EXPECT_EQ(ui.shown, QStringList{LoadShellString(36610)});
    EXPECT_TRUE(source.destroyed.empty());
    EXPECT_TRUE(source.exported.isEmpty());
    EXPECT_EQ(buttons(), untouched);
    // Without a configuration dialog the entry stays greyed.
    start();
    source.reconfigurable = false;
    const auto states = States(bar.BuildContextMenu(42061));
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[1], (std::pair<int, bool>{2, false}));
    // An identifier that cannot name a folder touches nothing.
    start();
    // The identifier ".." would lead out of the macro's own folder. It is refused before the
    // dialog, so not even Configure is called.
    source.identifiers[source.Object(1500)] = QStringLiteral("..");
    bar.ReconfigureMacro(42061, false);
    EXPECT_TRUE(source.configured.empty());
    EXPECT_TRUE(source.destroyed.empty());
    SetBaseUserInteraction(nullptr);
}

TEST(MacroSheetBackup, ASheetSurvivesItsMacroFolderAndALinkedBackupFolderKeepsNothing)
{
    QTemporaryDir scratch;
    // The temporary folder comes from this variable, which belongs to the whole process. Its value
    // is kept here and put back at the end, so that the backup folder of the test stays inside the
    // scratch folder.
    const QByteArray formerTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", scratch.filePath(QStringLiteral("tmp")).toLocal8Bit());
    QDir().mkpath(scratch.filePath(QStringLiteral("tmp")));
    SetUserDataFolderOverride(scratch.filePath(QStringLiteral("data")) + u'/');
    const QString sheet = GetDocPdfPath(QStringLiteral("M1"), QStringLiteral("M1"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sheet).path()));
    QFile file(sheet);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF sheet");
    file.close();

    ASSERT_TRUE(BackupDocPdf(QStringLiteral("M1"), QStringLiteral("M1")));
    // The mask keeps the read rights of the group and of others, and the result must be empty: a
    // sheet kept in the shared temporary folder can be read by its owner alone.
    EXPECT_EQ(QFileInfo(SheetBackupFolder()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    ASSERT_TRUE(QDir(QFileInfo(sheet).path()).removeRecursively());
    // The macro's folder is missing, so restoring fails, but the kept copy must survive the
    // attempt: the same call succeeds as soon as the folder exists again.
    EXPECT_FALSE(RestoreDocPdf(QStringLiteral("M1"))) << "no folder to put it in";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sheet).path()));
    EXPECT_TRUE(RestoreDocPdf(QStringLiteral("M1")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("%PDF sheet"));
    file.close();
    // Restoring uses up the copy. A second call finds nothing, so an old sheet cannot later
    // overwrite a newer one.
    EXPECT_FALSE(RestoreDocPdf(QStringLiteral("M1"))) << "the kept copy went back";
    // A missing sheet, or an identifier naming no file, keeps nothing.
    EXPECT_FALSE(BackupDocPdf(QStringLiteral("M2"), QStringLiteral("M2")));
    // The two unusable names are tried in different arguments, a separator in the first and ".."
    // in the second, because each of them becomes part of a path.
    EXPECT_FALSE(BackupDocPdf(QStringLiteral("a/b"), QStringLiteral("M1")));
    EXPECT_FALSE(BackupDocPdf(QStringLiteral("M1"), QStringLiteral("..")));

    // "K7Save" as a link elsewhere: no backup.
    ASSERT_TRUE(QDir(SheetBackupFolder()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(scratch.filePath(QStringLiteral("elsewhere"))));
    ASSERT_TRUE(QFile::link(scratch.filePath(QStringLiteral("elsewhere")), scratch.filePath(QStringLiteral("tmp/K7Save"))));
    EXPECT_TRUE(SheetBackupFolder().isEmpty());
    EXPECT_FALSE(BackupDocPdf(QStringLiteral("M1"), QStringLiteral("M1")));
    // The refusal alone is not enough: the folder behind the link must also be empty, so nothing
    // was written through it before the call failed.
    EXPECT_TRUE(QDir(scratch.filePath(QStringLiteral("elsewhere"))).isEmpty());

    SetUserDataFolderOverride(QString());
    // An empty value here also stands for a variable that was not set. Removing it is then right,
    // as setting it to an empty string would leave the process with a different environment.
    if (formerTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", formerTemp);
}

TEST_F(PaletteFixture, MacrosOfAnOlderFormatAreReconfiguredSilentlyOnceWhenTheMacroTabShows)
{
    RecordingUi ui;
    SetBaseUserInteraction(&ui);
    CDevBarreFonctionsOnglet* macros = AddMacroTab();
    for (std::int32_t number : {1500, 1501, 1502}) {
        source.Add(number, true);
        source.library[QStringLiteral("M%1").arg(number)] = {source.Object(number), static_cast<std::uint16_t>(number),
                                                             true, QStringLiteral("M%1").arg(number)};
        macros->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(number, 2));
    }
    // 71 is the current format, so 1500 needs nothing, while 1501 and 1502 are older and have to
    // be rewritten.
    source.formats = {{1500, 71}, {1501, 70}, {1502, 40}};
    source.reconfigurable = true;
    CIhmBarFBD& bar = Palette();
    std::vector<std::int32_t> posted;
    bar.SetTabChangePoster([&posted](std::int32_t id) { posted.push_back(id); });

    // Each reload takes the next old macro, under its own identifier.
    source.configuredIdentifier = QStringLiteral("M1501");
    functionBar->SelectItem(2);
    bar.Reload();
    // The true says that the dialog was silent. One reload handles one macro: 1502 is old as well
    // but waits for the next one.
    EXPECT_EQ(source.configured, std::vector<bool>{true});
    EXPECT_EQ(source.exported, QStringList{QStringLiteral("M1501")});
    source.configuredIdentifier = QStringLiteral("M1502");
    bar.Reload();
    EXPECT_EQ(source.exported, (QStringList{QStringLiteral("M1501"), QStringLiteral("M1502")}));
    // The rewritten ones are of the current format; none is taken twice.
    source.formats[1501] = 40;
    bar.Reload();
    bar.Reload();
    EXPECT_EQ(source.exported.size(), 2);
    EXPECT_TRUE(ui.shown.isEmpty());
    // Without a configuration dialog nothing is touched.
    source.reconfigurable = false;
    // Now 1500 is old too and has never been taken, so nothing but the missing dialog can keep it
    // from being rewritten.
    source.formats[1500] = 10;
    bar.Reload();
    EXPECT_EQ(source.exported.size(), 2);
    SetBaseUserInteraction(nullptr);
}

// A block picture larger than a palette row (a step with its pins above and
// below) is shown whole and smaller, keeping its proportions; one that fits
// is shown as it is.
TEST(PalettePictures, APictureLargerThanItsRowIsShrunkWholeOneThatFitsIsKept)
{
    QImage tall(43, 76, QImage::Format_RGB32);
    tall.fill(Qt::white);
    // A band along the top: it must survive the fitting, not be cut.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < tall.width(); ++x)
            tall.setPixelColor(x, y, Qt::black);
    const k52::platform::PictureHandle picture = k52::platform::MakeQtPicture(tall);
    const k52::platform::PictureHandle fitted = CIhmBarFBD::FittedToRow(picture);
    ASSERT_TRUE(fitted);
    EXPECT_LE(fitted.Height(), CIhmBarFBD::kPictureRoom);
    EXPECT_LE(fitted.Width(), CIhmBarFBD::kPictureRoom);
    // Both sides are rounded to whole pixels, so the proportion of 43 to 76, about 0.57, can be
    // met only roughly; hence the tolerance.
    EXPECT_NEAR(double(fitted.Width()) / fitted.Height(), 43.0 / 76.0, 0.05);
    const QImage* shown = k52::platform::GetQtImage(fitted);
    ASSERT_NE(shown, nullptr);
    // The black band is 4 of 76 rows high. Scaled down it still darkens the first row, whereas a
    // picture cut at the top would show white there.
    EXPECT_LT(shown->pixelColor(shown->width() / 2, 0).lightness(), 128) << "the top row is cut";

    QImage small(30, 30, QImage::Format_RGB32);
    small.fill(Qt::white);
    const k52::platform::PictureHandle fits = k52::platform::MakeQtPicture(small);
    // The handles themselves are compared: a picture that fits comes back as the same one, without
    // a copy or a scaling that could blur it.
    EXPECT_EQ(CIhmBarFBD::FittedToRow(fits), fits);
}

// The frame's bars in platform bars of a main frame: the drawing bar's
// column, the standard bar's activity indicator and the zoom/gauge strip.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include "FrameTestSupport.h"
#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/MessageEntry.h"
#include "dev/DevBarre.h"
#include "toolbars/IhmBarDraw.h"
#include "toolbars/IhmBarFct.h"
#include "toolbars/IhmBarStandard.h"
#include "toolbars/IhmK5BarCartouche.h"
#include "toolbars/IhmK5BarMacro.h"
#include "toolbars/IhmK7BarZoomJauge.h"

namespace {

// A main frame with its doubles, and the pictures of the program folder.
struct BarsFixture : FrameFixture {
    BarsFixture()
    {
        SetBaseRessources(&ressources);
        SetPaintObjects(&colours, &maker);
        InstallBuiltInPictures();
        frame = MakeFrame();
    }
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
        auto* bar = new k52::ui::ControlBar(id, QString(), 0, frame.get());
        frame->addDockWidget(Qt::TopDockWidgetArea, bar);
        EXPECT_TRUE(content.Create(bar, id, 0));
        return content;
    }

    CBaseRessources ressources{QCoreApplication::applicationDirPath() + u'/', {}};
    CIhmColorManager colours;
    CGfxPictoMaker maker;
    std::unique_ptr<CIhmMainFrame> frame;
};

std::vector<int> ShownIndicatorFrames(const CIhmBarStandard& bar)
{
    std::vector<int> shown;
    for (unsigned i = 0; i < 4; ++i)
        if (bar.Item(CIhmBarStandard::kFirstIndicatorItem + i)->shown == 1)
            shown.push_back(static_cast<int>(i));
    return shown;
}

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

TEST_F(BarsFixture, TheDrawingBarIsAColumnOfTwentyThreeItemsWithItsChoicesPaired)
{
    auto* draw = new CIhmBarDraw;
    Place(*draw, 0xE82A);
    draw->RecalcLayout();
    ASSERT_EQ(draw->GetItemCount(), 23u);
    EXPECT_EQ(draw->LayoutSize().width(), 53);
    for (unsigned first : {5u, 7u, 9u}) {
        const CIhmToolBarItem* choice = draw->Item(first);
        const CIhmToolBarItem* dropDown = draw->Item(first + 1);
        EXPECT_EQ(choice->y, dropDown->y) << first;
        EXPECT_EQ(choice->width + 1 + dropDown->width, 51) << first;
        EXPECT_TRUE(dropDown->tooltip.isEmpty()) << first;
    }
    for (unsigned i = 0; i < draw->GetItemCount(); ++i) {
        const CIhmToolBarItem* item = draw->Item(i);
        ASSERT_NE(item->window, nullptr) << "picture of item " << i;
        const bool colour = dynamic_cast<CIhmK7ColorButton*>(item->window) != nullptr;
        EXPECT_EQ(colour, item->command == 32933 || item->command == 32934) << item->command;
    }
    EXPECT_EQ(draw->Item(0)->tooltip, QStringLiteral("Ligne"));
    EXPECT_EQ(draw->Item(0)->caption, QStringLiteral("Dessine une ligne"));
    EXPECT_GT(draw->Item(12)->y, draw->Item(11)->y);
}

TEST_F(BarsFixture, TheActivityIndicatorTurnsOneFramePerReportRightAfterTheStopButton)
{
    CIhmBarStandard::ResetIndicator();
    auto* standard = new CIhmBarStandard;
    Place(*standard, 0xE828);
    standard->resize(1200, 40);
    ASSERT_EQ(standard->GetItemCount(), 25u);
    EXPECT_TRUE(ShownIndicatorFrames(*standard).empty()) << "hidden once created";
    EXPECT_EQ(standard->Item(0)->command, 57600u);
    EXPECT_EQ(standard->Item(19)->command, 32927u);

    std::vector<int> frames;
    for (int i = 0; i < 5; ++i) {
        standard->UpdateActivityIndicator(1, 1);
        frames.push_back(CIhmBarStandard::IndicatorFrame());
        EXPECT_EQ(ShownIndicatorFrames(*standard), std::vector<int>{frames.back()});
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 0, 1}));
    const CIhmToolBarItem* stop = standard->Item(CIhmBarStandard::kStopItem);
    const CIhmToolBarItem* shown = standard->Item(CIhmBarStandard::kFirstIndicatorItem + 1);
    EXPECT_EQ(shown->x, stop->x + standard->Spacing() + stop->width);

    standard->UpdateActivityIndicator(1, 0);
    EXPECT_EQ(ShownIndicatorFrames(*standard), std::vector<int>{0});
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
    strip->resize(800, CIhmK7BarZoomJauge::kHeight);
    EXPECT_EQ(strip->height(), 34);
    strip->SetGaugeVisible(true);
    strip->SetZoomButtonsActive(true);
    EXPECT_EQ(strip->GaugeText(), QStringLiteral("0%")) << "defaults";
    EXPECT_EQ(strip->GaugeFill(100), 0);
    EXPECT_EQ(strip->ZoomText(), QStringLiteral("100%"));

    strip->SetGauge(0, 5);
    EXPECT_EQ(strip->GaugeText(), QStringLiteral("0%")) << "no maximum";
    EXPECT_EQ(strip->GaugeFill(100), 0);

    strip->SetGauge(200, 100);
    EXPECT_EQ(strip->GaugeText(), QStringLiteral("50%"));
    EXPECT_EQ(strip->GaugeTextRect().right() + 1, 800 - 51);
    EXPECT_EQ(strip->GaugeRect().left(), 800 - 281);
    const QImage picture = strip->grab().toImage();
    const QRect gauge = strip->GaugeRect();
    const int y = gauge.center().y();
    const int insideLeft = gauge.left() + 2;
    const int insideWidth = gauge.width() - 4;
    EXPECT_EQ(QColor(picture.pixel(insideLeft + 5, y)), QColor(0xDE, 0xDF, 0xDF)) << "filled";
    EXPECT_EQ(QColor(picture.pixel(insideLeft + insideWidth / 2 - 2, y)), QColor(0xDE, 0xDF, 0xDF));
    EXPECT_NE(QColor(picture.pixel(insideLeft + insideWidth / 2 + 3, y)), QColor(0xDE, 0xDF, 0xDF)) << "empty";

    // Narrow: the gauge follows the zoom part.
    strip->resize(400, CIhmK7BarZoomJauge::kHeight);
    const int afterZoom = strip->ZoomInRect().left() + strip->ZoomInRect().height() + 100;
    EXPECT_EQ(strip->GaugeRect().left(), afterZoom);
}

TEST_F(BarsFixture, ZoomClicksRunTheFramesZoomCommandsAndTheLinkButtonFollowsTheSession)
{
    auto* strip = new CIhmK7BarZoomJauge;
    strip->LoadZoomBitmaps();
    std::vector<std::uint32_t> commands;
    strip->SetCommandSink([&commands](std::uint32_t command) { commands.push_back(command); });
    RecordingSession session;
    strip->SetLinkSession(&session);
    Place(*strip, 0xE842);
    strip->resize(800, CIhmK7BarZoomJauge::kHeight);

    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(120, 17));
    EXPECT_TRUE(commands.empty()) << "inactive";
    strip->SetZoomButtonsActive(true);
    ASSERT_FALSE(strip->ZoomOutRect().isEmpty());
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->ZoomOutRect().center());
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->ZoomInRect().center());
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(700, 17));
    EXPECT_EQ(commands, (std::vector<std::uint32_t>{42113, 42112}));

    const int paints = strip->PaintCount();
    strip->SetZoom(100);
    EXPECT_EQ(strip->PaintCount(), paints) << "the same zoom repaints nothing";
    strip->SetZoom(150);
    EXPECT_EQ(strip->PaintCount(), paints + 1);
    EXPECT_EQ(strip->ZoomText(), QStringLiteral("150%"));

    strip->UpdateConnectionState();
    EXPECT_TRUE(strip->EthernetButton()->isVisibleTo(strip));
    EXPECT_FALSE(strip->UsbButton()->isVisibleTo(strip));
    EXPECT_EQ(strip->EthernetButton()->GetCheck(), 1);
    EXPECT_EQ(strip->EthernetButton()->toolTip(), session.text);

    session.ethernet = false;
    session.state = 0;
    session.text = QStringLiteral("USB");
    strip->UpdateConnectionState();
    EXPECT_FALSE(strip->EthernetButton()->isVisibleTo(strip));
    EXPECT_TRUE(strip->UsbButton()->isVisibleTo(strip));
    EXPECT_EQ(strip->UsbButton()->GetCheck(), 0);

    QTest::mouseClick(strip->UsbButton(), Qt::LeftButton);
    EXPECT_EQ(session.closed, 1);
}

namespace {

// Two standard tabs and user tabs 10000-10002, the user ones renamable.
struct TabBars {
    CDevBarre standard;
    CDevBarre user;
    TabBars()
    {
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
        add(user, 10002, "TAB 3", false);
    }
};

}  // namespace

TEST_F(BarsFixture, TheFunctionBarSelectsRenamesAndScrollsItsTabs)
{
    TabBars tabs;
    auto* bar = new CIhmBarFct(tabs.standard, tabs.user);
    std::vector<std::int32_t> posted;
    bar->SetTabSelectionPoster([&posted](std::int32_t id) { posted.push_back(id); });
    std::vector<std::vector<std::pair<int, QString>>> menus;
    int menuAnswer = CIhmBarFct::kRenameEntry;
    bar->SetMenuRunner([&](const std::vector<std::pair<int, QString>>& entries, QPoint) {
        menus.push_back(entries);
        return menuAnswer;
    });
    bool renameOk = true;
    bar->SetTabRenamer([&renameOk](int, QString& name, QString& tooltip) {
        name = QStringLiteral("POMPES");
        tooltip = QStringLiteral("Les pompes");
        return renameOk;
    });
    Place(*bar, 0xE840);
    bar->resize(220, 40);
    bar->RecalcLayout();

    ASSERT_EQ(bar->GetItemCount(), 5u + 3u) << "arrows, tabs and filler";
    EXPECT_EQ(bar->Item(1)->command, 42030u);
    EXPECT_EQ(bar->Item(1)->caption, QStringLiteral("TOR"));
    EXPECT_EQ(bar->Item(3)->tooltip, QStringLiteral("Bulle TAB 1"));
    EXPECT_EQ(tabs.user.FindOnglet(10001)->displayPosition, 3);

    // Commands: a tab's id, nothing for a position without tab.
    bar->OnCommand(42030 + 3);
    bar->OnCommand(42030 + 7);
    EXPECT_EQ(posted, std::vector<std::int32_t>{10001});

    // Hover selects only with the left button held.
    posted.clear();
    bar->OnButtonMessage(kMsgButtonHover, 42030 + 1, PackPoint({3, 3}));
    EXPECT_TRUE(posted.empty());
    QTest::mousePress(bar->Item(2)->window, Qt::LeftButton);
    bar->OnButtonMessage(kMsgButtonHover, 42030 + 1, PackPoint({3, 3}));
    const int first = bar->FirstVisible();
    bar->OnButtonMessage(kMsgButtonHover, CIhmK7ToolBar::kScrollRight, PackPoint({3, 3}));
    QTest::mouseRelease(bar->Item(2)->window, Qt::LeftButton);
    EXPECT_EQ(posted, (std::vector<std::int32_t>{2, 2}));
    EXPECT_EQ(bar->FirstVisible(), first + 1);

    // Selection moves the check.
    bar->SelectItem(10000);
    EXPECT_EQ(bar->Item(3)->window->GetCheck(), 1);
    bar->SelectItem(1);
    EXPECT_EQ(bar->Item(3)->window->GetCheck(), 0);
    EXPECT_EQ(bar->Item(1)->window->GetCheck(), 1);
    EXPECT_EQ(bar->GetCurrentTab()->id, 1);

    // Renaming: only renamable user tabs; OK renames, Cancel keeps.
    bar->OnRightButton(42030 + 0);
    bar->OnRightButton(42030 + 4);
    EXPECT_TRUE(menus.empty());
    renameOk = false;
    bar->OnRightButton(42030 + 2);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0][0].second, QStringLiteral("Renommer"));
    EXPECT_EQ(tabs.user.FindOnglet(10000)->name, QStringLiteral("TAB 1"));
    renameOk = true;
    bar->OnRightButton(42030 + 2);
    EXPECT_EQ(tabs.user.FindOnglet(10000)->name, QStringLiteral("POMPES"));
    EXPECT_EQ(bar->Item(3)->caption, QStringLiteral("POMPES"));
    EXPECT_EQ(bar->Item(3)->tooltip, QStringLiteral("Les pompes"));

    // Scrolling right stops at count - 4.
    for (int i = 0; i < 20; ++i)
        bar->OnScrollCommand(CIhmK7ToolBar::kScrollRight);
    EXPECT_EQ(bar->FirstVisible(), static_cast<int>(bar->GetItemCount()) - 4);
}

TEST_F(BarsFixture, ATabCommandReachesTheFrameAsTheTabSelectionMessage)
{
    TabBars tabs;
    auto* bar = new CIhmBarFct(tabs.standard, tabs.user);
    Place(*bar, 0xE840);
    std::vector<std::uintptr_t> selected;
    frame->Messages().SetHandler(kMsgSelectFunctionTab, [&selected](std::uintptr_t tab, std::intptr_t) {
        selected.push_back(tab);
        return 1L;
    });
    QTest::mouseClick(bar->Item(4)->window, Qt::LeftButton);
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
    EXPECT_EQ(bar->IsShownActive(32978), std::optional<bool>(true));
    bar->SetInfoText(3, QStringLiteral("ignored"));
    EXPECT_TRUE(bar->GetInfoText(3).isEmpty());
    EXPECT_FALSE(bar->IsShownActive(32980).has_value());

    bar->SetVersion(1, 5);
    EXPECT_EQ(bar->GetVersionText(), QStringLiteral("V: 1.5"));

    bar->SetProgramName(QStringLiteral("POMPAGE"));
    EXPECT_EQ(bar->IsShownActive(32976), std::optional<bool>(false));
    EXPECT_EQ(bar->FindButton(32976)->PictureOf(CIhmQu2Button::kNormal).height(), 22) << "drawn over its pieces";
    bar->UpdateItem(32976, true);
    EXPECT_EQ(bar->IsShownActive(32976), std::optional<bool>(true));
    bar->UpdateItem(32976, false);
    EXPECT_EQ(bar->IsShownActive(32976), std::optional<bool>(false));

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

TEST(MacroBar, OwnsItsComboBox)
{
    FrameTestApp();
    CIhmK5BarMacro bar;
    EXPECT_EQ(bar.Combo().property("controlId").toInt(), 32776);
    EXPECT_EQ(bar.Combo().parentWidget(), &bar);
}

// Creation, bar layout, closing and the services of the main frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolTip>
#include <QTemporaryDir>
#include <QTest>

#include "FrameTestSupport.h"
#include "app/BaseRessources.h"
#include "app/OstraneApp.h"
#include "app/ShellObjects.h"
#include "frame/HelpPages.h"
#include "frame/IhmMainFrame.h"
#include "frame/MainFrameHost.h"
#include "platform/Registry.h"
#include "platform/ui/Documents.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/MessageEntry.h"

namespace {
// Asks whether the bar would show if the frame did, so the answer is also right in the tests that
// never show the frame.
bool Visible(CIhmMainFrame& frame, BarKind kind)
{
    return frame.Bar(kind)->isVisibleTo(&frame);
}
}  // namespace

// The catalogue is made invalid before the frame is created. Creation must then fail and put its
// warnings, one to a line under a single heading, into one message box rather than one box for
// each.
TEST_F(FrameFixture, AnInvalidFunctionBarCatalogueFailsCreationWithOneBox)
{
    catalogue.valid = false;
    catalogue.warnings = {QStringLiteral("ligne 3"), QStringLiteral("ligne 9")};
    auto frame = MakeFrame();
    EXPECT_FALSE(frame->OnCreate());
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text,
              QStringLiteral("Le fichier catalogue barre d'outils n'est pas valide:\nligne 3\nligne 9"));
    EXPECT_EQ(host.shown()[0].type, 0u);
}

TEST_F(FrameFixture, OnlyTheStandardSimulationAndFrontFaceBarsCanFailCreation)
{
    // Each bar kind is paired with the answer expected of OnCreate when that bar alone cannot be
    // made.
    const std::pair<BarKind, bool> cases[] = {
        {BarKind::Standard, false}, {BarKind::Simulation, false}, {BarKind::FrontFace, false},
        {BarKind::Draw, true},      {BarKind::ZoomGauge, true},   {BarKind::Instrumentation, true},
    };
    for (const auto& [kind, created] : cases) {
        // A fresh kit clears the failure set by the previous case, so exactly one bar fails each
        // time.
        bars = FakeBarKit();
        bars.fails[kind] = true;
        auto frame = MakeFrame();
        EXPECT_EQ(frame->OnCreate(), created) << static_cast<int>(kind);
    }
    bars = FakeBarKit();
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    // The drawing and instrumentation bars, hidden at start, when they first show.
    EXPECT_EQ(bars.created.size(), 6u);
    for (const BarKind kind : {BarKind::Draw, BarKind::Instrumentation}) {
        // Neither bar exists after creation. The first show makes it, and hiding and showing it
        // again must not make another, so the count goes from 0 to 1 and stays there.
        EXPECT_EQ(std::count(bars.created.begin(), bars.created.end(), kind), 0) << static_cast<int>(kind);
        frame->Bar(kind)->show();
        frame->Bar(kind)->hide();
        frame->Bar(kind)->show();
        EXPECT_EQ(std::count(bars.created.begin(), bars.created.end(), kind), 1) << static_cast<int>(kind);
    }
    frame->OnCreate();  // no bar is made twice
    // Six bars from creation plus the two made by showing them give eight, and the second OnCreate
    // adds none.
    EXPECT_EQ(bars.created.size(), 8u);
    EXPECT_EQ(frame->Bar(BarKind::Simulation)->BarId(), 0xE82C);
    EXPECT_EQ(frame->Bar(BarKind::Draw)->windowTitle(), QStringLiteral("Dessin"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("vexa soft"));
}

// The frame's creation gives the application its icon, which the frame and the
// dialogs it opens show: "IconK7.ico" of the program folder, else our own.
TEST_F(FrameFixture, TheFrameAndItsDialogsShowTheApplicationIcon)
{
    // Renders a window's icon at a fixed size and pixel format, because two QImages are equal only
    // if their formats match as well as their pixels.
    const auto drawn = [](const QWidget& window) {
        return window.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage ownIcon = QIcon(QStringLiteral(":/k52/icons/1060.png")).pixmap(32, 32).toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    // Without this check two null images would compare equal and the test would pass with no icon
    // at all.
    ASSERT_FALSE(ownIcon.isNull());
    // The resources are reached through a global pointer. It is kept here and put back at the end,
    // because the object set below is a local of this test.
    CBaseRessources* const previous = GetBaseRessources();
    QTemporaryDir program;
    const QString folder = program.path() + u'/';
    CBaseRessources ressources(folder, {});
    SetBaseRessources(&ressources);

    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    EXPECT_EQ(drawn(*frame), ownIcon) << "no IconK7.ico: our own";
    EXPECT_EQ(drawn(QDialog(frame.get())), ownIcon);

    QImage file(32, 32, QImage::Format_RGB32);
    // One plain colour, so the pixel at the centre is enough to tell the file's icon from the
    // built-in one.
    file.fill(Qt::blue);
    ASSERT_TRUE(file.save(folder + QStringLiteral("IconK7.ico")));
    // The icon is chosen when a frame is created, so a new frame is needed for the file to be
    // picked up.
    frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    EXPECT_EQ(drawn(*frame).pixelColor(16, 16), QColor(Qt::blue)) << "the program folder's";
    EXPECT_EQ(drawn(QDialog(frame.get())).pixelColor(16, 16), QColor(Qt::blue));

    SetBaseRessources(previous);
    // The icon belongs to the whole application and would otherwise carry over into later tests.
    QApplication::setWindowIcon(QIcon());
}

// When the application is activated the frame comes to the front, but not
// over its own open menu or modal window: where no window manager keeps these
// above it, the raised frame would hide them (a click on a menu title that
// activated the application opened its menu under the frame).
TEST_F(FrameFixture, ActivationRaisesTheFrameButNotOverItsOpenMenuOrModalWindow)
{
    // Counts the stacking changes Qt reports to the frame, which is how a raise shows from
    // outside. It returns false so that the frame still gets each event.
    struct RaiseCounter : QObject {
        int raised = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            raised += event->type() == QEvent::ZOrderChange;
            return false;
        }
    };
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    frame->show();
    RaiseCounter counter;
    frame->installEventFilter(&counter);
    // Sends the activation event straight to the application and returns once it is handled, so
    // the test needs neither a window manager nor a real change of focus.
    const auto activate = [] {
        QApplicationStateChangeEvent active(Qt::ApplicationActive);
        QCoreApplication::sendEvent(qApp, &active);
    };

    activate();
    EXPECT_EQ(counter.raised, 1) << "nothing open: raised";

    QMenu menu(frame.get());
    menu.addAction(QStringLiteral("New"));
    menu.popup(frame->mapToGlobal(QPoint(10, 10)));
    // Makes sure the application knows of the open popup. Otherwise an unchanged count would say
    // nothing about the menu case.
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    activate();
    EXPECT_EQ(counter.raised, 1) << "a menu open: not raised";
    EXPECT_TRUE(menu.isVisible());
    // Closed before the dialog opens, so that the next case depends on the modal window alone.
    menu.close();

    QDialog modal(frame.get());
    // Made modal and then shown, since exec would block here until the dialog was closed.
    modal.setModal(true);
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    activate();
    EXPECT_EQ(counter.raised, 1) << "a modal window open: not raised";
    modal.close();

    activate();
    // The count moves from 1 to 2: the two activations in between added nothing, and the frame
    // does not stay held back once the menu and the dialog are closed.
    EXPECT_EQ(counter.raised, 2) << "all closed: raised again";
}

// Lays out a new frame with nothing stored and checks each bar's place, direction and visibility.
// Four bars float at points 50 apart in both directions, from (50, 100) to (200, 250), and start
// hidden, while the standard and zoom bars are shown.
TEST_F(FrameFixture, InitialLayoutFloatsTheBarsAndHidesWhatIsNotWanted)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    frame->show();
    ASSERT_TRUE(frame->InitBarLayout());
    const std::pair<BarKind, QPoint> floats[] = {{BarKind::Draw, {50, 100}},
                                                 {BarKind::Simulation, {100, 150}},
                                                 {BarKind::Instrumentation, {150, 200}},
                                                 {BarKind::FrontFace, {200, 250}}};
    for (const auto& [kind, point] : floats) {
        k52::ui::ControlBar* bar = frame->Bar(kind);
        EXPECT_TRUE(bar->isFloating());
        EXPECT_FALSE(bar->IsDockable());
        EXPECT_EQ(bar->FloatingPoint(), point);
        EXPECT_EQ(bar->Orientation(), Qt::Vertical);
    }
    EXPECT_TRUE(Visible(*frame, BarKind::Standard));
    EXPECT_TRUE(Visible(*frame, BarKind::ZoomGauge));
    // Nothing would show these two again: they cannot be closed.
    for (BarKind kind : {BarKind::Standard, BarKind::ZoomGauge})
        EXPECT_FALSE(frame->Bar(kind)->features() & QDockWidget::DockWidgetClosable) << static_cast<int>(kind);
    EXPECT_TRUE(frame->Bar(BarKind::Draw)->features() & QDockWidget::DockWidgetClosable) << "the View menu shows it";
    // The gauge is hidden although the bar that carries it is visible.
    EXPECT_FALSE(bars.gaugeVisible);
    for (BarKind kind : {BarKind::Draw, BarKind::Simulation, BarKind::Instrumentation, BarKind::FrontFace,
                         BarKind::Function, BarKind::Fbd})
        EXPECT_FALSE(Visible(*frame, kind)) << static_cast<int>(kind);
    // Hidden at start, the floating bars have no window of their own (a
    // native window made and put away costs the start) until they first show.
    for (BarKind kind : {BarKind::Draw, BarKind::Simulation, BarKind::Instrumentation, BarKind::FrontFace})
        EXPECT_EQ(frame->Bar(kind)->windowHandle(), nullptr) << static_cast<int>(kind);
    // The front-face bar had no native window until now. Showing it makes one and leaves the bar
    // floating.
    frame->ShowFaceAvantBar(true);
    k52::ui::ControlBar* face = frame->Bar(BarKind::FrontFace);
    EXPECT_TRUE(Visible(*frame, BarKind::FrontFace));
    EXPECT_TRUE(face->isFloating());
    EXPECT_NE(face->windowHandle(), nullptr);

    // With the first launch flag set, the same layout call shows the instrumentation bar, which
    // the frame above keeps hidden.
    auto automation = MakeFrame({true, false, false});
    ASSERT_TRUE(automation->OnCreate());
    automation->show();
    automation->InitBarLayout();
    EXPECT_TRUE(Visible(*automation, BarKind::Instrumentation));
}

// Follows a layout through its whole life: one frame writes it when it closes, a second restores
// it, and two more meet a stored bar count that is out of range or missing and fall back to the
// initial layout.
TEST_F(FrameFixture, AStoredLayoutIsCheckedAppliedAndWrittenOnCloseOnly)
{
    {
        auto frame = MakeFrame();
        ASSERT_TRUE(frame->OnCreate());
        frame->InitBarLayout();
        // Laying out the bars writes nothing by itself. The store is filled by the close below.
        EXPECT_TRUE(store.values.empty());
        frame->Bar(BarKind::Draw)->show();
        frame->Bar(BarKind::Draw)->move(300, 310);
        frame->close();
        EXPECT_EQ(store.Read(QStringLiteral("DockStateK5-Summary"), QStringLiteral("Bars")), 8);
    }
    // The drawing bar is made when it first shows: by the stored layout here.
    const auto drawBarsMade = [this] { return std::count(bars.created.begin(), bars.created.end(), BarKind::Draw); };
    // The list of created bars is shared by the frames of this test, and the first frame has
    // already made a drawing bar, so the checks compare with a count taken here.
    const auto madeBefore = drawBarsMade();
    auto restored = MakeFrame();
    ASSERT_TRUE(restored->OnCreate());
    EXPECT_EQ(drawBarsMade(), madeBefore);
    // The drawing bar was stored as visible, so applying the layout shows it, and that first show
    // makes it: the count rises by one here and not in OnCreate.
    restored->InitBarLayout();
    EXPECT_TRUE(restored->Bar(BarKind::Draw)->isVisibleTo(restored.get()));
    EXPECT_EQ(restored->Bar(BarKind::Draw)->pos(), QPoint(300, 310));
    EXPECT_EQ(drawBarsMade(), madeBefore + 1);

    // This bars is an int that hides the fixture's bar kit inside the loop. drawBarsMade was
    // written outside it and still counts in the kit.
    for (int bars : {256, -1}) {
        // The value -1 stands for a missing entry: it is erased rather than written. The value 256
        // is written as it is and must be refused as a count.
        if (bars < 0)
            store.values.erase({QStringLiteral("DockStateK5-Summary"), QStringLiteral("Bars")});
        else
            store.Write(QStringLiteral("DockStateK5-Summary"), QStringLiteral("Bars"), bars);
        auto ignored = MakeFrame();
        ASSERT_TRUE(ignored->OnCreate());
        const auto made = drawBarsMade();
        ignored->InitBarLayout();
        EXPECT_FALSE(ignored->Bar(BarKind::Draw)->isVisibleTo(ignored.get()));
        EXPECT_EQ(drawBarsMade(), made) << "hidden, not made";
        // The stored position (300, 310) is still in the store, but with a bad count none of the
        // layout is used and the bar is back at its initial point.
        EXPECT_EQ(ignored->Bar(BarKind::Draw)->pos(), QPoint(50, 100));
    }
}

// The close event is refused and the preview's closer runs once. No service has been called, so
// none of the steps of a real close has begun.
TEST_F(FrameFixture, ClosingDuringAPreviewOnlyClosesThePreview)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    int previewsClosed = 0;
    frame->SetPrintPreview(true);
    frame->SetPreviewCloser([&] { ++previewsClosed; });
    // The event is built and sent by hand so that its accepted state can be read afterwards.
    QCloseEvent event;
    QApplication::sendEvent(frame.get(), &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_EQ(previewsClosed, 1);
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(FrameFixture, TheClosePreviewCommandClosesOnlyAShownPreview)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    int previewsClosed = 0;
    frame->SetPreviewCloser([&] { ++previewsClosed; });
    // The closer is already set here, so it is the missing preview alone that keeps the command
    // from calling it.
    frame->Commands().Execute(CIhmMainFrame::kCmdClosePreview);
    EXPECT_EQ(previewsClosed, 0);
    frame->SetPrintPreview(true);
    frame->Commands().Execute(CIhmMainFrame::kCmdClosePreview);
    EXPECT_EQ(previewsClosed, 1);
}

// The first close is refused by the document and the second is accepted. The front panel, the
// recording and the return to edition are dealt with even when the user then keeps the document
// open.
TEST_F(FrameFixture, ANormalCloseGoesBackToEditionAndAsksModifiedDocuments)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    document.modified = true;
    document.saveAnswer = false;
    QCloseEvent cancelled;
    QApplication::sendEvent(frame.get(), &cancelled);
    EXPECT_FALSE(cancelled.isAccepted());
    EXPECT_EQ(document.asked, 1);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"front panel", "recording", "edition"}));
    document.saveAnswer = true;
    QCloseEvent accepted;
    QApplication::sendEvent(frame.get(), &accepted);
    EXPECT_TRUE(accepted.isAccepted());
    // A frame closed this way leaves the exit code at -1, where the one launched by automation, in
    // the next test, ends with 0.
    EXPECT_EQ(exitCode, -1);
}

TEST_F(FrameFixture, AnAutomationLaunchedFrameAsksFirstAndSavesNoLayout)
{
    auto frame = MakeFrame({true, true, false});
    ASSERT_TRUE(frame->OnCreate());
    document.modified = true;
    document.saveAnswer = false;
    QCloseEvent kept;
    QApplication::sendEvent(frame.get(), &kept);
    EXPECT_FALSE(kept.isAccepted());
    // Unlike a normal close, nothing has been stopped or released when the user refuses: the
    // documents are asked before any service is called.
    EXPECT_TRUE(services.calls.empty());
    document.saveAnswer = true;
    QCloseEvent ends;
    QApplication::sendEvent(frame.get(), &ends);
    EXPECT_EQ(exitCode, 0);
    // The accepted close unlocks and revokes between the front panel and the recording, and has no
    // return to edition.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"front panel", "unlock", "revoke", "recording"}));
    EXPECT_TRUE(store.values.empty());
}

TEST_F(FrameFixture, RunStateIndicatorFunctionBarsAndSimulationBarFollowTheMode)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    EXPECT_EQ(frame->GetLastRunState(), 11);
    EXPECT_EQ(frame->GetIndicatorState(), 43);
    child.document = &document;
    document.mode = IShellDocument::kModeDebugging;
    // Drops what creation and the set-up above may have sent, so that only the run states below
    // are counted.
    bars.indicator.clear();
    frame->SetTargetRunState(22);
    frame->SetTargetRunState(22);
    // The second call with 22 brings no change, so the two calls update the indicator once.
    EXPECT_EQ(bars.indicator, (std::vector<std::pair<int, int>>{{1, 0}}));
    frame->SetTargetRunState(21);
    frame->SetTargetRunState(21);
    // State 21 is treated differently: its two calls add two entries to the one already there, 1 +
    // 2 = 3, although the state is the same both times.
    EXPECT_EQ(bars.indicator.size(), 3u);

    document.mode = IShellDocument::kModeEdition;
    frame->ShowFunctionBars(true);
    EXPECT_TRUE(Visible(*frame, BarKind::Fbd));
    // The same two modes are passed in both orders. With 3, 2 the function bar is hidden, and with
    // 2, 3 it is visible again, so the order of the arguments matters.
    frame->UpdateFunctionBarsForMode(3, 2);
    EXPECT_FALSE(Visible(*frame, BarKind::Function));
    frame->UpdateFunctionBarsForMode(2, 3);
    EXPECT_TRUE(Visible(*frame, BarKind::Function));
    document.programType = 1;  // ladder: nothing changes
    // For a ladder program the call is ignored, so the function bar stays as the line above left
    // it instead of being hidden.
    frame->ShowFunctionBars(false);
    EXPECT_TRUE(Visible(*frame, BarKind::Function));

    frame->ShowSimuBar(2, 0);
    EXPECT_TRUE(Visible(*frame, BarKind::Simulation));
    EXPECT_TRUE(frame->IsSimulationBarActive());
    // Once the bar is no longer wanted, the next call hides it.
    frame->SetSimuBarWanted(false);
    frame->ShowSimuBar(1, 0);
    EXPECT_FALSE(Visible(*frame, BarKind::Simulation));
    frame->ShowSimuBar(3, 0);
    // The mode 3 call also ends the bar's active state, which the first call with mode 2 had
    // turned on.
    EXPECT_FALSE(frame->IsSimulationBarActive());
}

TEST_F(FrameFixture, TooltipsTitleAndTheSlotGauge)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    // This is the slot gauge's tool id. Its text is worked out from the active document, so it is
    // empty until one is set.
    EXPECT_EQ(frame->TooltipText(32775), QString());
    EXPECT_EQ(frame->TooltipText(0xE900), QString());
    child.document = &document;
    EXPECT_EQ(frame->TooltipText(32775), QStringLiteral("reste 10 slot(s) libre(s) sur 64"));
    EXPECT_EQ(frame->TooltipText(35000), QString());  // a caption without a second line
}

TEST_F(FrameFixture, TheLoaderComesWithTheNullKeySession)
{
    auto frame = MakeFrame();
    EXPECT_NE(frame->GetCurrentDllChargeur(), nullptr);
    EXPECT_TRUE(connections.closed.empty()) << "the sessions close the previous key's themselves";
    connections.canCreate = false;
    // The loader handed out above is not kept for later calls: once no session can be created, the
    // same frame answers null.
    EXPECT_EQ(frame->GetCurrentDllChargeur(), nullptr);
    FrameNeighbours none;
    // A frame whose neighbours are all left unset must answer null as well, rather than call
    // something that is not there.
    CIhmMainFrame bare(none, {}, nullptr);
    EXPECT_EQ(bare.GetCurrentDllChargeur(), nullptr);
}

// Types one key in four places and looks at what the front face receives. Keys typed in a bar
// arrive whether it is docked or floating, while those of a dialog or a menu do not, although both
// belong to the frame.
TEST_F(FrameFixture, AKeyOfTheWorkshopWindowReachesTheFrontFaceAndOneOfAMenuOrADialogDoesNot)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    frame->show();
    k52::ui::ControlBar* draw = frame->Bar(BarKind::Draw);
    draw->show();
    auto* inBar = new QLineEdit(draw);
    auto* dialog = new QDialog(frame.get());
    auto* inDialog = new QLineEdit(dialog);
    auto* menu = new QMenu(frame.get());
    menu->addAction(QStringLiteral("Release"));

    // A click is a press followed by a release, and the front face is given both, so the key
    // appears twice.
    const std::vector<int> pressAndRelease{Qt::Key_A, Qt::Key_A};
    // The Escape that closes a menu or a dialog would press the controller's
    // ESC key too, and letters typed in a dialog its A and B keys.
    const struct {
        const char* where;
        // Run when its case comes up, not when the table is built, because the cases build on each
        // other: the bar is made to float, then the dialog opens, then it is hidden for the menu.
        std::function<QWidget*()> focus;
        Qt::Key key;
        std::vector<int> reached;
    } cases[] = {
        {"a docked bar", [&] { return inBar; }, Qt::Key_A, pressAndRelease},
        {"a floating bar",
         [&] {
             draw->setFloating(true);
             draw->show();
             return inBar;
         },
         Qt::Key_A, pressAndRelease},
        {"a dialog of the window",
         [&] {
             dialog->show();
             return inDialog;
         },
         Qt::Key_A, {}},
        {"an open menu",
         [&] {
             dialog->hide();
             menu->popup(frame->geometry().center());
             return menu;
         },
         Qt::Key_Escape, {}},
    };
    for (const auto& typed : cases) {
        SCOPED_TRACE(typed.where);
        // Emptied for each case, so that keys from the one before cannot satisfy this one.
        bars.keys.clear();
        QWidget* target = typed.focus();
        target->setFocus();
        QTest::keyClick(target, typed.key);
        EXPECT_EQ(bars.keys, typed.reached);
    }
}

// Builds a small help folder with a contents page, one topic page and a map from context numbers
// to pages, then follows three requests: context 0 opens the contents, 10019 its mapped page, and
// a file that does not exist gives a message box.
TEST_F(FrameFixture, HelpOpensTheContentsOrTheMappedPageAndReportsAMissingFile)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("K7Help/vexa_0"));
    const QString help = folder.path() + QStringLiteral("/K7Help/vexa_0/");
    for (const char* name : {"index.html", "p1.html"}) {
        // The pages are left empty, since it is enough for these lookups that the files exist.
        QFile page(help + QString::fromLatin1(name));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    }
    QFile map(help + QStringLiteral("map.txt"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    // Each line gives a context number and its page. The second one leads out of the help folder
    // to a page the test does not create, and the lookup answers with the contents page instead.
    map.write("10019 p1.html\n10001 ../../secret.html\n");
    // Closing writes the buffered lines to disk. The lookup on the next line reads the map and
    // would otherwise find it empty.
    map.close();
    EXPECT_EQ(HelpPageFor(help, 10001), help + QStringLiteral("index.html"));

    std::vector<QString> opened;
    FrameNeighbours neighbours;
    // Stands in for the viewer: it notes the page, and returning true says that the page was
    // opened.
    neighbours.helpOpener = [&](const QString& page) {
        opened.push_back(page);
        return true;
    };
    CIhmMainFrame frame(neighbours, {}, nullptr);
    frame.SetProgramFolder(folder.path() + QLatin1Char('/'));
    frame.ShowHelp(0);
    frame.ShowHelp(10019);
    EXPECT_EQ(opened, (std::vector<QString>{help + QStringLiteral("index.html"), help + QStringLiteral("p1.html")}));
    frame.ShowHelpFile(QStringLiteral("/nowhere/aide.html"));
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text, QStringLiteral("Erreur lors de l'accès au fichier : /nowhere/aide.html"));
}

// Help that cannot show says so rather than doing nothing: no viewer to open
// the page, or no help for the workshop's language in the program folder.
TEST_F(FrameFixture, HelpThatCannotShowIsReported)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("K7Help/vexa_0"));
    const QString help = folder.path() + QStringLiteral("/K7Help/vexa_0/");
    QFile page(help + QStringLiteral("index.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    FrameNeighbours neighbours;
    // The page exists, but the opener says it could not be shown. The frame must report that with
    // the page's path.
    neighbours.helpOpener = [](const QString&) { return false; };
    CIhmMainFrame frame(neighbours, {}, nullptr);
    frame.SetProgramFolder(folder.path() + QLatin1Char('/'));
    frame.ShowHelp(0);
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text, QStringLiteral("Erreur lors de l'accès au fichier : ") + help +
                                        QStringLiteral("index.html"));

    ASSERT_TRUE(QFile::remove(help + QStringLiteral("index.html")));
    // There is no map here, so context 10019 falls back to the contents page, which has just been
    // removed. The box therefore names index.html and not a topic page.
    frame.ShowHelp(10019);
    ASSERT_EQ(host.shown().size(), 2u);
    EXPECT_EQ(host.shown()[1].text, QStringLiteral("Erreur lors de l'accès au fichier : ") + help +
                                        QStringLiteral("index.html"));
}

// Sends three commands: one from a worker, one whose handler throws and one without a handler. The
// first must run on the UI thread with silent mode on and bring back the handler's value. The
// other two give no value.
TEST_F(FrameFixture, AWorkersScriptedCommandRunsSilentlyOnTheUiThread)
{
    QTemporaryDir program;
    ShellEnvironment env;
    env.programFolder = program.path() + QLatin1Char('/');
    env.profileReader = [](const QString&, const QString&, const QString&, const QString& def) { return def; };
    CShellObjects objects(env);
    auto frame = MakeFrame();
    // Starts at -1, which is neither of the two values compared below, so a handler that never ran
    // cannot pass for one that saw silent mode.
    int silentSeen = -1;
    frame->Messages().SetHandler(kMsgFirstScripted + 8, [&](std::uintptr_t, std::intptr_t) {
        silentSeen = AppIsSilentMode();
        return 42L;
    });
    frame->Messages().SetHandler(kMsgFirstScripted + 9, [](std::uintptr_t, std::intptr_t) -> long {
        throw std::runtime_error("échec");
    });
    auto answer = std::async(std::launch::async, [&] { return frame->Messages().Send(kMsgFirstScripted + 8); });
    QElapsedTimer timer;
    timer.start();
    // The handler runs on this thread, so events must be handled while the worker waits for its
    // answer. The 5 seconds only bound the loop.
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(answer.get(), 42L);
    EXPECT_EQ(silentSeen, 1);
    // The exception stops at the message entry: the sender gets an empty answer instead of having
    // it thrown at them.
    EXPECT_EQ(frame->Messages().Send(kMsgFirstScripted + 9), std::nullopt);
    EXPECT_EQ(frame->Messages().Send(kMsgFirstScripted + 3), std::nullopt);  // no handler yet
    // Silent mode is off again after the commands, including the one whose handler threw.
    EXPECT_EQ(AppIsSilentMode(), 0);
}

TEST(HelpPages, EveryShippedLanguageHasItsContentsAndPrintPage)
{
    const QString program = QDir::currentPath();  // the tests run in the program folder
    for (int language : {0, 1}) {
        const QString folder = QStringLiteral("%1/K7Help/vexa_%2/").arg(program).arg(language);
        // Context 0 asks for the contents. The other contexts must each reach a page of their own,
        // so an entry missing from a language's map would show as index.html and fail.
        EXPECT_TRUE(HelpPageFor(folder, 0).endsWith(QStringLiteral("index.html"))) << language;
        EXPECT_TRUE(HelpPageFor(folder, 10019).endsWith(QStringLiteral("print.html"))) << language;
        // The macro configuration, the plug-in library list and the timer wizard.
        for (const auto& [context, page] : {std::pair{10010, "macro-config.html"},
                                            std::pair{10018, "plugin-libraries.html"},
                                            std::pair{20000, "timer-wizard.html"}})
            EXPECT_TRUE(HelpPageFor(folder, context).endsWith(QLatin1StringView(page))) << language << ' ' << context;
    }
}

TEST_F(FrameFixture, TheSlotGaugeOfABarShowsItsTooltipOnlyWithADocument)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    auto* gauge = new QLabel(QStringLiteral("slots"));
    // The frame finds the tool id through this property on the widget under the pointer, and the
    // id selects the text to show.
    gauge->setProperty(CIhmMainFrame::kToolIdProperty, 32775);
    frame->Bar(BarKind::ZoomGauge)->setWidget(gauge);
    frame->show();
    const auto hover = [&] {
        // A help event sent directly, so the test does not have to wait for the delay before a
        // tooltip opens.
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), gauge->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(gauge, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // With no document the text is empty and no tooltip may open, not even an empty box.
    EXPECT_EQ(hover(), QString());
    child.document = &document;
    EXPECT_EQ(hover(), QStringLiteral("reste 10 slot(s) libre(s) sur 64"));
    EXPECT_EQ(GetAppMainWnd(), frame.get());
}

// Holds back the calls queued to the frame's message entry, noting each:
// a send that reached it waits for an answer the window never gives.
struct SendHolder : QObject {
    std::atomic<int> held{0};
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Calls queued from another thread arrive as MetaCall events. The others are let through,
        // so the frame goes on working.
        if (event->type() != QEvent::MetaCall)
            return false;
        ++held;
        return true;
    }
};

// Holds back a worker's message so that it cannot be handled, then closes the frame. The worker
// must come back with an empty answer instead of waiting for good, and the handler must not have
// run.
TEST_F(FrameFixture, ClosingTheFrameFreesAWorkerWaitingOnASend)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    bool handled = false;
    frame->Messages().SetHandler(kMsgFirstScripted, [&handled](std::uintptr_t, std::intptr_t) {
        handled = true;
        return 1L;
    });
    SendHolder holder;
    frame->Messages().installEventFilter(&holder);
    auto answer = std::async(std::launch::async, [&] { return frame->Messages().Send(kMsgFirstScripted); });
    // The send is in flight once its call reached the window's queue.
    QElapsedTimer guard;  // a hang guard only
    guard.start();
    // The queued call is delivered only while this thread handles events, so the loop runs until
    // the holder has caught it.
    while (holder.held == 0 && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(holder.held, 1);
    // A wait of zero only looks at the state: the worker has sent its message and has not been
    // answered yet.
    EXPECT_NE(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the worker waits";
    frame->close();
    // No events are handled from here on, so it is the close itself that must have released the
    // worker.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(answer.get(), std::nullopt);
    EXPECT_FALSE(handled);
    frame->Messages().removeEventFilter(&holder);
}

TEST_F(FrameFixture, ZoomStepsStayWithinTheLevelsAndShowOnTheBar)
{
    // A view that takes whatever level it is given, so keeping within the limits is left to the
    // frame. Its percentage is 25 * (level + 1): level 9 gives 250 and level 0 gives 25.
    struct Zoom : IZoomableView {
        int level = 8;
        int GetZoomLevel() const override { return level; }
        void SetZoomLevel(int value) override { level = value; }
        int GetZoomPercent() const override { return 25 * (level + 1); }
    } zoom;
    auto frame = MakeFrame();
    child.document = &document;
    child.zoom = &zoom;
    // Command 42112 zooms in one step. From level 8 the first call reaches 9 and the second stays
    // there, so 9 is the highest level.
    frame->Commands().Execute(42112);
    frame->Commands().Execute(42112);
    EXPECT_EQ(zoom.level, 9);
    zoom.level = 0;
    frame->ZoomOutActiveView();
    EXPECT_EQ(zoom.level, 0);
    frame->Messages().Send(kMsgZoomDisplay);
    // One entry for each of the four requests, so a step stopped at a limit still refreshes the
    // bar: 250 for each of the two zooms in, 25 for the zoom out at level 0 and 25 for the display
    // message.
    EXPECT_EQ(bars.zooms, (std::vector<int>{250, 250, 25, 25}));
}

namespace {
// A Qt message handler is a plain function and cannot capture anything, so its output goes to a
// global that the test clears first.
QStringList g_debugOutput;
void RecordDebugOutput(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Messages of other types are dropped while this handler is installed.
    if (type == QtDebugMsg)
        g_debugOutput << text;
}

// The key presses that reach a widget.
struct KeyRecorder : QObject {
    std::vector<int> pressed;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only notes the key. The event goes on to the widget, so recording does not change what
        // is being tested.
        if (event->type() == QEvent::KeyPress)
            pressed.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};
}  // namespace

// The trace needs both a preview and its logging category. A is typed without a preview and C with
// the category off, and neither leaves a trace. With both in place B and Ctrl+Tab are traced, and
// the Tab is stopped before it reaches the control.
TEST_F(FrameFixture, InAPrintPreviewEveryKeyIsTracedAndCtrlTabSwallowed)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    auto* edit = new QLineEdit(frame->Bar(BarKind::Draw));
    frame->show();
    frame->Bar(BarKind::Draw)->show();
    edit->setFocus();
    KeyRecorder reached;
    edit->installEventFilter(&reached);
    g_debugOutput.clear();
    const QtMessageHandler previous = qInstallMessageHandler(RecordDebugOutput);
    QTest::keyPress(edit, Qt::Key_A);  // no preview: no trace
    frame->SetPrintPreview(true);
    QTest::keyPress(edit, Qt::Key_C);  // the trace is off in a normal run
    EXPECT_TRUE(g_debugOutput.isEmpty()) << g_debugOutput.join(QLatin1Char('|')).toStdString();
    // The category is switched on for the traced keys only. The rules and the message handler are
    // global, so both are put back before the checks.
    QLoggingCategory::setFilterRules(QStringLiteral("k52.frame.preview.debug=true"));
    QTest::keyPress(edit, Qt::Key_B);
    QTest::keyPress(edit, Qt::Key_Tab, Qt::ControlModifier);
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    // B, then Ctrl (a key of its own), then Tab with Ctrl held.
    EXPECT_EQ(g_debugOutput, (QStringList{QStringLiteral("\nCONTROL"), QStringLiteral("\nCONTROL"),
                                          QStringLiteral("\nCONTROL"), QStringLiteral(" + TAB ! INTERDIT")}));
    // A and C got through untraced, and B and Ctrl got through although they were traced, so
    // tracing does not hold a key back.
    EXPECT_EQ(reached.pressed, (std::vector<int>{Qt::Key_A, Qt::Key_C, Qt::Key_B, Qt::Key_Control}))
        << "Tab with Ctrl never reached the control";
}

TEST_F(FrameFixture, WhenSizingEndsTheActiveDocumentsViewsAreRedrawn)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    child.document = &document;
    frame->show();
    // Showing sizes the frame too: its own redraw comes first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !document.redraws.empty(); }, 5000));
    // Forgets the redraw caused by showing the frame, so that the checks below see only what the
    // resizes bring.
    document.redraws.clear();
    for (int width : {700, 720, 740})
        frame->resize(width, 500);  // one gesture, one redraw after it
    ASSERT_TRUE(QTest::qWaitFor([&] { return !document.redraws.empty(); }, 5000)) << "no redraw after sizing";
    // Nothing left to bring a second redraw, as a gesture counted twice would.
    QCoreApplication::processEvents();
    // A timer still running would mean that another redraw was on its way.
    EXPECT_FALSE(frame->SizeMoveTimer().isActive());
    EXPECT_EQ(frame->SizeMoveTimer().interval(), CIhmMainFrame::kSizeMoveSettleMs);
    // Three sizes in a row end in a single redraw, since the frame waits for its settle timer
    // instead of redrawing at each step.
    EXPECT_EQ(document.redraws, (std::vector<std::pair<int, int>>{{1, 1}}));
}

// A minimised child sits low in the client area, so a smaller frame could leave it out of sight.
// The test minimises one, shrinks the frame from 900x700 to 500x400 and expects the child to be
// moved back inside.
TEST_F(FrameFixture, MinimisedChildrenStayInsideTheClientAreaWhenItShrinks)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    frame->resize(900, 700);
    frame->show();
    QMdiSubWindow* window = frame->MdiArea()->addSubWindow(new QLabel(QStringLiteral("vue")));
    window->show();
    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, 5000));
    const QWidget* viewport = frame->MdiArea()->viewport();
    // Kept from before the resize, since the wait below can only recognise the new size by
    // comparing with the old one.
    const int heightBefore = viewport->height();
    frame->resize(500, 400);
    // The new size reaches the client area through the window system's events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewport->height() < heightBefore; }, 5000)) << "the client area kept its size";
    // The child may be moved a little after the client area has shrunk, so this is waited for as
    // well. Both rectangles are in the viewport's coordinates and can be compared directly.
    const bool inside = QTest::qWaitFor([&] { return viewport->rect().contains(window->geometry()); }, 5000);
    const QRect client = viewport->rect();
    EXPECT_TRUE(inside && client.contains(window->geometry())) << "minimised child at " << window->geometry().x() << ","
                                                     << window->geometry().y() << " outside the client area "
                                                     << client.width() << "x" << client.height();
}

TEST(MainFrameHostTest, TheRecentFilesComeFromTheSettingsKeyAndGoBackAtExit)
{
    FrameTestApp();
    QTemporaryDir settings;
    // Sends the settings to a temporary folder, so the test touches no real ones. The path is
    // global and is reset at the end.
    k52::platform::Registry::SetBasePath(settings.path());
    {
        k52::platform::Registry key(QStringLiteral("Halvorn"), QStringLiteral("vexa"), QStringLiteral("1.4"));
        key.WriteString(QStringLiteral("Recent File List"), QStringLiteral("File1"), QStringLiteral("/p/un.pk7"));
        key.WriteString(QStringLiteral("Recent File List"), QStringLiteral("File2"), QStringLiteral("/p/deux.pk7"));
    }
    MainFrameContext context;
    context.company = QStringLiteral("Halvorn");
    context.product = QStringLiteral("vexa");
    {
        CMainFrameHost host(context, FrameNeighbours{});
        // The host is itself the source of the recent files, but the list that the rest of the
        // program sees exists only after Load.
        ASSERT_EQ(host.RecentFiles(), &host);
        EXPECT_EQ(k52::ui::CurrentRecentFiles(), nullptr) << "nothing before start-up loads the list";
        host.Load(4);
        ASSERT_TRUE(k52::ui::CurrentRecentFiles());
        EXPECT_EQ(k52::ui::CurrentRecentFiles()->Files(),
                  (QStringList{QStringLiteral("/p/un.pk7"), QStringLiteral("/p/deux.pk7")}));
        // A new file goes to the front and pushes the others down, so saving writes trois, un and
        // deux as File1 to File3 and leaves File4 empty.
        k52::ui::CurrentRecentFiles()->Add(QStringLiteral("/p/trois.pk7"));
        host.Save();
    }
    EXPECT_EQ(k52::ui::GetAppRecentFiles(), nullptr) << "the list goes with its host";
    k52::platform::Registry key(QStringLiteral("Halvorn"), QStringLiteral("vexa"), QStringLiteral("1.4"));
    EXPECT_EQ(key.GetString(QStringLiteral("Recent File List"), QStringLiteral("File1")), QStringLiteral("/p/trois.pk7"));
    EXPECT_EQ(key.GetString(QStringLiteral("Recent File List"), QStringLiteral("File3")), QStringLiteral("/p/deux.pk7"));
    EXPECT_EQ(key.GetString(QStringLiteral("Recent File List"), QStringLiteral("File4")), QString());
    k52::platform::Registry::SetBasePath(QString());
}

// Runs two hosts one after the other on the same settings. The first takes a placement, has a bar
// moved and writes the layout when it closes. The second must come up maximised with the bar where
// it was left.
TEST(MainFrameHostTest, PlacementAndBarLayoutOfTheSettingsReachTheRealFrame)
{
    FrameTestApp();
    k52::platform::ScriptedMessageHost host;
    // Message boxes go to the scripted host for the length of this test, so none can open and stop
    // it.
    k52::platform::MessageHostScope scope{host};
    QTemporaryDir settings;
    k52::platform::Registry::SetBasePath(settings.path());
    MainFrameContext context;
    context.company = QStringLiteral("Halvorn");
    context.product = QStringLiteral("vexa");
    WindowPlacement placement;
    // The right and bottom edges lie just outside the window: 820 - 20 gives a width of 800 and
    // 630 - 30 a height of 600.
    placement.left = 20, placement.top = 30, placement.right = 820, placement.bottom = 630;
    {
        CMainFrameHost first(context, FrameNeighbours{});
        ASSERT_TRUE(first.Create());
        first.ApplyPlacement(placement);
        ASSERT_TRUE(first.InitBarLayout());
        EXPECT_TRUE(first.Window()->isVisible());
        EXPECT_EQ(first.Window()->geometry(), QRect(20, 30, 800, 600));
        const WindowPlacement read = first.GetPlacement();
        // A QRect built from two points includes the second one, so 1 is taken off the right and
        // bottom edges to get the same 800x600 rectangle.
        EXPECT_EQ(QRect(QPoint(read.left, read.top), QPoint(read.right - 1, read.bottom - 1)), QRect(20, 30, 800, 600));
        EXPECT_EQ(read.showCommand, 1);
        // Both values differ from the initial layout, which puts this bar at (50, 100) and
        // vertical, so finding them in the second host shows that they came from the settings.
        first.Frame()->Bar(BarKind::Draw)->FloatAt(QPoint(300, 320), Qt::Horizontal);  // the user moved it
        first.Frame()->close();  // the layout is written on close
    }
    k52::platform::Registry key(QStringLiteral("Halvorn"), QStringLiteral("vexa"), QStringLiteral("1.4"));
    EXPECT_FALSE(key.GetString(QStringLiteral("DockStateK5-Summary"), QStringLiteral("Bars")).isEmpty());

    // Show command 3 asks for a maximised window, where 1 above was the normal state. The
    // rectangle is left as it was.
    placement.showCommand = 3;
    CMainFrameHost second(context, FrameNeighbours{});
    ASSERT_TRUE(second.Create());
    second.ApplyPlacement(placement);
    ASSERT_TRUE(second.InitBarLayout());
    EXPECT_TRUE(second.Window()->isMaximized());
    EXPECT_EQ(second.Frame()->Bar(BarKind::Draw)->FloatingPoint(), QPoint(300, 320));
    EXPECT_EQ(second.Frame()->Bar(BarKind::Draw)->Orientation(), Qt::Horizontal);
    k52::platform::Registry::SetBasePath(QString());
}

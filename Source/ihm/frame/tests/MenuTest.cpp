// The menu bar and the context menus follow the situation.
#include <gtest/gtest.h>

#include <optional>

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QStatusBar>

#include "FrameTestSupport.h"
#include "app/BaseRessources.h"
#include "app/PlatformServices.h"
#include "platform/ProgramFolder.h"
#include "frame/IhmMainFrame.h"
#include "frame/MenuBuilder.h"
#include "frame/MenuTables.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Documents.h"
#include "platform/ui/MessageEntry.h"
#include <QMdiArea>
#include <QMdiSubWindow>

namespace menu_test {
// Gives a menu's or bar's items in order, with "-" for a separator, so that one list comparison
// checks texts, order and grouping together. The text is the raw one, with its & mark and the
// shortcut after the tab.
QStringList Titles(const QWidget& menu)
{
    QStringList titles;
    for (QAction* action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

// Looks only at the direct items and compares the whole text, & included. Null means that no item
// has the title, or that the item found opens no menu. It serves for a submenu inside a menu as
// well as for the bar.
QMenu* TopMenu(const QWidget& bar, const QString& title)
{
    for (QAction* action : bar.actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

// Searches depth first: an item is compared before the menu it opens, and the first match wins.
// Given the bar, it finds a command at whatever depth it sits; null if the command is nowhere
// below.
QAction* FindCommand(const QWidget& menu, unsigned id)
{
    for (QAction* action : menu.actions()) {
        if (k52::ui::ActionCommand(action) == id)
            return action;
        if (action->menu())
            if (QAction* found = FindCommand(*action->menu(), id))
                return found;
    }
    return nullptr;
}

// The fakes are members and the frame is a local of the test body, so the frame goes first and its
// pointers to bars, catalogue and store stay valid for its whole life.
struct MenuFixture : ::testing::Test {
    MenuFixture() { FrameTestApp(); }
    FakeBarKit bars;
    FakeCatalogue catalogue;
    MemoryLayoutStore store;
    FakeDocument document;
    // What the frame is told is active. A test changes it after the frame is made, and the frame
    // reads the new value the next time it asks.
    ActiveChild child;
    // OnCreate builds the first menu bar, so a test about the starting situation needs no
    // BuildMenus. The check is an EXPECT because gtest's ASSERT macros return without a value,
    // which this function can't do.
    std::unique_ptr<CIhmMainFrame> MakeFrame(bool automation = false)
    {
        FrameNeighbours neighbours;
        neighbours.bars = &bars;
        neighbours.functionBars = &catalogue;
        auto frame = std::make_unique<CIhmMainFrame>(neighbours, FrameAppFlags{automation, false, false}, &store);
        // Set before OnCreate, so that a question asked during creation already gets the fixture's
        // answer. The lambda reads child through this at each call instead of keeping a copy.
        frame->SetActiveChildSource([this] { return child; });
        EXPECT_TRUE(frame->OnCreate());
        return frame;
    }
    // Changes only what the frame will be told; the bar stays as it was until the test calls
    // BuildMenus.
    void OpenDocument(std::uint32_t viewKind)
    {
        child.document = &document;
        child.viewKind = viewKind;
    }
};
}  // namespace
using namespace menu_test;

TEST(MenuTables, HoldTheTopRowsTheDirectoryAndTheirItems)
{
    EXPECT_EQ(menus::TopLevelRows().size(), 11u);
    EXPECT_EQ(menus::SubmenuDirectory().size(), 23u);
    int items = 0;
    // Each item array runs to a kEnd entry, which is not counted.
    for (const menus::SubmenuEntry& entry : menus::SubmenuDirectory())
        for (const menus::MenuItem* item = entry.items; item->type != menus::kEnd; ++item)
            ++items;
    EXPECT_EQ(items, 131);
    // 3 is a key without a submenu: the lookup answers null and the context items come back empty,
    // so callers can pass an unknown key.
    EXPECT_EQ(menus::FindSubmenu(3), nullptr);
    EXPECT_TRUE(menus::ContextItems(3).empty());
}

TEST(MenuFilter, FollowsDocumentViewModeProgramAndAutomation)
{
    MenuSituation none;
    EXPECT_TRUE(MenuItemVisible(0x0FFFFFFF, none));
    // This mask lacks the bits 0x5 of the one above, and that is enough to hide the item without a
    // document. The same mask shows again at the end of this test, where a document is open.
    EXPECT_FALSE(MenuItemVisible(0x0FFFFFFA, none));
    // This bit answers to automation alone: setting that flag, with still no document, makes the
    // item appear.
    EXPECT_FALSE(MenuItemVisible(0x20000000, none));
    none.automation = true;
    EXPECT_TRUE(MenuItemVisible(0x20000000, none));

    MenuSituation fbd{false, true, false, kViewEdit, 3, 2};
    EXPECT_TRUE(MenuItemVisible(0x0F0F010A, fbd));   // split view: edit view only
    EXPECT_FALSE(MenuItemVisible(0x0DFFFBFF, fbd));  // ladder-only items
    // Only the view kind changes, so the item hidden here for the same mask is hidden by the view.
    fbd.viewKind = kViewMacro;
    EXPECT_FALSE(MenuItemVisible(0x0F0F010A, fbd));
    fbd.mode = 2;
    EXPECT_FALSE(MenuItemVisible(0x0FFBFFFF, fbd));  // start with reset, stop
    // The ladder mask needs two things at once: the program kind, refused above with 2 as last
    // value and accepted here with 1, and the edit view, which supervision is not.
    MenuSituation ladder{false, true, false, kViewSupervision, 3, 1};
    EXPECT_FALSE(MenuItemVisible(0x0DFFFBFF, ladder));
    ladder.viewKind = kViewEdit;
    EXPECT_TRUE(MenuItemVisible(0x0DFFFBFF, ladder));
    MenuSituation imported{false, true, true, kViewEdit, 3, 2};
    EXPECT_FALSE(MenuItemVisible(0x0FFFFF02, imported));  // "&Mode"
    EXPECT_TRUE(MenuItemVisible(0x0FFFFFFA, imported));
}

TEST_F(MenuFixture, WithoutDocumentTheBarHoldsFileControllerAndHelp)
{
    auto frame = MakeFrame();
    EXPECT_EQ(Titles(*frame->menuBar()),
              (QStringList{QStringLiteral("&Fichier"), QStringLiteral("Contrôle&ur"), QStringLiteral("&?")}));
    QMenu* file = TopMenu(*frame->menuBar(), QStringLiteral("&Fichier"));
    ASSERT_TRUE(file);
    EXPECT_EQ(Titles(*file), (QStringList{QStringLiteral("&Nouveau\tCtrl+N"), QStringLiteral("&Ouvrir...\tCtrl+O"),
                                          QStringLiteral("-"), QStringLiteral("I&mporter..."), QStringLiteral("-"),
                                          QStringLiteral("Préférence&s..."), QStringLiteral("-"),
                                          QStringLiteral("Fichier récent"), QStringLiteral("-"),
                                          QStringLiteral("&Quitter")}));
    // The text after the tab is not just shown: the action must carry it as a working shortcut.
    EXPECT_EQ(FindCommand(*file, 57600)->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    QMenu* import = TopMenu(*file, QStringLiteral("I&mporter..."));
    ASSERT_TRUE(import);
    EXPECT_EQ(Titles(*import), (QStringList{QStringLiteral("&Application"), QStringLiteral("&Macro")}));

    // A second frame on the same fakes, still without a document: automation alone brings in the
    // View menu. The file and import pointers above belong to the first frame.
    auto automation = MakeFrame(true);
    EXPECT_EQ(Titles(*automation->menuBar()),
              (QStringList{QStringLiteral("&Fichier"), QStringLiteral("&Affichage"), QStringLiteral("Contrôle&ur"),
                           QStringLiteral("&?")}));
}

// The pointer over a menu item shows the item's prompt in the status bar,
// and it stays there while the item is under the pointer.
TEST_F(MenuFixture, AMenuItemUnderThePointerShowsItsPromptInTheStatusBar)
{
    auto frame = MakeFrame();
    // The empty body is enough: a command counts as available when it has a handler, whatever the
    // handler does.
    frame->OnCommand(57601, [] {});  // an item a person can choose
    frame->show();
    QMenu* file = TopMenu(*frame->menuBar(), QStringLiteral("&Fichier"));
    ASSERT_TRUE(file);
    // Opened from the bar, as a person opens it: its items' status tips then
    // reach the window too.
    QMenuBar& bar = *frame->menuBar();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QAction* open = FindCommand(*file, 57601);
    ASSERT_TRUE(open);
    // A menu takes the pointer's moves once it has moved far enough, or
    // often enough, since the menu opened.
    const QRect item = file->actionGeometry(open);
    // The x positions start 2 pixels inside the item and advance by a tenth of its width: for a
    // width of 200 they are 2, 22, up to 142, so all eight moves stay on the item.
    for (int step = 0; step < 8; ++step) {
        const QPoint at(item.left() + 2 + step * (item.width() / 10), item.center().y());
        // Sent straight to the menu with no button held, which makes it a plain hover and leaves
        // the real pointer out of the test.
        QMouseEvent move(QEvent::MouseMove, at, file->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(file, &move);
    }
    QCoreApplication::processEvents();
    // Checked before the message, so that a pointer the menu didn't follow is told apart from a
    // missing prompt.
    ASSERT_EQ(file->activeAction(), open);
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("Ouvre un programme existant"));
    file->close();
}

TEST_F(MenuFixture, AnImportedDocumentHasNoModeNorDrawingButKeepsCloseAndPrint)
{
    auto frame = MakeFrame();
    // Must be set before BuildMenus, which fits the bar to the document as it is at that moment.
    document.imported = true;
    OpenDocument(kViewEdit);
    frame->BuildMenus();
    const QStringList titles = Titles(*frame->menuBar());
    EXPECT_FALSE(titles.contains(QStringLiteral("&Mode")));
    EXPECT_FALSE(titles.contains(QStringLiteral("&Dessin")));
    QMenu* file = TopMenu(*frame->menuBar(), QStringLiteral("&Fichier"));
    for (unsigned id : {57602u, 57607u, 57609u, 57606u})
        EXPECT_TRUE(FindCommand(*file, id)) << id;
}

TEST_F(MenuFixture, SimulationDropsStartWithResetAndStopAndGreysRemoteItems)
{
    auto frame = MakeFrame();
    document.mode = IShellDocument::kModeSimulation;
    OpenDocument(kViewEdit);
    frame->BuildMenus();
    QMenu* controller = TopMenu(*frame->menuBar(), QStringLiteral("Contrôle&ur"));
    ASSERT_TRUE(controller);
    EXPECT_FALSE(FindCommand(*controller, 32926));
    EXPECT_FALSE(FindCommand(*controller, 32927));
    // Shows that the menu loses the two commands above and not its whole group.
    EXPECT_TRUE(FindCommand(*controller, 33122));
    for (const char16_t* caption : {u"Co&ntrôle distant de la face avant", u"Li&ste des fonctions métiers",
                                    u"&Configurer la connexion..."}) {
        // These items are looked up by caption, and the result is an index into actions(). A
        // negative one means not found and must stop the test before at() uses it.
        const int position = FindMenuItemByText(*controller, QString::fromUtf16(caption));
        ASSERT_GE(position, 0);
        // Simulation leaves the remote items in the menu but greyed, unlike the two commands
        // above, which are taken out.
        EXPECT_FALSE(controller->actions().at(position)->isEnabled());
    }
}

TEST_F(MenuFixture, DirectoryOnlyWithACommunicationVariant)
{
    auto frame = MakeFrame();
    OpenDocument(kViewEdit);
    frame->BuildMenus();
    EXPECT_TRUE(Titles(*frame->menuBar()).contains(QStringLiteral("Annuaire")));
    // The change shows only after the rebuild on the next line; the bar doesn't watch the
    // document.
    document.commVariant = 0;
    frame->BuildMenus();
    EXPECT_FALSE(Titles(*frame->menuBar()).contains(QStringLiteral("Annuaire")));
}

TEST_F(MenuFixture, SplitViewOnlyWithTheEditViewAndTheViewFlagOnlyInEdition)
{
    auto frame = MakeFrame();
    OpenDocument(kViewEdit);
    frame->BuildMenus();
    EXPECT_TRUE(FindCommand(*frame->menuBar(), 36140));
    EXPECT_TRUE(frame->IsFunctionBarsAvailable());
    OpenDocument(kViewMacro);
    frame->BuildMenus();
    EXPECT_FALSE(FindCommand(*frame->menuBar(), 36140));
    // child still says kViewMacro, so the edit view reaches the frame by argument only. With that
    // view the flag was true above; here the first argument, 2, turns it off, while the Edit menu
    // stays present.
    frame->BuildMenus(2, kViewEdit);
    EXPECT_FALSE(frame->IsFunctionBarsAvailable());
    EXPECT_TRUE(frame->GetMenuPresence().edit);
}

TEST_F(MenuFixture, ContextMenuBorrowsSubmenusThatStayInTheBar)
{
    auto frame = MakeFrame();
    OpenDocument(kViewEdit);
    frame->BuildMenus();
    QMenu* tools = TopMenu(*frame->menuBar(), QStringLiteral("&Outils"));
    ASSERT_TRUE(tools);
    // Kept to compare after the popup is gone: the bar must get back this same object, not a copy.
    QMenu* wiring = TopMenu(*tools, QStringLiteral("&Mode de câblage"));
    ASSERT_TRUE(wiring);
    {
        // The inner scope destroys the popup before the checks that follow, so they see what its
        // destruction leaves in the bar.
        QMenu popup;
        ASSERT_TRUE(frame->FillPopupMenuByType(popup, 6, 0));
        EXPECT_EQ(Titles(popup), (QStringList{QStringLiteral("C&oller\tCtrl+V"), QStringLiteral("-"),
                                              QStringLiteral("Sélectio&nner tout\tCtrl+A"), QStringLiteral("-"),
                                              QStringLiteral("&Rechercher..."), QStringLiteral("-"),
                                              QStringLiteral("&Mode de câblage"), QStringLiteral("&Grille")}));
        // Must come before the popup is destroyed: the submenus it shows belong to the bar and
        // have to outlive it.
        ReleaseBorrowedSubmenus(popup);
    }
    EXPECT_EQ(TopMenu(*tools, QStringLiteral("&Mode de câblage")), wiring);
    EXPECT_EQ(Titles(*wiring), (QStringList{QStringLiteral("&Texte"), QStringLiteral("&Filaire")}));

    QMenu plain, tail;
    frame->FillPopupMenuByType(plain, 7, 0);
    // Same type with flag 0x10: the tail adds three entries, from 9 to 12.
    frame->FillPopupMenuByType(tail, 7, 0x10);
    EXPECT_EQ(plain.actions().size(), 9);
    EXPECT_EQ(tail.actions().size(), 12);
    // tail is declared after the frame and so destroyed before it; what it borrowed is given back
    // first.
    ReleaseBorrowedSubmenus(tail);
    QMenu unknown;
    // An unknown type answers false and leaves the popup empty, so a caller can skip showing it.
    EXPECT_FALSE(frame->FillPopupMenuByType(unknown, 3, 0));
    EXPECT_TRUE(unknown.actions().isEmpty());
}

TEST_F(MenuFixture, ACommandWithoutHandlerIsDisabledAndBarCommandsShowTheirState)
{
    auto frame = MakeFrame();
    OpenDocument(kViewEdit);
    frame->BuildMenus();
    QAction* close = FindCommand(*frame->menuBar(), 57602);
    QAction* drawBar = FindCommand(*frame->menuBar(), 32774);
    ASSERT_TRUE(close && drawBar);
    // No menu is opened in this test, so the state of the items is refreshed by hand, for each
    // menu found below the bar.
    const auto update = [&] {
        for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>())
            frame->Commands().UpdateMenu(menu);
    };
    update();
    // Nothing registered a handler for this command, and that alone greys it.
    EXPECT_FALSE(close->isEnabled());
    EXPECT_TRUE(drawBar->isEnabled());
    // The frame is never shown here, so isVisible would be false whatever the bar's state.
    // isVisibleTo tells whether the bar would show along with the frame. The starting value is
    // read, not assumed, and the test then expects its opposite.
    const bool shown = frame->Bar(BarKind::Draw)->isVisibleTo(frame.get());
    EXPECT_EQ(drawBar->isChecked(), shown);
    drawBar->trigger();
    update();
    EXPECT_EQ(drawBar->isChecked(), !shown);
    EXPECT_EQ(frame->Bar(BarKind::Draw)->isVisibleTo(frame.get()), !shown);
}

// The function bar closed by its box while the function-block bar still
// shows: the View menu's item, checked while the function-block bar shows,
// turns each bar over, so the closed one shows again; never both hidden by a
// choice that had one of them hidden.
TEST_F(MenuFixture, TheFunctionBarsItemShowsAgainTheBarClosedByItsBox)
{
    // Filled in before MakeFrame, because the frame takes the contents of its bars from this kit.
    // At 300 wide each, both fit in the 760 of the frame set below.
    bars.contents[BarKind::Function] = {300, 40};
    bars.contents[BarKind::Fbd] = {300, 60};
    auto frame = MakeFrame();
    OpenDocument(kViewEdit);
    frame->BuildMenus();
    frame->resize(760, 500);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->ShowFunctionBars(true);  // as edition shows them
    // Runs the pending layouts, so that the bars and the close box have their final places before
    // the click.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    k52::ui::ControlBar* function = frame->Bar(BarKind::Function);
    k52::ui::ControlBar* fbd = frame->Bar(BarKind::Fbd);
    ASSERT_TRUE(function->isVisible() && fbd->isVisible());
    // The name Qt gives to the close button in a dock widget's title bar; the click goes through
    // it to close the bar as a person would, not by a call to hide().
    auto* closeBox = function->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
    ASSERT_TRUE(closeBox && closeBox->isVisible());
    QTest::mouseClick(closeBox, Qt::LeftButton, {}, closeBox->rect().center());
    QCoreApplication::processEvents();
    ASSERT_FALSE(function->isVisible());
    ASSERT_TRUE(fbd->isVisible());

    // Opens the View menu and clicks the item as a person does; whether it
    // was checked.
    const auto choose = [&]() -> std::optional<bool> {
        QMenuBar& bar = *frame->menuBar();
        // Looked up again at each call, so that no pointer is kept from one choice to the next.
        QMenu* view = TopMenu(bar, QStringLiteral("&Affichage"));
        if (!view)
            return std::nullopt;
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(view->menuAction()).center());
        if (!QTest::qWaitForWindowExposed(view))
            return std::nullopt;
        QAction* item = FindCommand(*view, 32790);
        if (!item || !item->isEnabled())
            return std::nullopt;
        // Read before the click, which turns the bars over and so changes what the check mark
        // stands for.
        const bool checked = item->isChecked();
        QTest::mouseClick(view, Qt::LeftButton, {}, view->actionGeometry(item).center());
        QCoreApplication::processEvents();
        EXPECT_FALSE(view->isVisible());
        return checked;
    };
    // The check mark follows the function-block bar alone, and each choice inverts both bars.
    // Written as function/function-block: hidden/shown is checked and gives shown/hidden, which is
    // unchecked and gives hidden/shown.
    EXPECT_EQ(choose(), std::optional<bool>(true)) << "checked while the function-block bar shows";
    EXPECT_TRUE(function->isVisible()) << "the bar closed by its box shows again";
    EXPECT_FALSE(fbd->isVisible());
    EXPECT_EQ(choose(), std::optional<bool>(false));
    EXPECT_FALSE(function->isVisible());
    EXPECT_TRUE(fbd->isVisible());
    // Makes the case where both are hidden, which choosing the item from the mixed states above
    // can't reach, since it only swaps them.
    fbd->hide();
    EXPECT_EQ(choose(), std::optional<bool>(false));
    EXPECT_TRUE(function->isVisible() && fbd->isVisible()) << "both hidden: both show";
    EXPECT_EQ(choose(), std::optional<bool>(true));
    EXPECT_FALSE(function->isVisible() || fbd->isVisible()) << "both shown: both hide";
}

namespace menu_test {
// One object plays both parts: the document that commands are routed to and the one the frame
// questions. IsModified and SaveModified exist on both sides, so they are overridden here to give
// the fake's answer whichever side is asked. Opening and saving succeed without touching a file.
class RoutedDocument : public k52::ui::Document, public FakeDocument {
public:
    bool OnOpenDocument(const QString&) override { return true; }
    bool OnSaveDocument(const QString&) override { return true; }
    bool IsModified() const override { return FakeDocument::IsModified(); }
    bool SaveModified() override { return FakeDocument::SaveModified(); }
};

// Keeps the number of each message it receives, in order, and drops the two parameters, so a test
// can check both which messages came and how often.
class EditView : public k52::ui::View {
public:
    std::uint32_t GetViewKind() const override { return kViewEdit; }
    void OnFrameMessage(unsigned message, std::uintptr_t, std::intptr_t) override { messages.push_back(message); }
    std::vector<unsigned> messages;
};

// Refuses each file name prompt, so no dialog can open and block a test.
class ListManager : public k52::ui::DocManager {
public:
    bool DoPromptFileName(QString&, std::uint32_t, unsigned, bool, k52::ui::DocTemplate*) override { return false; }
};
}  // namespace

TEST_F(MenuFixture, CommandsGoThroughTheActiveViewAndDocumentOfTheClientArea)
{
    FrameNeighbours neighbours;
    neighbours.bars = &bars;
    // Made without MakeFrame and without SetActiveChildSource: the frame has to find the active
    // view and document from its own client area.
    CIhmMainFrame frame(neighbours, {}, &store);
    ASSERT_TRUE(frame.OnCreate());
    // Hides the fixture's member of the same name; child is not used in this test.
    RoutedDocument document;
    auto* view = new EditView;
    view->SetDocument(&document);
    // The sub-window takes ownership of the view, which is why nothing deletes it here.
    frame.MdiArea()->addSubWindow(view)->show();
    frame.show();
    frame.MdiArea()->setActiveSubWindow(frame.MdiArea()->subWindowList().first());
    std::vector<std::string> ran;
    view->OnCommand(57634, [&] { ran.push_back("view copy"); });
    // Registered for the same command as the view's handler, to prove the order: the view is asked
    // first and, having a handler, keeps the document's from running. 57603 has no handler in the
    // view and so reaches the document.
    document.OnCommand(57634, [&] { ran.push_back("document copy"); });
    document.OnCommand(57603, [&] { ran.push_back("document save"); });
    ASSERT_EQ(frame.GetActiveChild().document, &document);
    EXPECT_EQ(frame.GetActiveChild().viewKind, kViewEdit);
    EXPECT_TRUE(frame.Commands().Execute(57634));
    EXPECT_TRUE(frame.Commands().Execute(57603));
    EXPECT_EQ(ran, (std::vector<std::string>{"view copy", "document save"}));
    frame.BuildMenus();
    EXPECT_TRUE(Titles(*frame.menuBar()).contains(QStringLiteral("&Edition")));
    // A posted message is delivered as the event loop turns, not during the call, hence the
    // processEvents before the check. The exact list also fails if the message comes twice.
    frame.Messages().Post(kMsgRefreshViews);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->messages, std::vector<unsigned>{kMsgRefreshViews});
}

// Opening a program closes the one before: its closing builds a new bar, and
// the new program's frame is maximised before the loop turns.
TEST_F(MenuFixture, AMaximisedProgramKeepsItsButtonsInTheMenuBarWhateverBarItMeets)
{
    auto frame = MakeFrame();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Asks the frame for its bar at each call, since BuildMenus replaces it. Qt keeps a maximised
    // child's buttons and system icon in the corners of the menu bar, so these must be the child's
    // own widgets, not just some widget in the corner.
    const auto buttonsShown = [&](QMdiSubWindow& child) {
        QWidget* buttons = frame->menuBar()->cornerWidget(Qt::TopRightCorner);
        return buttons && buttons == child.maximizedButtonsWidget() && buttons->isVisible()
               && frame->menuBar()->cornerWidget(Qt::TopLeftCorner) == child.maximizedSystemMenuIconWidget();
    };

    frame->BuildMenus();
    QMdiSubWindow* program = frame->MdiArea()->addSubWindow(new QWidget);
    // Maximised, activated and given a new bar without a turn of the loop in between; the first
    // processEvents comes only after all three.
    program->showMaximized();
    frame->MdiArea()->setActiveSubWindow(program);
    frame->BuildMenus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(buttonsShown(*program));

    // A change of controller or of mode builds the bar again while the frame
    // stays active: nothing activates it again to show them.
    frame->BuildMenus();
    frame->BuildMenus();
    // processEvents leaves deferred deletions waiting here, so they are sent explicitly. A corner
    // widget is a child of its bar: buttons still in a replaced bar would be destroyed with it,
    // and the check below would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the replaced bars go
    QCoreApplication::processEvents();
    EXPECT_TRUE(buttonsShown(*program)) << "rebuilding the bar keeps them";
}

TEST_F(MenuFixture, RecentFilesTakeThePlaceOfTheirItemWhichIsGreyedWhileEmpty)
{
    // Declared before the frame, so it outlives it.
    ListManager manager;
    k52::ui::SetDocManager(&manager);
    auto frame = MakeFrame();
    QMenu* file = TopMenu(*frame->menuBar(), QStringLiteral("&Fichier"));
    // The item standing for the empty list has the same command as the first recent file, so
    // looking up 57616 gives one or the other depending on the list.
    QAction* placeholder = FindCommand(*file, 57616);
    ASSERT_TRUE(placeholder);
    frame->Commands().UpdateMenu(file);
    EXPECT_FALSE(placeholder->isEnabled());
    // The row of the item after the list serves as a measure: it moves by the number of files less
    // one, the row the placeholder gave up.
    const int exitRow = Titles(*file).indexOf(QStringLiteral("&Quitter"));

    // Files opened after the bar was built show the next time the menu opens.
    manager.RecentFiles().Add(QStringLiteral("/p/un.pk7"));
    manager.RecentFiles().Add(QStringLiteral("/p/deux.pk7"));
    // Emits the signal of an opening menu without showing it; the list is rebuilt in answer to it.
    Q_EMIT file->aboutToShow();
    // The file added last comes first, and commands count up from 57616, so the older file gets
    // 57617 and the number 2.
    EXPECT_EQ(FindCommand(*file, 57616)->text(), QStringLiteral("&1 /p/deux.pk7"));
    EXPECT_EQ(FindCommand(*file, 57617)->text(), QStringLiteral("&2 /p/un.pk7"));
    EXPECT_FALSE(Titles(*file).contains(QStringLiteral("Fichier récent")));
    EXPECT_EQ(Titles(*file).indexOf(QStringLiteral("&Quitter")), exitRow + 1) << "in the item's place";

    // Removes the newest; the remaining file moves up to the first command and is numbered 1
    // again.
    manager.RecentFiles().Remove(0);
    Q_EMIT file->aboutToShow();
    EXPECT_EQ(FindCommand(*file, 57616)->text(), QStringLiteral("&1 /p/un.pk7"));
    EXPECT_FALSE(FindCommand(*file, 57617));
    manager.RecentFiles().Remove(0);
    Q_EMIT file->aboutToShow();
    // The very same action comes back, so pointers to it stay good while files take its place.
    EXPECT_EQ(FindCommand(*file, 57616), placeholder);
    EXPECT_FALSE(placeholder->isEnabled());
    EXPECT_EQ(Titles(*file).indexOf(QStringLiteral("&Quitter")), exitRow);

    manager.RecentFiles().Add(QStringLiteral("/p/trois.pk7"));
    frame->BuildMenus();
    // BuildMenus made a new bar, so the menu must be looked up again. The file shows at once, with
    // no aboutToShow: building the bar fills the list too.
    file = TopMenu(*frame->menuBar(), QStringLiteral("&Fichier"));
    EXPECT_EQ(FindCommand(*file, 57616)->text(), QStringLiteral("&1 /p/trois.pk7"));
    // The manager is a local of this test; the global pointer to it must not outlast it.
    k52::ui::SetDocManager(nullptr);
}

// In the English workshop each menu's items answer to letters of their own:
// an Alt letter shared by two items only moves between them.
TEST(EnglishMenus, NoTwoItemsOfAMenuShareTheirLetter)
{
    QString error;
    const std::unique_ptr<ILangModule> english = PlatformLangModuleLoader()(
        QString::fromStdString((k52::platform::ProgramFolder() / "Lang_1.so").string()), error);
    ASSERT_TRUE(english && english->Entry()) << error.toStdString();
    // Gives the Alt letter in lower case, as Alt ignores case, or a null character if the caption
    // marks none. The shortcut after the tab is cut off and "&&", which shows a plain ampersand,
    // is removed before the search: "A&&B &List\tCtrl+L" becomes "AB &List" and gives l.
    const auto letter = [&](std::uint32_t caption) -> QChar {
        QString text = CBaseRessources::LoadStringFromModule(english->Entry(), caption);
        text = text.section(u'\t', 0, 0).remove(QStringLiteral("&&"));
        const qsizetype mark = text.indexOf(u'&');
        return mark >= 0 && mark + 1 < text.size() ? text.at(mark + 1).toLower() : QChar();
    };
    for (const menus::SubmenuEntry& entry : menus::SubmenuDirectory()) {
        // Items shown in the same situation share a bit of their masks.
        std::vector<std::pair<QChar, std::uint32_t>> seen;
        for (const menus::MenuItem* item = entry.items; item->type != menus::kEnd; ++item) {
            // Only commands and submenus are chosen by letter; other kinds of entry are passed
            // over.
            if (item->type != menus::kCommand && item->type != menus::kSubmenu)
                continue;
            const QChar key = letter(item->caption);
            if (key.isNull())
                continue;
            // The same letter may serve twice if the masks have no bit in common: 0x1 and 0x2
            // pass, 0x3 and 0x2 fail. Each item is compared with all those before it, so each pair
            // is checked once.
            for (const auto& [other, mask] : seen)
                EXPECT_FALSE(other == key && (mask & item->mask) != 0)
                    << "menu " << entry.key << ": '" << QString(key).toStdString() << "' of text " << item->caption;
            seen.emplace_back(key, item->mask);
        }
    }
}

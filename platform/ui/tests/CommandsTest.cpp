// Commands run and update through the route of the moment.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "UiTestApp.h"
#include "platform/ui/Commands.h"

using namespace k52::ui;

namespace {
// Three targets and a router that gets its route from a callback, in the order view, document,
// frame. The callback holds this object's address, so a Route must stay where it was made: in a
// copy, the router would still point at the first one's targets.
struct Route {
    CommandTarget view, document, frame;
    CommandRouter router{[this] { return std::vector<const CommandTarget*>{&view, &document, &frame}; }};
};
}  // namespace

TEST(Commands, TheFirstTargetOnTheRouteHandlesACommand)
{
    Route route;
    std::vector<std::string> ran;
    // Command 10 has two handlers, and the document comes before the frame, so the frame's must
    // not run. Command 11 falls through to the frame, and 12, which nobody handles, gives false.
    route.document.OnCommand(10, [&] { ran.push_back("document"); });
    route.frame.OnCommand(10, [&] { ran.push_back("frame"); });
    route.frame.OnCommand(11, [&] { ran.push_back("frame"); });
    EXPECT_TRUE(route.router.Execute(10));
    EXPECT_TRUE(route.router.Execute(11));
    EXPECT_FALSE(route.router.Execute(12));
    EXPECT_EQ(ran, (std::vector<std::string>{"document", "frame"}));
}

TEST(Commands, StatesComeFromUpdateHandlersAndACommandWithoutHandlerIsDisabled)
{
    Route route;
    route.frame.OnCommand(1, [] {});
    route.frame.OnCommand(2, [] {});
    // The state may come from another target than the handler: the frame runs command 2, the view
    // disables it. Being disabled does not clear the check mark.
    route.view.OnUpdate(2, [](CommandState& state) {
        state.enabled = false;
        state.checked = true;
    });
    // Command 3 has no handler to run, yet its update handler is still asked and supplies the
    // text.
    route.document.OnUpdate(3, [](CommandState& state) { state.text = QStringLiteral("Autre"); });
    EXPECT_TRUE(route.router.State(1).enabled);
    EXPECT_FALSE(route.router.State(2).enabled);
    EXPECT_TRUE(route.router.State(2).checked);
    EXPECT_EQ(route.router.State(3).text, QStringLiteral("Autre"));
    EXPECT_FALSE(route.router.State(4).enabled);
}

TEST(Commands, AMenuIsUpdatedBeforeItOpensAndRunsItsItemsOnce)
{
    UiTestApp();
    Route route;
    int runs = 0;
    bool checked = true;
    route.frame.OnCommand(1, [&] { ++runs; });
    route.frame.OnUpdate(1, [&](CommandState& state) { state.checked = checked; });
    QMenu menu;
    QMenu* sub = menu.addMenu(QStringLiteral("sub"));
    QAction* handled = sub->addAction(QStringLiteral("un"));
    SetActionCommand(handled, 1);
    QAction* orphan = menu.addAction(QStringLiteral("deux"));
    SetActionCommand(orphan, 2);
    route.router.Attach(&menu);
    // Only the outer menu announces its opening below, and the submenu's item must be up to date
    // by then. With both menus attached, one trigger must still give one run.
    route.router.Attach(sub);
    emit menu.aboutToShow();
    EXPECT_TRUE(handled->isEnabled());
    EXPECT_TRUE(handled->isChecked());
    EXPECT_FALSE(orphan->isEnabled());
    handled->trigger();
    EXPECT_EQ(runs, 1);
}

// A menu opened while its command was disabled must not leave the command's
// shortcut dead once the command is possible again (undo after a first
// change); while it stays impossible the key runs nothing.
TEST(Commands, AClosedMenusShortcutAsksTheRouteAtTheKey)
{
    UiTestApp();
    Route route;
    int runs = 0;
    bool possible = false;
    route.frame.OnCommand(1, [&] { ++runs; });
    route.frame.OnUpdate(1, [&](CommandState& state) { state.enabled = possible; });
    QMenu menu;
    QAction* undo = menu.addAction(QStringLiteral("&Annuler\tCtrl+Z"));
    // To Qt the text after the tab is mere display; the key itself is set here.
    undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    SetActionCommand(undo, 1);
    QAction* plain = menu.addAction(QStringLiteral("sans touche"));
    SetActionCommand(plain, 1);
    route.router.Attach(&menu);

    emit menu.aboutToShow();
    EXPECT_FALSE(undo->isEnabled()) << "the open menu shows the state";
    // Qt does not trigger a disabled action from its shortcut, so closing the menu has to enable
    // this one again.
    emit menu.aboutToHide();
    EXPECT_TRUE(undo->isEnabled()) << "the key reaches the route";
    EXPECT_FALSE(plain->isEnabled()) << "an item without a key keeps its look";

    // The action is enabled now, so it does fire; it is the route, asked at that moment, that
    // refuses the command.
    undo->trigger();
    EXPECT_EQ(runs, 0) << "still impossible: nothing runs";
    possible = true;
    undo->trigger();
    EXPECT_EQ(runs, 1);
}

TEST(Commands, ACommandTextSplitsIntoPromptAndTooltip)
{
    // The prompt stands before the line break and the tooltip after it; a text without a break has
    // no tooltip.
    EXPECT_EQ(SplitCommandText(QStringLiteral("Ouvre un fichier\nOuvrir")).tooltip, QStringLiteral("Ouvrir"));
    EXPECT_EQ(SplitCommandText(QStringLiteral("Ouvre un fichier\nOuvrir")).prompt, QStringLiteral("Ouvre un fichier"));
    EXPECT_EQ(SplitCommandText(QStringLiteral("Seul")).tooltip, QString());
}

// A widget's own route lives with its idle timer; an action told at each
// update hears every pass, the others only their changes.
TEST(Commands, AnIdleUpdateOverItsOwnRouteTellsEachPassToTheActionsThatAskIt)
{
    UiTestApp();
    bool enabled = true;
    // Shared with the route callback below. Once the test drops its own pointer, the weak one
    // tells how long the timer keeps the callback.
    auto target = std::make_shared<CommandTarget>();
    target->OnUpdate(1, [&](CommandState& state) { state.enabled = enabled; });
    auto widget = std::make_unique<QWidget>();
    QAction* told = new QAction(widget.get());
    QAction* plain = new QAction(widget.get());
    SetActionCommand(told, 1);
    SetActionCommand(plain, 1);
    SetActionToldEachUpdate(told);
    widget->addAction(told);
    widget->addAction(plain);
    int toldChanges = 0;
    int plainChanges = 0;
    // Connected after the setup, so the changes made by preparing the actions are not counted.
    QObject::connect(told, &QAction::changed, [&] { ++toldChanges; });
    QObject::connect(plain, &QAction::changed, [&] { ++plainChanges; });
    QTimer* idle = CommandRouter::AttachIdleUpdate(widget.get(), [target] {
        return std::vector<const CommandTarget*>{target.get()};
    });
    EXPECT_EQ(idle->objectName(), QLatin1String(CommandRouter::kIdleTimerName));
    std::weak_ptr<CommandTarget> alive = target;
    target.reset();
    ASSERT_FALSE(alive.expired()) << "the route is kept by the timer";

    // The counts add up over the passes. Both actions start enabled, so the first two passes
    // change nothing: the told one still hears them, 1 then 2, and the plain one stays at 0. The
    // third disables both, giving 3 and 1.
    const struct {
        bool enabled;
        int toldChanges;
        int plainChanges;
    } passes[] = {{true, 1, 0}, {true, 2, 0}, {false, 3, 1}};
    for (const auto& pass : passes) {
        enabled = pass.enabled;
        // Runs a pass at once instead of waiting for the interval. The signal is called by name
        // because QTimer keeps it private and an emit would not compile.
        ASSERT_TRUE(QMetaObject::invokeMethod(idle, "timeout"));
        EXPECT_EQ(told->isEnabled(), pass.enabled);
        EXPECT_EQ(plain->isEnabled(), pass.enabled);
        EXPECT_EQ(toldChanges, pass.toldChanges);
        EXPECT_EQ(plainChanges, pass.plainChanges);
    }
    // The widget is the parent of both actions too, so told and plain must not be used after this.
    widget.reset();
    EXPECT_TRUE(alive.expired()) << "and goes with it";
}

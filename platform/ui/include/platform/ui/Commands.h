// Commands by number: each window, document or application object that
// handles commands is a CommandTarget; a CommandRouter walks the route of
// the moment (active view, document, child frame, main frame, application)
// to run a command or to ask its state. A command that no target on the
// route handles is disabled.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QString>

class QAction;
class QMenu;
class QTimer;
class QWidget;

namespace k52::ui {

// What an update handler may set on a menu item or a bar button.
struct CommandState {
    bool enabled = true;
    bool checked = false;
    bool radio = false;
    std::optional<QString> text;
};

class CommandTarget {
public:
    using Handler = std::function<void()>;
    using Updater = std::function<void(CommandState&)>;

    virtual ~CommandTarget() = default;

    void OnCommand(unsigned id, Handler handler) { m_handlers[id] = std::move(handler); }
    void OnUpdate(unsigned id, Updater updater) { m_updaters[id] = std::move(updater); }

    bool HasHandler(unsigned id) const { return m_handlers.count(id) != 0; }
    bool HasUpdater(unsigned id) const { return m_updaters.count(id) != 0; }
    // Runs the handler; false when this target has none.
    bool Execute(unsigned id) const;
    // Runs the update handler; false when this target has none.
    bool Update(unsigned id, CommandState& state) const;

private:
    std::map<unsigned, Handler> m_handlers;
    std::map<unsigned, Updater> m_updaters;
};

// The id a menu item or bar button stands for (0: none).
void SetActionCommand(QAction* action, unsigned id);
unsigned ActionCommand(const QAction* action);
// The action tells its changed signal at every update, even when its state
// stayed: for items the bar draws again from their state each time, over a
// look that something else drew in between.
void SetActionToldEachUpdate(QAction* action);

// A command text holds its status prompt and its tooltip, split at the
// first line feed.
struct CommandTexts {
    QString prompt;
    QString tooltip;
};
CommandTexts SplitCommandText(const QString& text);

class CommandRouter {
public:
    using Route = std::function<std::vector<const CommandTarget*>()>;

    explicit CommandRouter(Route route) : m_route(std::move(route)) {}

    // Runs the first handler on the route; false when none handles it.
    bool Execute(unsigned id) const;
    // The first update handler on the route decides; without one, a handler
    // on the route enables the command, and no handler disables it.
    CommandState State(unsigned id) const;

    void UpdateAction(QAction* action) const;
    // Every item of the menu and of its submenus.
    void UpdateMenu(QMenu* menu) const;
    // The menu's items are updated each time it is about to open, and its
    // commands run through the route.
    void Attach(QMenu* menu) const;
    // The buttons of the widget and of its children take their commands'
    // states now: one pass of the idle update.
    void UpdateWidgetActions(QWidget* widget) const;
    // The buttons of the widget and of its children are updated on an idle
    // timer; returns the timer.
    QTimer* AttachIdleUpdate(QWidget* widget, int intervalMs = 250) const;
    // The same over a route of the widget's own (a bar of one child frame
    // follows that frame's commands, active or not); the timer keeps the
    // route.
    static QTimer* AttachIdleUpdate(QWidget* widget, Route route, int intervalMs = 250);
    // The object name of the idle update's timer.
    static constexpr const char* kIdleTimerName = "k52IdleUpdate";

private:
    Route m_route;
};

}  // namespace k52::ui

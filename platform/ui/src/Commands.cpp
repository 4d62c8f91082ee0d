/*
 * Routes numbered commands to the targets that handle them and keeps actions in step with their
 * state. A QAction carries its number as a property; the router asks its route function for the
 * targets at each call, and the first one that knows the number answers. Attached menus refresh as
 * they open, the actions of widgets on a repeating timer, and a triggered menu item has its state
 * checked again before it runs.
 */
#include "platform/ui/Commands.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace k52::ui {

namespace {
const char* const kCommandProperty = "k52CommandId";
const char* const kToldEachUpdateProperty = "k52ToldEachUpdate";
}

bool CommandTarget::Execute(unsigned id) const
{
    const auto found = m_handlers.find(id);
    if (found == m_handlers.end())
        return false;
    // An entry with an empty function still claims the command: nothing runs, and targets later in
    // the route are not asked.
    if (found->second)
        found->second();
    return true;
}

bool CommandTarget::Update(unsigned id, CommandState& state) const
{
    const auto found = m_updaters.find(id);
    if (found == m_updaters.end())
        return false;
    if (found->second)
        found->second(state);
    return true;
}

void SetActionCommand(QAction* action, unsigned id)
{
    action->setProperty(kCommandProperty, id);
}

unsigned ActionCommand(const QAction* action)
{
    // An action without the property gives 0, which UpdateAction takes as no command.
    return action ? action->property(kCommandProperty).toUInt() : 0;
}

void SetActionToldEachUpdate(QAction* action)
{
    action->setProperty(kToldEachUpdateProperty, true);
}

CommandTexts SplitCommandText(const QString& text)
{
    // Only the first line feed splits: "a\nb\nc" gives "a" and "b\nc".
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'));
    if (lineFeed < 0)
        return {text, QString()};
    return {text.left(lineFeed), text.mid(lineFeed + 1)};
}

bool CommandRouter::Execute(unsigned id) const
{
    for (const CommandTarget* target : m_route())
        if (target && target->Execute(id))
            return true;
    return false;
}

CommandState CommandRouter::State(unsigned id) const
{
    CommandState state;
    const std::vector<const CommandTarget*> route = m_route();
    for (const CommandTarget* target : route)
        if (target && target->Update(id, state))
            return state;
    // No updater answered, so the command is enabled exactly when some target on the route has a
    // handler for it.
    state.enabled = false;
    for (const CommandTarget* target : route)
        if (target && target->HasHandler(id))
            state.enabled = true;
    return state;
}

void CommandRouter::UpdateAction(QAction* action) const
{
    const unsigned id = ActionCommand(action);
    if (id == 0 || action->menu())
        return;
    // An action told at each update hears of the pass once, changed or not.
    bool told = false;
    QMetaObject::Connection listening;
    const bool toldEachUpdate = action->property(kToldEachUpdateProperty).toBool();
    // QAction emits changed from its setters only when a value differs; this listener notes that,
    // and the signal is sent by hand when none did.
    if (toldEachUpdate)
        listening = QObject::connect(action, &QAction::changed, [&told] { told = true; });
    const CommandState state = State(id);
    action->setEnabled(state.enabled);
    // Checkable comes before checked, as an action shows a check only when checkable. Once
    // checkable it stays so, even when its state is later unchecked.
    action->setCheckable(state.checked || state.radio || action->isCheckable());
    action->setChecked(state.checked || state.radio);
    if (state.text)
        action->setText(*state.text);
    if (toldEachUpdate) {
        // The lambda refers to the local flag, so the connection must end before this function
        // returns.
        QObject::disconnect(listening);
        if (!told)
            emit action->changed();
    }
}

void CommandRouter::UpdateMenu(QMenu* menu) const
{
    for (QAction* action : menu->actions()) {
        if (action->menu())
            UpdateMenu(action->menu());
        else
            UpdateAction(action);
    }
}

void CommandRouter::Attach(QMenu* menu) const
{
    // The connections keep a plain pointer to this router, so it must outlive the menu.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { UpdateMenu(menu); });
    // A closed menu's state is that of its last opening: its shortcuts stay
    // live, and the route decides at the key as it does at the menu.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
        for (QAction* action : menu->actions())
            if (!action->menu() && !action->shortcuts().isEmpty())
                action->setEnabled(true);
    });
    QObject::connect(menu, &QMenu::triggered, menu, [this, menu](QAction* action) {
        // A submenu reports its items' triggers too: run each command once,
        // from the menu that holds it.
        const unsigned id = ActionCommand(action);
        if (menu->actions().contains(action) && State(id).enabled)
            Execute(id);
    });
}

void CommandRouter::UpdateWidgetActions(QWidget* widget) const
{
    // findChildren reaches every depth but leaves out the widget itself, hence the prepend. An
    // action shared by several widgets is updated once for each.
    QList<QWidget*> widgets = widget->findChildren<QWidget*>();
    widgets.prepend(widget);
    for (QWidget* each : widgets)
        for (QAction* action : each->actions())
            UpdateAction(action);
}

QTimer* CommandRouter::AttachIdleUpdate(QWidget* widget, int intervalMs) const
{
    auto* timer = new QTimer(widget);
    timer->setObjectName(QLatin1String(kIdleTimerName));
    // The timer belongs to the widget and stops with it, but the router is held by pointer and
    // must live as long.
    QObject::connect(timer, &QTimer::timeout, widget, [this, widget] { UpdateWidgetActions(widget); });
    timer->start(intervalMs);
    return timer;
}

// Here the connection owns a router made from the route, so the caller need not keep one alive.
QTimer* CommandRouter::AttachIdleUpdate(QWidget* widget, Route route, int intervalMs)
{
    auto* timer = new QTimer(widget);
    timer->setObjectName(QLatin1String(kIdleTimerName));
    QObject::connect(timer, &QTimer::timeout, widget,
                     [router = CommandRouter(std::move(route)), widget] { router.UpdateWidgetActions(widget); });
    timer->start(intervalMs);
    return timer;
}

}  // namespace k52::ui

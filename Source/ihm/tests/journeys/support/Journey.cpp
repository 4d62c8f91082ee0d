#include "Journey.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include "FlushedFrame.h"
#include "app/OstraneMain.h"
#include "dnd/IhmDragSource.h"
#include "param/IhmPageFactory.h"
#include "project/ModuleChoiceWizard.h"
#include "project/WorkshopFrame.h"
#include "WaitDialogRuns.h"

namespace journey {
namespace {

// Far more than any step takes; reached only when a journey is broken.
constexpr int kGuardMs = 60000;
// Timestamps of our mouse events: presses further apart than this are never
// taken for a double click, those of one double click are 20 ms apart.
constexpr int kApartMs = 5000;
constexpr int kWithinDoubleClickMs = 20;
// Moves of a drag, enough for the desktop's drag distance at every step.
constexpr int kDragSteps = 8;

// The window that holds the input: a modal one, or a dialog shown over the
// disabled main window (the print preview, which leaves the main window's
// close box working where a modal window would block it).
bool MainWindowDisabled()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](QWidget* window) {
        return qobject_cast<QMainWindow*>(window) && window->isVisible() && !window->isEnabled();
    });
}

QWidget* ModalWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (!MainWindowDisabled())
        return nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(window) && window->isVisible() && window->isEnabled())
            return window;
    return nullptr;
}

ulong g_timestamp = 1000;
Qt::MouseButtons g_buttons;

QWindow* WindowOf(QWidget* widget)
{
    QWidget* top = widget->window();
    if (!top->windowHandle())
        top->winId();
    return top->windowHandle();
}

// The desktop's click to focus: a press in a window that may take the
// keyboard makes it the active window, unless a modal window or a popup
// holds the input (the keys then keep going where they went).
void Activate(QWindow* window)
{
    // Activations the window system still holds (a closed popup's) land
    // first, as they would have on a desktop long before this step.
    QCoreApplication::processEvents();
    if (window == QGuiApplication::focusWindow() || QApplication::activePopupWidget() ||
        (window->flags() & Qt::WindowDoesNotAcceptFocus) || window->type() == Qt::Popup)
        return;
    if (QWidget* modal = ModalWindow(); modal && WindowOf(modal) != window)
        return;
    window->requestActivate();
    Workshop::WaitFor([window] { return QGuiApplication::focusWindow() == window; });
}

void SendMouse(QWidget* widget, QPoint at, QEvent::Type type, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers, ulong timestamp)
{
    // A window that holds the pointer gets its events wherever the pointer
    // is, as the window system sends them (a press elsewhere then neither
    // reaches nor activates the window under the pointer).
    QWidget* grabber = QWidget::mouseGrabber();
    QWindow* window = WindowOf(grabber ? grabber : widget);
    if (type == QEvent::MouseButtonPress)
        Activate(window);
    const QPoint global = widget->mapToGlobal(at);
    const QPointF local = window->mapFromGlobal(global);
    if (type == QEvent::MouseButtonPress)
        g_buttons |= button;
    else if (type == QEvent::MouseButtonRelease)
        g_buttons &= ~button;
    qt_handleMouseEvent(window, local, global, g_buttons, type == QEvent::MouseMove ? Qt::NoButton : button,
                        type, modifiers, static_cast<int>(timestamp));
}

// Where a person clicks a widget when the journey names no point: a check
// box or a radio button on its mark and text, which alone take the click (a
// layout may stretch the widget far past them, the rest is empty); anything
// else in its middle.
QPoint CentreIfNull(QWidget* widget, QPoint at)
{
    if (!at.isNull())
        return at;
    if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget))
        return {std::min(widget->width(), widget->sizeHint().width()) / 2, widget->height() / 2};
    return widget->rect().center();
}

}  // namespace

// The desktop's drag loop, played in the process: the pointer's moves and
// its release, which the journey sends, become drag and drop events of the
// widget under the pointer, as the desktop's drag would deliver them.
// Outside the anonymous namespace: Workshop::Private holds one.
class DesktopDrag : public IIhmDragRunner, public QObject {
public:
    explicit DesktopDrag(std::function<void()> takeRest) : m_takeRest(std::move(takeRest)) {}

    void Run(QWidget* source, std::unique_ptr<QMimeData> data) override
    {
        (void)source;
        m_data = std::move(data);
        m_target = nullptr;
        m_accepted = Qt::IgnoreAction;
        QEventLoop loop;
        m_loop = &loop;
        qApp->installEventFilter(this);
        // The rest of the gesture (moves and release) runs inside the loop;
        // a gesture that has none ends the drag at once, with no drop.
        m_takeRest();
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(kGuardMs);
        if (m_pendingRest)
            QTimer::singleShot(0, &loop, std::exchange(m_pendingRest, {}));
        else
            loop.quit();
        loop.exec();
        qApp->removeEventFilter(this);
        m_loop = nullptr;
        m_data.reset();
    }

    void SetRest(std::function<void()> rest) { m_pendingRest = std::move(rest); }
    // The drag's loop runs: the pointer has not been released yet, or the
    // drop is being delivered.
    bool Running() const { return m_loop != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWindowType())
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
            Over(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            Drop(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            return false;
        }
    }

private:
    static Qt::DropAction Proposed(Qt::KeyboardModifiers modifiers)
    {
        return modifiers & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
    }

    static QWidget* DropSiteAt(QPoint global)
    {
        for (QWidget* widget = Workshop::WidgetAt(global); widget; widget = widget->parentWidget())
            if (widget->acceptDrops())
                return widget;
        return nullptr;
    }

    void Over(QMouseEvent* mouse)
    {
        const QPoint global = mouse->globalPosition().toPoint();
        QWidget* site = DropSiteAt(global);
        if (site != m_target) {
            if (m_target) {
                QDragLeaveEvent leave;
                QApplication::sendEvent(m_target, &leave);
            }
            m_target = site;
            m_accepted = Qt::IgnoreAction;
            if (site) {
                QDragEnterEvent enter(site->mapFromGlobal(global), Qt::CopyAction | Qt::MoveAction, m_data.get(),
                                      mouse->buttons(), mouse->modifiers());
                QApplication::sendEvent(site, &enter);
                m_accepted = enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
            }
        }
        if (!m_target)
            return;
        QDragMoveEvent move(m_target->mapFromGlobal(global), Qt::CopyAction | Qt::MoveAction, m_data.get(),
                            mouse->buttons(), mouse->modifiers());
        move.setDropAction(Proposed(mouse->modifiers()));
        QApplication::sendEvent(m_target, &move);
        m_accepted = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }

    void Drop(QMouseEvent* mouse)
    {
        // The release ends the drag: as the desktop's drag does, input goes
        // to the windows again before the drop is delivered, so that a
        // window the drop opens (a wizard's dialog) takes its clicks.
        qApp->removeEventFilter(this);
        const QPoint global = mouse->globalPosition().toPoint();
        if (m_target && m_accepted != Qt::IgnoreAction) {
            QDropEvent drop(m_target->mapFromGlobal(global), Qt::CopyAction | Qt::MoveAction, m_data.get(),
                            mouse->buttons(), mouse->modifiers());
            drop.setDropAction(m_accepted);
            QApplication::sendEvent(m_target, &drop);
        } else if (m_target) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(m_target, &leave);
        }
        m_target = nullptr;
        if (m_loop)
            m_loop->quit();
    }

    std::function<void()> m_takeRest;
    std::function<void()> m_pendingRest;
    std::unique_ptr<QMimeData> m_data;
    QWidget* m_target = nullptr;
    Qt::DropAction m_accepted = Qt::IgnoreAction;
    QEventLoop* m_loop = nullptr;
};

namespace {

bool IsModalWindow(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && widget->isWindow() && !qobject_cast<QMenu*>(widget) &&
           (widget->isModal() || widget->windowModality() != Qt::NonModal ||
            (qobject_cast<QDialog*>(widget) && MainWindowDisabled()));
}

QString ShownText(QWidget* widget)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return PlainText(button->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QString text = label->text();
        if (Qt::mightBeRichText(text))
            text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        return PlainText(text);
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return PlainText(box->title());
    return {};
}

// A wait window closes itself when its work ends; every other modal window
// waits for a person.
bool IsWait(QWidget& window)
{
    auto* dialog = qobject_cast<QDialog*>(&window);
    return dialog && IsWaitDialog(*dialog);
}

// What a person reads on a window: its title and its texts.
std::string WhatItSays(QWidget& window)
{
    QStringList words{window.windowTitle()};
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (widget->isVisible() && !qobject_cast<QAbstractButton*>(widget))
            if (const QString text = ShownText(widget); !text.isEmpty())
                words << text;
    words.removeAll(QString());
    return words.join(QStringLiteral(" | ")).toStdString();
}

// A modal window that no step answers holds the journey in its loop until
// the test's time-out: the journey fails at once, naming what the window
// says, and the window goes (rejected), so that the journey runs to its end.
void FailAndDismiss(QWidget& window, const char* why)
{
    ADD_FAILURE() << why << ": " << WhatItSays(window);
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        dialog->done(QDialog::Rejected);
    else
        window.close();
}

// Checked inside the window's own loop once it runs: a window that closes
// at once (or that its answer closed) is no fault.
void FailIfStillShown(QWidget& window, const char* why)
{
    QTimer::singleShot(0, &window, [window = QPointer<QWidget>(&window), why] {
        if (window && window->isVisible())
            FailAndDismiss(*window, why);
    });
}

}  // namespace

QString PlainText(const QString& text)
{
    QString plain = text.section(u'\t', 0, 0);
    plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return plain.replace(QStringLiteral("&&"), QStringLiteral("&")).trimmed();
}

// A gesture is a list of events; when one of them starts the desktop's drag
// loop, the loop plays the rest, as the desktop delivers them to the drag.
struct Workshop::Private : QObject {
    std::deque<ModalAnswer> answers;
    ModalAnswer anyAnswer;
    std::deque<std::function<void()>>* rest = nullptr;
    std::unique_ptr<DesktopDrag> drag;

    Private()
    {
        drag = std::make_unique<DesktopDrag>([this] {
            if (!rest || rest->empty())
                return;
            auto remaining = std::make_shared<std::deque<std::function<void()>>>(std::move(*rest));
            rest->clear();
            drag->SetRest([this, remaining] { Play(std::move(*remaining)); });
        });
        SetDragRunner(drag.get());
        qApp->installEventFilter(this);
    }
    ~Private() override
    {
        qApp->removeEventFilter(this);
        SetDragRunner(nullptr);
    }

    void Play(std::deque<std::function<void()>> events)
    {
        auto* outer = rest;
        while (!events.empty()) {
            auto event = std::move(events.front());
            events.pop_front();
            rest = &events;
            event();
        }
        rest = outer;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !IsModalWindow(watched))
            return false;
        auto* window = static_cast<QWidget*>(watched);
        // The desktop's drag does not survive a window run inside its loop.
        if (drag->Running())
            ADD_FAILURE() << "a window showed inside the desktop's drag loop: " << WhatItSays(*window);
        // A wait shows only when its work outlasts its first moment, which
        // depends on the machine: it never takes the answer queued for the
        // window after it.
        const bool wait = IsWait(*window);
        if (!answers.empty() && !wait) {
            ModalAnswer answer = std::move(answers.front());
            answers.pop_front();
            // Answered inside the window's own loop, once it runs; a window
            // its answer leaves open would wait for nobody.
            QTimer::singleShot(0, window, [window = QPointer<QWidget>(window), answer] {
                answer(*window);
                if (window)
                    FailIfStillShown(*window, "a window that its step answered stayed open");
            });
        } else if (anyAnswer) {
            QTimer::singleShot(0, window, [window, answer = anyAnswer] { answer(*window); });
        } else if (!wait) {
            FailIfStillShown(*window, "a window showed that no step of the journey answers");
        }
        return false;
    }
};

Workshop::Workshop(QMainWindow& window, QString home)
    : m_window(window), m_home(std::move(home)), d(std::make_unique<Private>())
{
}

Workshop::~Workshop() = default;

QList<QWidget*> Workshop::ShownWidgets(QWidget* within) const
{
    QList<QWidget*> shown;
    const QWidgetList all = within ? within->findChildren<QWidget*>() : QApplication::allWidgets();
    for (QWidget* widget : all)
        if (widget->isVisible() && widget->window()->isVisible())
            shown.append(widget);
    return shown;
}

QWidget* Workshop::WithText(const QString& text, QWidget* within) const
{
    for (QWidget* widget : ShownWidgets(within))
        if (ShownText(widget) == text)
            return widget;
    return nullptr;
}

QWidget* Workshop::WithToolTip(const QString& tip, QWidget* within) const
{
    for (QWidget* widget : ShownWidgets(within)) {
        QString shown = widget->toolTip();
        if (shown.isEmpty())
            if (auto* button = qobject_cast<QToolButton*>(widget); button && button->defaultAction())
                shown = button->defaultAction()->toolTip();
        if (PlainText(shown) == tip)
            return widget;
    }
    return nullptr;
}

QWidget* Workshop::WithAccessibleName(const QString& name, QWidget* within) const
{
    for (QWidget* widget : ShownWidgets(within))
        if (widget->accessibleName() == name)
            return widget;
    return nullptr;
}

QWidget* Workshop::WidgetAt(QPoint global)
{
    // The desktop's stacking, which the list of windows does not keep: an
    // open popup lies over everything, the modal window over the windows it
    // blocks, a window that has a parent (dialog, floating bar) over the
    // windows without one (the main window).
    QWidgetList front;
    for (QWidget* window : {QApplication::activePopupWidget(), ModalWindow()})
        if (window)
            front.append(window);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (bool owned : {true, false})
        for (auto it = windows.crbegin(); it != windows.crend(); ++it)
            if (((*it)->parentWidget() != nullptr) == owned && !front.contains(*it))
                front.append(*it);
    for (QWidget* top : std::as_const(front)) {
        if (!top->isVisible() || !top->geometry().contains(global))
            continue;
        if (QWidget* child = top->childAt(top->mapFromGlobal(global)))
            return child;
        return top;
    }
    return nullptr;
}

void Workshop::Press(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    g_timestamp += kApartMs;
    SendMouse(widget, CentreIfNull(widget, at), QEvent::MouseButtonPress, button, modifiers, g_timestamp);
}

void Workshop::MoveTo(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers)
{
    g_timestamp += kWithinDoubleClickMs;
    SendMouse(widget, CentreIfNull(widget, at), QEvent::MouseMove, Qt::NoButton, modifiers, g_timestamp);
}

void Workshop::Release(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    g_timestamp += kWithinDoubleClickMs;
    SendMouse(widget, CentreIfNull(widget, at), QEvent::MouseButtonRelease, button, modifiers, g_timestamp);
}

void Workshop::Click(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers, Qt::MouseButton button)
{
    at = CentreIfNull(widget, at);
    QPointer<QWidget> guard(widget);
    d->Play({[=] {
                 g_timestamp += kApartMs;
                 SendMouse(widget, at, QEvent::MouseButtonPress, button, modifiers, g_timestamp);
             },
             [=] {
                 g_timestamp += kWithinDoubleClickMs;
                 if (guard)
                     SendMouse(widget, at, QEvent::MouseButtonRelease, button, modifiers, g_timestamp);
             }});
}

void Workshop::DoubleClick(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers)
{
    at = CentreIfNull(widget, at);
    QPointer<QWidget> guard(widget);
    // Qt itself makes the double click of the second press, as on a desktop.
    const auto send = [=](QEvent::Type type, int after) {
        return [=] {
            g_timestamp += after;
            if (guard)
                SendMouse(widget, at, type, Qt::LeftButton, modifiers, g_timestamp);
        };
    };
    d->Play({send(QEvent::MouseButtonPress, kApartMs), send(QEvent::MouseButtonRelease, kWithinDoubleClickMs),
             send(QEvent::MouseButtonPress, kWithinDoubleClickMs),
             send(QEvent::MouseButtonRelease, kWithinDoubleClickMs)});
}

void Workshop::DoubleClickTitleBar(QWidget* window)
{
    window = window->window();
    // The desktop draws the title in the window's frame, just above the
    // window's own area, and tells the window of clicks there as events of
    // its frame (offscreen there is no frame to see, the events still come).
    const QPoint global(window->geometry().center().x(), window->geometry().top() - 1);
    // The double click may take the window away (a bar docked back).
    const QPointer<QWindow> handle = WindowOf(window);
    const QPointF local = handle->mapFromGlobal(global);
    const auto send = [&](QEvent::Type type, Qt::MouseButtons held, int after) {
        g_timestamp += after;
        if (handle)
            qt_handleMouseEvent(handle, local, global, held, Qt::LeftButton, type, Qt::NoModifier,
                                static_cast<int>(g_timestamp));
    };
    // The window system, not Qt, tells a double click on a frame.
    send(QEvent::NonClientAreaMouseButtonPress, Qt::LeftButton, kApartMs);
    send(QEvent::NonClientAreaMouseButtonRelease, Qt::NoButton, kWithinDoubleClickMs);
    send(QEvent::NonClientAreaMouseButtonDblClick, Qt::LeftButton, kWithinDoubleClickMs);
    send(QEvent::NonClientAreaMouseButtonRelease, Qt::NoButton, kWithinDoubleClickMs);
}

void Workshop::Drag(QWidget* from, QPoint fromAt, QWidget* to, QPoint toAt, Qt::KeyboardModifiers modifiers)
{
    // What the window still holds to do (a layout after a bar left it)
    // lands first: the person aims at what the screen shows.
    QCoreApplication::processEvents();
    fromAt = CentreIfNull(from, fromAt);
    toAt = CentreIfNull(to, toAt);
    const QPoint start = from->mapToGlobal(fromAt);
    const QPoint end = to->mapToGlobal(toAt);
    std::deque<std::function<void()>> events;
    events.push_back([=, this] { Press(from, fromAt, modifiers); });
    // Each move goes to the window under the pointer, as the desktop sends it.
    for (int step = 1; step <= kDragSteps; ++step) {
        const QPoint global = start + (end - start) * step / kDragSteps;
        events.push_back([=, this] {
            QWidget* under = WidgetAt(global);
            if (!under)
                under = from;
            MoveTo(under, under->mapFromGlobal(global), modifiers);
        });
    }
    events.push_back([=, this] { Release(to, toAt, modifiers); });
    d->Play(std::move(events));
    // The drop's work, which waits for the end of the drag, runs from the
    // loop the drag returned to.
    QCoreApplication::processEvents();
}

void Workshop::Wheel(QWidget* widget, QPoint at, int notches, Qt::KeyboardModifiers modifiers)
{
    at = CentreIfNull(widget, at);
    const QPoint global = widget->mapToGlobal(at);
    QWidget* under = WidgetAt(global);
    if (!under)
        return;
    // Modifier keys go down first, so that the application's modifier state
    // is that of the wheel event.
    QWindow* window = WindowOf(under);
    if (modifiers & Qt::ControlModifier)
        QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
    QWheelEvent wheel(under->mapFromGlobal(global), global, QPoint(), QPoint(0, 120 * notches), g_buttons, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(under, &wheel);
    if (modifiers & Qt::ControlModifier)
        QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
}

namespace {

QWindow* KeyWindow(QMainWindow& main)
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return WindowOf(popup);
    if (QWidget* modal = ModalWindow())
        return WindowOf(modal);
    // Activations the window system still holds (a closed popup's) land
    // first, as they would have on a desktop long before the next key.
    QCoreApplication::processEvents();
    if (QWindow* focus = QGuiApplication::focusWindow(); focus && focus->isVisible())
        return focus;
    // A closed dialog or menu leaves no shown window active; the desktop
    // gives the keyboard back to the main window, as it does here.
    QWindow* window = WindowOf(&main);
    Activate(window);
    return window;
}

}  // namespace

void Workshop::Key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(KeyWindow(m_window), static_cast<Qt::Key>(key), modifiers);
}

void Workshop::Type(const QString& text)
{
    for (const QChar c : text) {
        const char latin = c.toLatin1();
        if (latin)
            QTest::keyClick(KeyWindow(m_window), latin);
    }
}

QMenu* Workshop::OpenMenu(const QString& title)
{
    // The frame builds a new menu bar when the program's situation changes
    // (a program closed, a mode left), one turn of the event loop after the
    // change the window already shows. A person only ever sees and clicks
    // the new bar: what the window still holds to do lands first, and a
    // bar replaced under the click is clicked again, once.
    constexpr int kTries = 2;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        QCoreApplication::processEvents();
        QMenuBar* bar = m_window.menuBar();
        const QList<QAction*> headings = bar->actions();
        const auto heading = std::find_if(headings.begin(), headings.end(), [&](QAction* action) {
            return action->isVisible() && PlainText(action->text()) == title;
        });
        if (heading == headings.end() || !(*heading)->menu())
            return nullptr;
        QPointer<QMenu> menu = (*heading)->menu();
        Click(bar, bar->actionGeometry(*heading).center());
        if (WaitFor([&] { return !menu || menu->isVisible() || m_window.menuBar() != bar; }) && menu &&
            menu->isVisible())
            return menu;
        if (m_window.menuBar() == bar)
            return nullptr;
    }
    return nullptr;
}

void Workshop::ChooseMenu(const QStringList& path)
{
    if (path.isEmpty())
        return;
    QMenu* menu = OpenMenu(path.front());
    for (qsizetype i = 1; menu && i < path.size(); ++i) {
        QAction* item = nullptr;
        for (QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator() && PlainText(action->text()) == path[i])
                item = action;
        if (!item)
            return;
        const QPoint at = menu->actionGeometry(item).center();
        MoveTo(menu, at);
        QMenu* sub = item->menu();
        Click(menu, at);
        menu = nullptr;
        if (sub && WaitFor([sub] { return sub->isVisible(); }))
            menu = sub;
    }
}

void Workshop::WhenModalShows(ModalAnswer answer)
{
    d->answers.push_back(std::move(answer));
}

void Workshop::WhenAnyModalShows(ModalAnswer answer)
{
    d->anyAnswer = std::move(answer);
}

bool Workshop::ModalsAnswered() const
{
    return d->answers.empty();
}

QWidget* Workshop::ActiveModal()
{
    return ModalWindow();
}

bool Workshop::WaitFor(const std::function<bool()>& condition)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    guard.start(kGuardMs);
    loop.exec();
    return condition();
}

QImage OnScreen(QWidget& widget, QRect within)
{
    return FlushedFrame(widget, within);
}

QImage Settled(QWidget& widget, QRect within)
{
    QImage image;
    QImage last;
    Workshop::WaitFor([&] {
        last = image;
        image = OnScreen(widget, within);
        return !image.isNull() && image == last;
    });
    return image;
}

QWidget* ShownWindow(const QString& title)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == title)
            return window;
    return nullptr;
}

QLabel* ShownTooltip()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->inherits("QTipLabel"))
            return qobject_cast<QLabel*>(window);
    return nullptr;
}

namespace {

// The variables a run sets, given back as they were when it ends: the next
// case of the program finds its own folders and locale, not the removed
// folders of this run.
class RunEnvironment {
public:
    RunEnvironment()
    {
        for (const char* name : kNames)
            m_before.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    ~RunEnvironment()
    {
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            if (m_before[i])
                qputenv(kNames[i], *m_before[i]);
            else
                qunsetenv(kNames[i]);
    }
    RunEnvironment(const RunEnvironment&) = delete;
    RunEnvironment& operator=(const RunEnvironment&) = delete;

private:
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "LC_ALL"};
    std::vector<std::optional<QByteArray>> m_before;
};

// What RunOstrane returned at the end of the last run.
int g_lastStatus = -1;

}  // namespace

bool RunWorkshop(const std::function<void(Workshop&)>& steps, const QString& locale)
{
    const RunEnvironment environment;
    QTemporaryDir home;
    if (!home.isValid())
        return false;
    // No button held down from an earlier run's gesture cut short.
    g_buttons = {};
    // Settings and user data of this run only.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("LC_ALL", (locale + QStringLiteral(".UTF-8")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    static int argc = 1;
    static char name[] = "Ostrane";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrane"));
    SetModuleChoiceWizard(&ModuleChoiceWindow());

    IMainWindowFrame* frame = nullptr;
    const MainFrameFactory makeFrame = [&frame](const MainFrameContext& context) {
        std::unique_ptr<IMainWindowFrame> made = MakeWorkshopFrame(context);
        frame = made.get();
        return made;
    };
    bool ran = false;
    // The steps start once the window shows and start-up asks nothing more.
    QTimer starter;
    starter.setInterval(5);
    QObject::connect(&starter, &QTimer::timeout, [&] {
        QWidget* window = frame ? frame->Window() : nullptr;
        auto* main = qobject_cast<QMainWindow*>(window);
        if (!main || !main->isVisible() || ModalWindow())
            return;
        starter.stop();
        ran = true;
        {
            Workshop workshop(*main, home.path());
            steps(workshop);
        }
        QCoreApplication::exit(0);
    });
    starter.start();
    g_lastStatus = RunOstrane(makeFrame, {&GetBlockPageFactory(), MakeBlockParamDialog, MakeMetierPage});
    SetModuleChoiceWizard(nullptr);
    return ran;
}

int LastWorkshopStatus()
{
    return g_lastStatus;
}

}  // namespace journey

// Journeys: tests that use the workshop as a person does. The real main
// window starts in the test's process as the program starts it (offscreen,
// with a fresh home folder); the test finds widgets by what a person reads
// (visible text, tooltip, accessible name, menu titles) and acts only with
// mouse and key events delivered to the window under the pointer, which Qt
// routes, grabs and turns into double clicks and shortcuts as it does for a
// real desktop.
#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QLabel;
class QMainWindow;
class QMenu;
class QWidget;

namespace journey {

class Workshop;

// Starts the workshop for a user of the locale ("fr_FR": the program's own
// texts), runs `steps` once its main window shows, then ends the program
// without saving. False when the window never showed. The user's folders and
// locale it sets for the run are given back as they were when it ends.
bool RunWorkshop(const std::function<void(Workshop&)>& steps, const QString& locale = QStringLiteral("fr_FR"));
// The status with which the program of the last RunWorkshop ended: what the
// process would have ended with.
int LastWorkshopStatus();

// What the next gesture opens as a modal window (dialog, message box, file
// chooser) is answered by this; it runs inside the window's own loop.
using ModalAnswer = std::function<void(QWidget& window)>;

class Workshop {
public:
    Workshop(QMainWindow& window, QString home);
    ~Workshop();
    Workshop(const Workshop&) = delete;
    Workshop& operator=(const Workshop&) = delete;

    QMainWindow& Window() const { return m_window; }
    // The test's home folder (settings and user data live under it).
    const QString& Home() const { return m_home; }

    // --- Finding, among the widgets shown on screen ---
    // A widget whose visible text (mnemonic marks and shortcut ignored) is
    // `text`: buttons, labels, group boxes, check boxes, tab titles' pages.
    QWidget* WithText(const QString& text, QWidget* within = nullptr) const;
    QWidget* WithToolTip(const QString& tip, QWidget* within = nullptr) const;
    QWidget* WithAccessibleName(const QString& name, QWidget* within = nullptr) const;
    // Every shown widget of the type, in creation order.
    template <class T>
    QList<T*> Shown(QWidget* within = nullptr) const
    {
        QList<T*> found;
        for (QWidget* widget : ShownWidgets(within))
            if (auto* typed = qobject_cast<T*>(widget))
                found.append(typed);
        return found;
    }
    QList<QWidget*> ShownWidgets(QWidget* within = nullptr) const;
    // The deepest shown widget under a screen point.
    static QWidget* WidgetAt(QPoint global);

    // --- Mouse, at a point of a widget (its centre when none) ---
    void Click(QWidget* widget, QPoint at = {}, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButton button = Qt::LeftButton);
    void DoubleClick(QWidget* widget, QPoint at = {}, Qt::KeyboardModifiers modifiers = {});
    void Press(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButton button = Qt::LeftButton);
    void MoveTo(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = {});
    void Release(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = {},
                 Qt::MouseButton button = Qt::LeftButton);
    // Press, move in steps, release; where the press starts a drag and drop
    // the moves and the drop run inside the desktop's drag loop.
    void Drag(QWidget* from, QPoint fromAt, QWidget* to, QPoint toAt, Qt::KeyboardModifiers modifiers = {});
    // Double-clicks the title bar the desktop draws above a window of ours
    // (a floating bar): the frame's own area, outside the window's widgets.
    void DoubleClickTitleBar(QWidget* window);
    // Turns the wheel by `notches` (positive: away from the user).
    void Wheel(QWidget* widget, QPoint at, int notches, Qt::KeyboardModifiers modifiers = {});

    // --- Keyboard, to the window that has the focus ---
    void Key(int key, Qt::KeyboardModifiers modifiers = {});
    void Type(const QString& text);

    // --- Menus: clicks the title in the menu bar, then each item ---
    void ChooseMenu(const QStringList& path);
    // Clicks the title only and returns the menu that opened (null if none).
    QMenu* OpenMenu(const QString& title);

    // --- Modal windows ---
    // A modal window that shows with no answer waiting for it, or that its
    // answer leaves open, fails the journey at once (naming what it says)
    // and is closed, so that the journey ends rather than wait for nobody.
    // Wait windows, which close themselves when their work ends, are left
    // alone.
    //
    // Answers the next modal window that shows; several queue in order. A
    // wait window never takes a queued answer.
    void WhenModalShows(ModalAnswer answer);
    // Answers each modal window that shows while no queued answer waits,
    // until called with an empty answer: for a gesture whose windows depend
    // on the machine (a wait shows only when the work outlasts its first
    // moment), the answer looks at the window and leaves a wait alone.
    void WhenAnyModalShows(ModalAnswer answer);
    // True when every queued answer ran.
    bool ModalsAnswered() const;
    // The modal window on top, if any.
    static QWidget* ActiveModal();

    // Lets queued events run until `condition` holds; false when it never
    // does (a generous guard, never the expected path).
    static bool WaitFor(const std::function<bool()>& condition);

private:
    struct Private;
    QMainWindow& m_window;
    QString m_home;
    std::unique_ptr<Private> d;
};

// The text a person reads on an action or a button: mnemonic marks and a
// trailing shortcut removed.
QString PlainText(const QString& text);

// What the screen shows of a widget: the frame its window last flushed,
// cut to the widget (or to `within`, in the widget's coordinates). A value
// the program changed without repainting does not show here, as it does not
// on a person's screen; QWidget::grab() would paint it anew and hide that.
// Null when the window has not been shown yet.
QImage OnScreen(QWidget& widget, QRect within = {});
// What the screen shows of a widget once its drawing settles: OnScreen, the
// same twice running while the loop turns (null when it never shows).
QImage Settled(QWidget& widget, QRect within = {});

// The shown top-level window of that title, if any.
QWidget* ShownWindow(const QString& title);

// The tooltip window Qt shows, if any.
QLabel* ShownTooltip();

}  // namespace journey

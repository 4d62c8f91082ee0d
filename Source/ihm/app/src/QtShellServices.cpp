#include "app/QtShellServices.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "app/IhmSplashWnd.h"
#include "app/WindowPlacement.h"

CQtFonts::CQtFonts()
{
    // Until the program folder holds the display fonts, a font we install.
    for (const QString& family : {QStringLiteral("Vav1"), QStringLiteral("K7PCnormalFont")})
        QFont::insertSubstitution(family, QStringLiteral("Liberation Mono"));
}

bool CQtFonts::Add(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return false;
    m_ids[path] = id;
    return true;
}

bool CQtFonts::Remove(const QString& path)
{
    const auto found = m_ids.find(path);
    if (found == m_ids.end())
        return false;
    const bool removed = QFontDatabase::removeApplicationFont(found->second);
    m_ids.erase(found);
    return removed;
}

CStandInMainFrame::~CStandInMainFrame()
{
    Destroy();
}

bool CStandInMainFrame::Create()
{
    m_window = new QMainWindow;
    m_window->setWindowTitle(m_title ? m_title() : QString());
    m_window->resize(1024, 768);
    return true;
}

void CStandInMainFrame::Destroy()
{
    delete m_window.data();
    m_window.clear();
}

namespace {

// Share of the available area's width and height a main window takes when
// no placement was saved: most of it, with the desktop still in sight.
constexpr double kDefaultMainWindowShare = 0.9;
// A saved window a quarter of which or more is on the area stays where it was.
constexpr int kLeastSeenShare = 4;

QRect SavedRect(const WindowPlacement& placement)
{
    const int width = placement.right - placement.left;
    const int height = placement.bottom - placement.top;
    return width > 0 && height > 0 ? QRect(placement.left, placement.top, width, height) : QRect();
}

// A window manager maximises a window before it first shows on the screen;
// without one, nobody does, and the window asks for the available area itself
// then. Asked of its native window, the widget stays maximised and keeps the
// normal place that the next run restores.
class MaximisedWithoutWindowManager : public QObject {
public:
    explicit MaximisedWithoutWindowManager(QWidget& window) : QObject(&window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* handle = qobject_cast<QWindow*>(watched);
        if (event->type() != QEvent::Expose || !handle || !handle->isExposed())
            return false;
        handle->removeEventFilter(this);
        deleteLater();
        const QScreen* screen = handle->screen();
        if (screen && m_window.isMaximized() && m_window.geometry() == m_window.normalGeometry())
            handle->setGeometry(screen->availableGeometry());
        return false;
    }

private:
    QWidget& m_window;
};

void ShowPlaced(QWidget& window, const WindowPlacement& placement)
{
    if (placement.showCommand != 3) {
        window.show();
        return;
    }
    // Only a top-level window is the desktop's to maximise. A program's
    // window inside the main window is maximised by its area, and asking
    // for its native handle would make it and its sibling windows native
    // ones, which the desktop then places and paints on its own.
    if (window.isWindow()) {
        window.winId();
        if (QWindow* handle = window.windowHandle())
            handle->installEventFilter(new MaximisedWithoutWindowManager(window));
    }
    window.showMaximized();
}

// The available area of the screen that holds the rectangle's centre, else
// of the primary screen (a screen unplugged since the last run).
QRect AvailableAreaFor(const QRect& saved)
{
    QScreen* screen = saved.isValid() ? QGuiApplication::screenAt(saved.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

void ApplyWindowPlacement(QWidget& window, const WindowPlacement& placement)
{
    const QRect saved = SavedRect(placement);
    if (saved.isValid()) {
        // The saved rectangle is the window's normal place: a window
        // maximised or minimised already is restored first, or it would keep
        // its state at the size given, showing neither.
        const Qt::WindowStates fitted = Qt::WindowMaximized | Qt::WindowMinimized;
        if (window.windowState() & fitted)
            window.setWindowState(window.windowState() & ~fitted);
        window.setGeometry(saved);
    }
    ShowPlaced(window, placement);
}

QRect MainWindowRect(const QRect& saved, const QRect& available)
{
    if (!available.isValid())
        return saved;
    if (!saved.isValid()) {
        const QSize size(static_cast<int>(available.width() * kDefaultMainWindowShare),
                         static_cast<int>(available.height() * kDefaultMainWindowShare));
        QRect rect(QPoint(), size);
        rect.moveCenter(available.center());
        return rect;
    }
    // As saved, no larger than the area; moved onto it only when too little
    // of it would be left to see and grab (a screen unplugged, a resolution
    // lowered since the last run).
    QRect rect(saved.topLeft(), saved.size().boundedTo(available.size()));
    const QRect seen = rect.intersected(available);
    if (static_cast<qint64>(seen.width()) * seen.height() * kLeastSeenShare
        >= static_cast<qint64>(rect.width()) * rect.height())
        return rect;
    return PlaceInside(rect, available);
}

void ApplyMainWindowPlacement(QWidget& window, const WindowPlacement& placement)
{
    const QRect saved = SavedRect(placement);
    const QRect rect = MainWindowRect(saved, AvailableAreaFor(saved));
    if (rect.isValid())
        window.setGeometry(rect);
    ShowPlaced(window, placement);
    // The keyboard works from the first key: without a window manager no
    // window is given the focus unless it asks for it.
    window.raise();
    window.activateWindow();
}

WindowPlacement ReadWindowPlacement(const QWidget& window, WindowPlacement placement)
{
    const QRect normal = window.normalGeometry();
    if (normal.isValid()) {
        placement.left = normal.left();
        placement.top = normal.top();
        placement.right = normal.right() + 1;
        placement.bottom = normal.bottom() + 1;
    }
    placement.showCommand = window.isMaximized() ? 3 : window.isMinimized() ? 2 : 1;
    return placement;
}

void CStandInMainFrame::ApplyPlacement(const WindowPlacement& placement)
{
    if (!m_window)
        return;
    m_placement = placement;
    ApplyMainWindowPlacement(*m_window, placement);
}

WindowPlacement CStandInMainFrame::GetPlacement()
{
    return m_window ? ReadWindowPlacement(*m_window, m_placement) : m_placement;
}

void CSplashWindowService::Show()
{
    if (m_beforeFirstText)
        m_beforeFirstText();
    CIhmSplashWnd::EnableSplashScreen(true);
    CIhmSplashWnd::ShowSplashScreen(nullptr);
}

void CSplashWindowService::Hide()
{
    CIhmSplashWnd::HideSplashScreen();
}

bool CSplashWindowService::IsShowing()
{
    return CIhmSplashWnd::Current() != nullptr;
}

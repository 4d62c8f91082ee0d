#include "app/IhmSplashWnd.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimerEvent>

#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"

namespace {

constexpr std::uint32_t kVersionLabel = 34014;
constexpr int kMajor = 1;
constexpr int kMinor = 4;
constexpr int kBuild = 0;
constexpr int kTextMargin = 10;

bool g_enabled = false;
CIhmSplashWnd* g_current = nullptr;

QImage LoadFromRessources(std::uint32_t number)
{
    const CBaseRessources* ressources = GetBaseRessources();
    return ressources ? CRessourcePictures(*ressources).LoadBitmapById(number) : QImage();
}

CIhmSplashWnd::PictureLoader& Loader()
{
    static CIhmSplashWnd::PictureLoader loader = &LoadFromRessources;
    return loader;
}

CIhmSplashWnd::TimerStart& LifetimeStart()
{
    static CIhmSplashWnd::TimerStart start;
    return start;
}

}  // namespace

void CIhmSplashWnd::SetPictureLoader(PictureLoader loader)
{
    Loader() = loader ? std::move(loader) : PictureLoader(&LoadFromRessources);
}

void CIhmSplashWnd::SetTimerStart(TimerStart start)
{
    LifetimeStart() = std::move(start);
}

void CIhmSplashWnd::EnableSplashScreen(bool enable)
{
    g_enabled = enable;
}

CIhmSplashWnd* CIhmSplashWnd::Current()
{
    return g_current;
}

bool CIhmSplashWnd::ShowSplashScreen(QWidget* parent)
{
    if (!g_enabled || g_current)
        return false;
    QImage picture = Loader()(kPicture);
    if (picture.isNull())
        return false;
    g_current = new CIhmSplashWnd(std::move(picture), parent);
    g_current->show();
    WaitUntilPainted(g_current);
    return true;
}

void CIhmSplashWnd::WaitUntilPainted(const QPointer<CIhmSplashWnd>& splash)
{
    // Start-up goes on without turning the event loop, so the splash must be
    // on the screen before show returns. A display without a window manager
    // exposes it within show, which paints it; a window manager maps it a
    // little later, so only the window system's events are handled until it
    // has (no input, no timers, no sockets), for a bounded time. The splash
    // may close meanwhile, its lifetime ending on a slow start, and be
    // deleted by the events handled here.
    constexpr QEventLoop::ProcessEventsFlags kWindowSystemOnly =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    const QDeadlineTimer deadline(kExposeWaitMs);
    const auto waiting = [&splash] { return splash && !splash->m_painted; };
    while (waiting() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(kWindowSystemOnly);
        if (waiting())
            QThread::usleep(kExposePollUs);
    }
}

void CIhmSplashWnd::HideSplashScreen()
{
    CIhmSplashWnd* splash = g_current;
    if (!splash)
        return;
    g_current = nullptr;
    splash->m_timer.stop();
    splash->hide();
    // Called from its own timer too: the object goes once its event is done.
    splash->deleteLater();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) && window->isVisible())
            window->repaint();
}

QString CIhmSplashWnd::VersionText()
{
    const QString label = LoadShellString(kVersionLabel);
    return QString::asprintf("%s%d.%d.%02d", label.toUtf8().constData(), kMajor, kMinor, kBuild);
}

CIhmSplashWnd::CIhmSplashWnd(QImage picture, QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_picture(std::move(picture)),
      m_font(QFontDatabase::systemFont(QFontDatabase::GeneralFont))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    setFixedSize(m_picture.size());
    CenterOnOwner(owner);
    if (!LifetimeStart()) {
        m_timer.start(kLifetimeMs, this);
        return;
    }
    QPointer<CIhmSplashWnd> self(this);
    LifetimeStart()(kLifetimeMs, [self] {
        if (self)
            self->OnLifetimeEnd();
    });
}

CIhmSplashWnd::~CIhmSplashWnd()
{
    if (g_current == this)
        g_current = nullptr;
}

void CIhmSplashWnd::CenterOnOwner(QWidget* owner)
{
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        area = screen->geometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

QRect CIhmSplashWnd::VersionRect() const
{
    // Measured, then put with its bottom-right corner 10 pixels inside the
    // picture's.
    QRect text = QFontMetrics(m_font).boundingRect(VersionText());
    text.moveBottomRight(QPoint(m_picture.width() - 1 - kTextMargin, m_picture.height() - 1 - kTextMargin));
    return text;
}

void CIhmSplashWnd::paintEvent(QPaintEvent*)
{
    m_painted = true;
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
    painter.setFont(m_font);
    painter.setPen(Qt::white);
    painter.drawText(VersionRect(), Qt::AlignCenter | Qt::TextSingleLine, VersionText());
}

void CIhmSplashWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_timer.stop();
    OnLifetimeEnd();
}

void CIhmSplashWnd::OnLifetimeEnd()
{
    // A splash that start-up closed may wait for its deletion: the one that
    // shows now is another.
    if (g_current == this)
        HideSplashScreen();
}

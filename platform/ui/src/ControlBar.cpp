#include "platform/ui/ControlBar.h"

#include "FloatingCaption.h"

#include <algorithm>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QWindow>

namespace k52::ui {

namespace {

// A desktop that moves windows itself (Wayland) draws the captions of
// floating bars too, elided to their width: a caption drawn by the bar
// could not move its window there.
bool DesktopDrawsCaptions()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Keeps a bar that no frame docks floating: the toolkit docks a floating bar
// at a double-click on its caption whenever the bar may float, which a
// floating bar needs to stay where the person drops it.
class DoubleClickNeverDocks : public QObject {
public:
    explicit DoubleClickNeverDocks(ControlBar& bar) : QObject(&bar) { bar.installEventFilter(this); }

    // The filter still hears the bar while its bases destroy it, when it is
    // no bar any more: the cast, not a reference kept, says what it is.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick && event->type() != QEvent::NonClientAreaMouseButtonDblClick)
            return false;
        const auto* bar = qobject_cast<const ControlBar*>(watched);
        return bar && !bar->IsDockable();
    }
};

}  // namespace

ControlBar::ControlBar(int id, const QString& caption, unsigned style, QWidget* parent)
    : QDockWidget(caption, parent), m_id(id), m_style(style)
{
    setObjectName(QStringLiteral("bar%1").arg(id));
    new DoubleClickNeverDocks(*this);
    // Floated from its row, it keeps the row's width; the height of the row
    // held its caption too, which a floating window draws outside.
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (floating && isVisible() && !m_pendingBuild)
            resize(FittedSize(width()));
    });
}

void ControlBar::SetBarId(int id)
{
    m_id = id;
    setObjectName(QStringLiteral("bar%1").arg(id));
}

void ControlBar::BuildOnFirstShow(std::function<void()> build)
{
    m_pendingBuild = std::move(build);
}

void ControlBar::BuildNow()
{
    if (!m_pendingBuild)
        return;
    // Taken out first: the contents' making may show the bar.
    const std::function<void()> build = std::move(m_pendingBuild);
    m_pendingBuild = nullptr;
    build();
    // Floated while it was empty, it takes its contents' size when it shows.
    m_fitOnShow = isFloating();
}

void ControlBar::setVisible(bool visible)
{
    // The contents and the caption are there before the bar takes its size
    // and first frame.
    if (visible) {
        BuildNow();
        if (isFloating() && isHidden()) {
            PlaceFloatingCaption();
            // Its native window may be made again for the show, and the
            // desktop then places a window that asks for no place of its
            // own (at the screen's corner, over the main window's menus).
            if (m_hiddenAt)
                move(*m_hiddenAt);
        }
        KeepAboveItsWindow();
    }
    QDockWidget::setVisible(visible);
    if (visible && m_fitOnShow) {
        m_fitOnShow = false;
        // The contents lay themselves out once they have a size; a window
        // keeps a larger size through adjustSize.
        QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
        // Its own size: a width kept from before its contents were made
        // is not theirs.
        resize(FittedSize(std::nullopt));
    } else if (visible && isFloating() && isWindow()) {
        // Sized while hidden, without the frame the desktop draws round it
        // once shown: that frame may take it past the screen's edge.
        const QScreen* shownOn = screen();
        const QSize frame = frameGeometry().size();
        if (shownOn && frame != frame.boundedTo(shownOn->availableGeometry().size()))
            resize(FittedSize(width()));
    }
}

QSize ControlBar::FittedSize(std::optional<int> width) const
{
    const QSize least = minimumSizeHint().expandedTo(minimumSize());
    QSize fitted = sizeHint().expandedTo(least);
    if (width) {
        fitted.setWidth(std::max(*width, least.width()));
        if (hasHeightForWidth())
            fitted.setHeight(std::max(heightForWidth(fitted.width()), least.height()));
    }
    // No larger than the screen, its frame included.
    if (const QScreen* shownOn = screen(); shownOn && isWindow())
        fitted = fitted.boundedTo(shownOn->availableGeometry().size() - (frameGeometry().size() - size()));
    return fitted;
}

std::optional<int> ControlBar::FloatingWidth() const
{
    if (isFloating() && isVisible())
        return width();
    return m_floatingWidth;
}

void ControlBar::SetFloatingWidth(std::optional<int> width)
{
    m_floatingWidth = width;
    if (!isFloating() || m_pendingBuild)
        return;
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    resize(FittedSize(width));
}

void ControlBar::paintEvent(QPaintEvent* event)
{
    QDockWidget::paintEvent(event);
    // The toolkit frames a floating bar only under a caption of its own.
    if (!m_caption || titleBarWidget() != m_caption || !isFloating())
        return;
    QStylePainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameDockWidget, frame);
}

void ControlBar::hideEvent(QHideEvent* event)
{
    QDockWidget::hideEvent(event);
    if (isFloating() && isWindow()) {
        m_hiddenAt = pos();
        m_floatingWidth = width();
    }
}

void ControlBar::PlaceFloatingCaption()
{
    // Contents made when the bar first shows: the caption then, from them.
    if (m_dockable || !widget())
        return;
    if (titleBarWidget() && titleBarWidget() != m_caption)
        return;  // a caption of the bar's own
    if (!m_caption)
        m_caption = new FloatingCaption(*this);
    const QSize contents =
        widget()->sizeHint().expandedTo(widget()->minimumSizeHint()).expandedTo(widget()->minimumSize());
    const bool across = contents.width() >= m_caption->WholeLength();
    m_caption->SetAcross(across);
    setFeatures(across ? features() & ~QDockWidget::DockWidgetVerticalTitleBar
                       : features() | QDockWidget::DockWidgetVerticalTitleBar);
    QWidget* const wanted = DesktopDrawsCaptions() ? nullptr : m_caption;
    if (titleBarWidget() == wanted)
        return;
    // The toolkit makes the window again for another caption.
    const QPoint place = pos();
    setTitleBarWidget(wanted);
    if (pos() != place)
        move(place);
}

void ControlBar::KeepAboveItsWindow()
{
    // A floating bar's window stands in front of the window it was floated
    // from; a frame that has since moved into another window (a document
    // frame made on its own, then put in the main window) would leave it
    // in front of none, and the main window would cover it.
    QWindow* own = isWindow() ? windowHandle() : nullptr;
    QWidget* frame = parentWidget() ? parentWidget()->window() : nullptr;
    if (own && frame && frame->windowHandle() && own->transientParent() != frame->windowHandle())
        own->setTransientParent(frame->windowHandle());
}

void ControlBar::SetDockable(bool dockable)
{
    m_dockable = dockable;
    setAllowedAreas(dockable ? Qt::AllDockWidgetAreas : Qt::NoDockWidgetArea);
    setFeatures(dockable ? (features() | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable)
                         : (features() & QDockWidget::DockWidgetVerticalTitleBar) | QDockWidget::DockWidgetFloatable
                               | QDockWidget::DockWidgetClosable);
}

void ControlBar::FloatAt(const QPoint& point, Qt::Orientation orientation)
{
    m_orientation = orientation;
    m_floatingPoint = point;
    m_hiddenAt.reset();  // a new place for it
    // Its caption before the toolkit makes its floating window, which it
    // would make again for another caption.
    if (!isFloating() || isHidden())
        PlaceFloatingCaption();
    // Floating again would take the bar from its window and back (a flicker
    // on screen and a new native window) for the same place.
    if (!isFloating())
        setFloating(true);
    move(point);
}

}  // namespace k52::ui

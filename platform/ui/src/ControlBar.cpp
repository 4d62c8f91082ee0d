#include "platform/ui/ControlBar.h"

#include <QCoreApplication>
#include <QScreen>
#include <QWindow>

namespace k52::ui {

ControlBar::ControlBar(int id, const QString& caption, unsigned style, QWidget* parent)
    : QDockWidget(caption, parent), m_id(id), m_style(style)
{
    setObjectName(QStringLiteral("bar%1").arg(id));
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
    // The contents are there before the bar takes its size and first frame.
    if (visible) {
        BuildNow();
        KeepAboveItsWindow();
    }
    QDockWidget::setVisible(visible);
    if (visible && m_fitOnShow) {
        m_fitOnShow = false;
        // The contents lay themselves out once they have a size; a window
        // keeps a larger size through adjustSize.
        QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
        QSize fitted = sizeHint();
        // No larger than the screen, its frame included.
        if (const QScreen* shownOn = screen(); shownOn && isWindow())
            fitted = fitted.boundedTo(shownOn->availableGeometry().size() - (frameGeometry().size() - size()));
        resize(fitted);
    }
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
                         : (QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetClosable));
}

void ControlBar::FloatAt(const QPoint& point, Qt::Orientation orientation)
{
    m_orientation = orientation;
    m_floatingPoint = point;
    // Floating again would take the bar from its window and back (a flicker
    // on screen and a new native window) for the same place.
    if (!isFloating())
        setFloating(true);
    move(point);
    setFeatures(orientation == Qt::Vertical ? features() | QDockWidget::DockWidgetVerticalTitleBar
                                            : features() & ~QDockWidget::DockWidgetVerticalTitleBar);
}

}  // namespace k52::ui

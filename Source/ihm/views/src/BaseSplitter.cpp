/*
 * Stacks one or two panes, built by the factories handed to Create, and tracks which one is
 * active. Create must succeed first, as SplitRow relies on the first pane, the factory and the
 * minimum size it stores. Dragging the bar ends in StopTracking, which removes the second row when
 * either is too low. An event filter on the panes turns focus and clicks into the active pane and
 * sends plain wheel turns to that pane's scroll bar, whichever pane the mouse is over.
 */
#include "views/BaseSplitter.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/ui/ScrollView.h"

CBaseSplitter::CBaseSplitter(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    // A row dragged to nothing is taken out by StopTracking, not hidden.
    setChildrenCollapsible(true);
    connect(this, &QSplitter::splitterMoved, this, [this] {
        // The bar's handle is still in its mouse handler: finish afterwards.
        if (m_trackPending)
            return;
        // A drag reports many moves; the flag lets one queued call stand for those that arrive
        // before it runs.
        m_trackPending = true;
        QMetaObject::invokeMethod(this, [this] { StopTracking(); }, Qt::QueuedConnection);
    });
}

bool CBaseSplitter::Create(int maximumRows, QSize minimum, PaneFactory firstPane, PaneFactory splitPane)
{
    m_maximumRows = maximumRows;
    m_minimum = minimum;
    m_firstPane = std::move(firstPane);
    m_splitPane = std::move(splitPane);
    k52::ui::View* first = m_firstPane ? m_firstPane(this, nullptr) : nullptr;
    if (!first)
        return false;
    AdoptPane(first);
    // Set directly, so the first pane becomes active without ActivePaneChanged.
    m_active = first;
    return true;
}

void CBaseSplitter::AdoptPane(k52::ui::View* pane)
{
    addWidget(pane);
    // With no minimum of its own a pane can be dragged below m_minimum, which is what StopTracking
    // tests for.
    pane->setMinimumSize(0, 0);
    pane->installEventFilter(this);
    for (QWidget* child : pane->findChildren<QWidget*>())
        child->installEventFilter(this);
}

k52::ui::View* CBaseSplitter::GetFirstPane() const
{
    return count() > 0 ? qobject_cast<k52::ui::View*>(widget(0)) : nullptr;
}

k52::ui::View* CBaseSplitter::GetSecondPane() const
{
    return count() > 1 ? qobject_cast<k52::ui::View*>(widget(1)) : nullptr;
}

bool CBaseSplitter::SplitRow(int firstHeight)
{
    // Both rows must reach the minimum: with a height of 400, a handle of 5 and a minimum of 50,
    // firstHeight may run from 50 to 345.
    const int total = height() - handleWidth();
    if (count() != 1 || count() >= m_maximumRows || !m_splitPane || firstHeight < m_minimum.height()
        || total - firstHeight < m_minimum.height())
        return false;
    k52::ui::View* pane = m_splitPane(this, GetFirstPane());
    if (!pane)
        return false;
    AdoptPane(pane);
    pane->show();
    setSizes({firstHeight, total - firstHeight});
    return true;
}

void CBaseSplitter::DeleteSecondRow()
{
    k52::ui::View* second = GetSecondPane();
    if (!second)
        return;
    // Done before the delete, so that m_active never points to a destroyed pane and listeners hear
    // of the change.
    if (m_active == second)
        SetActivePane(GetFirstPane());
    second->hide();
    second->setParent(nullptr);
    delete second;
}

k52::ui::View* CBaseSplitter::GetActivePane() const
{
    return m_active;
}

void CBaseSplitter::SetActivePane(k52::ui::View* pane)
{
    if (!pane || pane == m_active || indexOf(pane) < 0)
        return;
    m_active = pane;
    emit ActivePaneChanged(pane);
}

void CBaseSplitter::StopTracking()
{
    m_trackPending = false;
    if (count() < 2)
        return;
    const QList<int> rows = sizes();
    // A row below its minimum takes the second row with it: the edit view
    // in the first row always stays.
    if (rows[0] < m_minimum.height() || rows[1] < m_minimum.height())
        DeleteSecondRow();
    else if (m_active == GetSecondPane())
        SetActivePane(GetFirstPane());
    if (k52::ui::View* first = GetFirstPane(); first && m_active == first && count() == 1)
        setSizes({height()});
}

k52::ui::View* CBaseSplitter::PaneOf(QObject* object) const
{
    // Climbs to the splitter's direct child; a bar handle is one too, but the cast turns it into
    // null, which SetActivePane ignores.
    for (auto* widget = qobject_cast<QWidget*>(object); widget; widget = widget->parentWidget()) {
        if (widget->parentWidget() == this)
            return qobject_cast<k52::ui::View*>(widget);
    }
    return nullptr;
}

bool CBaseSplitter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
        SetActivePane(PaneOf(watched));
        break;
    case QEvent::Wheel:
        // The forwarded wheel reaches the active pane's bar unfiltered; with
        // Ctrl the wheel zooms, which the view under the mouse does itself.
        if (!m_forwardingWheel && PaneOf(watched)
            && !(static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier)) {
            ScrollActivePane(static_cast<QWheelEvent*>(event));
            return true;
        }
        break;
    default:
        break;
    }
    return QSplitter::eventFilter(watched, event);
}

void CBaseSplitter::wheelEvent(QWheelEvent* event)
{
    ScrollActivePane(event);
}

void CBaseSplitter::ScrollActivePane(QWheelEvent* event)
{
    event->accept();
    auto* pane = qobject_cast<k52::ui::ScrollView*>(m_active);
    QScrollBar* bar = pane ? pane->VerticalBar() : nullptr;
    if (!bar)
        return;
    QWheelEvent copy(QPointF(0, 0), QPointF(0, 0), event->pixelDelta(), event->angleDelta(), event->buttons(),
                     event->modifiers(), event->phase(), event->inverted());
    // The bar may itself carry the event filter: without the flag the copy would be caught there
    // and forwarded again without end. sendEvent returns only once the copy is handled, so the
    // flag covers just that.
    m_forwardingWheel = true;
    QCoreApplication::sendEvent(bar, &copy);
    m_forwardingWheel = false;
}

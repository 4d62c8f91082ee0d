/*
 * Shows a viewport widget with a scroll bar to its right and one below it, and hands the
 * viewport's painting to an overridable method. The scroll position is kept in the values of the
 * two bars. A move of either bar, or a call to ScrollToPosition, ends in OnScrolled, which
 * schedules a repaint; the event filter then turns the viewport's paint event into
 * OnPaintViewport.
 */
#include "platform/ui/ScrollView.h"

#include <QEvent>
#include <QGridLayout>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>

namespace k52::ui {

ScrollView::ScrollView(QWidget* parent)
    : View(parent),
      m_viewport(new QWidget(this)),
      m_horizontal(new QScrollBar(Qt::Horizontal, this)),
      m_vertical(new QScrollBar(Qt::Vertical, this))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_viewport, 0, 0);
    layout->addWidget(m_vertical, 0, 1);
    layout->addWidget(m_horizontal, 1, 0);
    m_viewport->setAutoFillBackground(false);
    m_viewport->installEventFilter(this);
    for (QScrollBar* bar : {m_horizontal, m_vertical}) {
        bar->setRange(0, 0);
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, [this] { OnScrolled(GetScrollPosition()); });
    }
}

ScrollView::~ScrollView() = default;

void ScrollView::SetScrollSizes(QSize total, QSize page)
{
    m_total = total;
    m_page = page;
    const auto apply = [](QScrollBar* bar, int total, int page) {
        // The last position puts the end of the content at the end of the page: total 500 and page
        // 200 give 0 to 300. A page as large as the total gives 0, which hides the bar.
        const int maximum = std::max(0, total - std::max(0, page));
        bar->setRange(0, maximum);
        bar->setPageStep(std::max(1, page));
        bar->setSingleStep(std::max(1, page / 10));
        bar->setVisible(maximum > 0);
    };
    apply(m_horizontal, total.width(), page.width());
    apply(m_vertical, total.height(), page.height());
}

QPoint ScrollView::GetScrollPosition() const
{
    return {m_horizontal->value(), m_vertical->value()};
}

void ScrollView::ScrollToPosition(QPoint position)
{
    // Unblocked, the two bars would report separately, the first with a half-moved position.
    const QSignalBlocker blockH(m_horizontal);
    const QSignalBlocker blockV(m_vertical);
    m_horizontal->setValue(position.x());
    m_vertical->setValue(position.y());
    OnScrolled(GetScrollPosition());
}

void ScrollView::OnPaintViewport(QPaintEvent&) {}

void ScrollView::OnScrolled(QPoint)
{
    m_viewport->update();
}

bool ScrollView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport && event->type() == QEvent::Paint) {
        OnPaintViewport(*static_cast<QPaintEvent*>(event));
        // Returning true stops the event, so the viewport's own paint handler does not run.
        return true;
    }
    return View::eventFilter(watched, event);
}

}  // namespace k52::ui

/*
 * Lays out and draws the caption of a floating bar, in one of two directions. Arrange places the
 * close box and the title whenever the size or the direction changes. Across the top a label shows
 * the title; along the side the label is hidden and paintEvent draws the text turned. The size
 * hints are lengths along the caption, which Oriented turns into a width or a height.
 */
#include "FloatingCaption.h"

#include "platform/ui/ControlBar.h"

#include <algorithm>

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace k52::ui {

FloatingCaption::FloatingCaption(ControlBar& bar)
    : QWidget(&bar), m_bar(bar), m_title(new QLabel(this)), m_close(new QToolButton(this))
{
    hide();  // until it is the bar's caption
    // A title with markup characters shows as it is written.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_close->setAutoRaise(true);
    // Clicking the box leaves the keyboard focus where it was.
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    m_close->setIconSize(QSize(icon, icon));
    const int side = icon + 2 * style()->pixelMetric(QStyle::PM_DockWidgetTitleBarButtonMargin, nullptr, this);
    m_close->setFixedSize(side, side);
    QObject::connect(m_close, &QAbstractButton::clicked, &bar, &QWidget::close);
}

void FloatingCaption::SetAcross(bool across)
{
    m_across = across;
    updateGeometry();
    Arrange();
}

int FloatingCaption::WholeLength() const
{
    return 2 * Margin() + fontMetrics().horizontalAdvance(m_bar.windowTitle()) + CloseRoom();
}

QSize FloatingCaption::sizeHint() const
{
    return Oriented(WholeLength());
}

QSize FloatingCaption::minimumSizeHint() const
{
    return Oriented(2 * Margin() + CloseRoom());
}

void FloatingCaption::resizeEvent(QResizeEvent*)
{
    Arrange();
}

void FloatingCaption::paintEvent(QPaintEvent*)
{
    if (m_across)
        return;  // the label shows it
    const QRect room = TitleRoom();
    QPainter painter(this);
    painter.translate(room.left(), room.bottom() + 1);
    painter.rotate(-90);
    const QRect line(0, 0, room.height(), room.width());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_bar.windowTitle(), Qt::ElideRight, line.width()));
}

int FloatingCaption::Margin() const
{
    return std::max(2, style()->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, this));
}

bool FloatingCaption::Closable() const
{
    return m_bar.features().testFlag(QDockWidget::DockWidgetClosable);
}

// Zero for a bar that cannot be closed: the title then takes the room of the box.
int FloatingCaption::CloseRoom() const
{
    return Closable() ? m_close->width() + Margin() : 0;
}

int FloatingCaption::Thickness() const
{
    return std::max(m_close->height() + 2, fontMetrics().height() + 2 * Margin());
}

QSize FloatingCaption::Oriented(int length) const
{
    return m_across ? QSize(length, Thickness()) : QSize(Thickness(), length);
}

QRect FloatingCaption::TitleRoom() const
{
    // Across 200 pixels, with a margin of 2 and a box of 20: 200 - 4 - 22 leaves 174, so the title
    // ends at 176 and the box starts at 178.
    const int length = (m_across ? width() : height()) - 2 * Margin() - CloseRoom();
    return m_across ? QRect(Margin(), 0, length, height()) : QRect(0, Margin() + CloseRoom(), width(), length);
}

// Reads title and features afresh, so a change of either shows in the layout at the next call.
void FloatingCaption::Arrange()
{
    const int side = m_close->width();
    m_close->setVisible(Closable());
    m_close->move(m_across ? QPoint(width() - Margin() - side, (height() - side) / 2)
                           : QPoint((width() - side) / 2, Margin()));
    const QRect room = TitleRoom();
    m_title->setVisible(m_across);
    m_title->setGeometry(room);
    m_title->setText(fontMetrics().elidedText(m_bar.windowTitle(), Qt::ElideRight, room.width()));
    // Needed for the side title, which no label repaints.
    update();
}

}  // namespace k52::ui

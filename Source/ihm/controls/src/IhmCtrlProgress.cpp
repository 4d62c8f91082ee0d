/*
 * Paints a sunken progress bar with its percentage in the middle. InitRange must give a maximum
 * first; until then just the frame and background appear. The label is drawn in two passes, so
 * that it changes colour where the end of the bar crosses it.
 */
#include "controls/IhmCtrlProgress.h"

#include <algorithm>

#include <QPainter>

CIhmCtrlProgress::CIhmCtrlProgress(QWidget* parent) : QWidget(parent)
{
    m_labelFont.setFamily(QStringLiteral("Arial"));
    m_labelFont.setPixelSize(13);
    m_labelFont.setBold(true);
    m_labelFont.setStyleHint(QFont::SansSerif);
}

// The first maximum above 0 is kept and later ones are ignored. The result is 1 in either case.
int CIhmCtrlProgress::InitRange(std::uint32_t maximum)
{
    if (!m_rangeSet && maximum > 0) {
        m_maximum = maximum;
        m_rangeSet = true;
    }
    return 1;
}

// Limiting the position to the maximum keeps the bar inside the frame and the label at 100 % or
// less. No repaint is requested here.
void CIhmCtrlProgress::SetPos(std::uint32_t position)
{
    m_position = std::min(position, m_maximum);
}

void CIhmCtrlProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The sunken frame and the background.
    const QRect client = rect();
    painter.fillRect(client, kBackgroundColour);
    painter.setPen(Qt::black);
    painter.drawLine(client.topLeft(), client.topRight());
    painter.drawLine(client.topLeft(), client.bottomLeft());
    painter.setPen(Qt::white);
    painter.drawLine(client.bottomLeft(), client.bottomRight());
    painter.drawLine(client.topRight(), client.bottomRight());
    if (!m_rangeSet || m_maximum == 0)
        return;

    const QRect inner = client.adjusted(1, 1, -1, -1);
    const int innerWidth = inner.width();
    // Multiplied in 64 bits, since width times position can exceed 32. A width of 200 at 1 of 3
    // gives 66. At position 0 the end falls left of inner.left(), so the bar is empty.
    const int barEnd = static_cast<int>(std::int64_t(innerWidth) * m_position / m_maximum);
    painter.fillRect(QRect(QPoint(inner.left(), inner.top()), QPoint(barEnd, inner.bottom())), kBarColour);

    // The percentage is cut, not rounded: 199 of 200 shows 99 %.
    const QString label = QStringLiteral("%1 %").arg(std::uint64_t(m_position) * 100 / m_maximum);
    painter.setFont(m_labelFont);
    const QFontMetrics metrics(m_labelFont);
    const int textWidth = metrics.horizontalAdvance(label);
    const int left = inner.left() + innerWidth / 2 - textWidth / 2;
    const QRect labelRect(left, inner.top() + (inner.height() - metrics.height()) / 2, textWidth, metrics.height());
    painter.setBackgroundMode(Qt::OpaqueMode);
    if (labelRect.right() >= barEnd) {
        painter.setPen(Qt::black);
        painter.setBackground(kBackgroundColour);
        painter.fillRect(labelRect, kBackgroundColour);
        painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    }
    if (labelRect.left() < barEnd) {
        painter.save();
        // With a label from 80 to 110 and the bar ending at 95, the clip lets white text through
        // from 80 to 95 and leaves the black text beyond it.
        painter.setClipRect(QRect(QPoint(labelRect.left(), labelRect.top()), QPoint(barEnd, labelRect.bottom())));
        painter.setPen(Qt::white);
        painter.setBackground(kBarColour);
        painter.fillRect(labelRect, kBarColour);
        painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
        painter.restore();
    }
}

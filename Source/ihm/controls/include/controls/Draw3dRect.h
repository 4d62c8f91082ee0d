// A raised or sunken edge one pixel wide along a rectangle's own pixels:
// one colour on the top and left, another on the bottom and right.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

inline void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

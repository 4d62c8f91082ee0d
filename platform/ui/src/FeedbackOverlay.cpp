/*
 * Keeps shapes under integer keys and paints them over a widget. Changing the set draws nothing
 * itself: it asks the target to update the areas that the old and new shapes cover, and Paint then
 * draws the whole set, lower keys first. The order of the keys also lets a range of them be
 * removed at once.
 */
#include "platform/ui/FeedbackOverlay.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QWidget>

namespace k52::ui {

namespace {

// The area a shape covers on screen, with its frame and pen.
QRect Covered(const FeedbackShape& shape)
{
    // Normalised, as a line may run in any direction. A thickness of 2 widens the area by 3 on
    // each side.
    return shape.rect.normalized().adjusted(-shape.thickness - 1, -shape.thickness - 1, shape.thickness + 1,
                                            shape.thickness + 1);
}

void PaintOutline(QPainter& painter, const FeedbackShape& shape)
{
    // The halftone of dragged outlines: a checker of black dots; red where
    // the objects may not land.
    const QBrush brush = shape.invalid ? QBrush(QColor(255, 0, 0)) : QBrush(Qt::black, Qt::Dense4Pattern);
    const QRect r = shape.rect.normalized();
    const int t = std::max(1, shape.thickness);
    // No hole would be left: with a thickness of 2, a width of 4 is filled whole, while 5 keeps
    // one pixel open.
    if (r.width() <= 2 * t || r.height() <= 2 * t) {
        painter.fillRect(r, brush);
        return;
    }
    painter.fillRect(QRect(r.left(), r.top(), r.width(), t), brush);
    painter.fillRect(QRect(r.left(), r.bottom() - t + 1, r.width(), t), brush);
    // The sides run between the top and bottom strips, so no corner is painted twice.
    painter.fillRect(QRect(r.left(), r.top() + t, t, r.height() - 2 * t), brush);
    painter.fillRect(QRect(r.right() - t + 1, r.top() + t, t, r.height() - 2 * t), brush);
}

}  // namespace

void FeedbackOverlay::Set(int key, const FeedbackShape& shape)
{
    auto found = m_shapes.find(key);
    if (found != m_shapes.end()) {
        if (found->second == shape)
            return;
        // The old place must be repainted too, or the shape would stay visible there.
        Repaint(Covered(found->second));
        found->second = shape;
    } else {
        m_shapes.emplace(key, shape);
    }
    Repaint(Covered(shape));
}

void FeedbackOverlay::Remove(int key)
{
    auto found = m_shapes.find(key);
    if (found == m_shapes.end())
        return;
    Repaint(Covered(found->second));
    m_shapes.erase(found);
}

// Both ends belong to the range.
void FeedbackOverlay::RemoveRange(int first, int last)
{
    for (auto it = m_shapes.lower_bound(first); it != m_shapes.end() && it->first <= last;) {
        Repaint(Covered(it->second));
        it = m_shapes.erase(it);
    }
}

void FeedbackOverlay::Clear()
{
    // Before the shapes go, as the areas come from them.
    for (const auto& [key, shape] : m_shapes)
        Repaint(Covered(shape));
    m_shapes.clear();
}

// The pointer is good until this key is removed.
const FeedbackShape* FeedbackOverlay::Find(int key) const
{
    auto found = m_shapes.find(key);
    return found == m_shapes.end() ? nullptr : &found->second;
}

void FeedbackOverlay::Paint(QPainter& painter) const
{
    painter.save();
    for (const auto& [key, shape] : m_shapes) {
        switch (shape.kind) {
        case FeedbackShape::kOutline:
            PaintOutline(painter, shape);
            break;
        case FeedbackShape::kLine:
            painter.setPen(QPen(Qt::black, 1));
            // Not normalised: that would turn a rising line into a falling one.
            painter.drawLine(shape.rect.topLeft(), shape.rect.bottomRight());
            break;
        case FeedbackShape::kDottedRect:
        case FeedbackShape::kDottedEllipse:
        case FeedbackShape::kDottedLine: {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            const QRect r = shape.rect.normalized();
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size; the -1
            // keeps it inside.
            if (shape.kind == FeedbackShape::kDottedRect)
                painter.drawRect(r.adjusted(0, 0, -1, -1));
            else if (shape.kind == FeedbackShape::kDottedEllipse)
                painter.drawEllipse(r.adjusted(0, 0, -1, -1));
            else
                painter.drawLine(shape.rect.topLeft(), shape.rect.bottomRight());
            break;
        }
        }
    }
    painter.restore();
}

void FeedbackOverlay::Repaint(const QRect& area) const
{
    if (m_target)
        m_target->update(area);
}

}  // namespace k52::ui

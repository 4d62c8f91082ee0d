// The outlines a view shows over its picture while the user drags: rubber
// bands, rubber lines and the outlines of dragged objects. Drawing them
// with XOR so that a second drawing erased them does not exist here: each
// outline is a shape kept under a key, painted last by the view, and
// replaced or removed by key.
#pragma once

#include <QColor>
#include <QLine>
#include <QRect>

#include <map>

class QPainter;
class QWidget;

namespace k52::ui {

struct FeedbackShape {
    enum Kind { kOutline, kLine, kDottedRect, kDottedEllipse, kDottedLine };
    Kind kind = kOutline;
    QRect rect;          // client pixels; for lines the two corners are the ends
    int thickness = 1;   // of an outline: the frame's width in pixels
    bool invalid = false;  // an outline drawn in red instead of the halftone
    bool operator==(const FeedbackShape&) const = default;
};

class FeedbackOverlay {
public:
    // The widget repainted when a shape changes (null: none).
    explicit FeedbackOverlay(QWidget* target = nullptr) : m_target(target) {}

    void Set(int key, const FeedbackShape& shape);
    void Remove(int key);
    // Removes every key from `first` to `last`.
    void RemoveRange(int first, int last);
    void Clear();
    const FeedbackShape* Find(int key) const;
    bool IsEmpty() const { return m_shapes.empty(); }
    const std::map<int, FeedbackShape>& Shapes() const { return m_shapes; }

    // Paints every shape, in key order, over what is already painted.
    void Paint(QPainter& painter) const;

private:
    void Repaint(const QRect& area) const;

    QWidget* m_target;
    std::map<int, FeedbackShape> m_shapes;
};

}  // namespace k52::ui

// Flicker-free drawing of a view: on screen, everything is drawn into an
// off-screen picture of the area being painted, filled with the background
// first, and copied to the target at the end; a printout draws straight to
// the printer.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <optional>

class CMemDC {
public:
    CMemDC(QPainter& target, const QRect& clip, const QColor& background = Qt::white);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    // Where to draw, in the target's coordinates either way.
    QPainter& Painter() { return m_buffer ? *m_bufferPainter : m_target; }
    bool IsBuffered() const { return m_buffer.has_value(); }

private:
    QPainter& m_target;
    QRect m_clip;
    std::optional<QPixmap> m_buffer;
    std::optional<QPainter> m_bufferPainter;
};

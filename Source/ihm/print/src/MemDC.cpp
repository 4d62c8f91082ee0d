#include "print/MemDC.h"

#include <QPagedPaintDevice>

CMemDC::CMemDC(QPainter& target, const QRect& clip, const QColor& background) : m_target(target), m_clip(clip)
{
    // Printers and PDF writers are paged devices: they take the drawing as it comes.
    const bool printing = dynamic_cast<const QPagedPaintDevice*>(target.device()) != nullptr;
    if (printing || clip.isEmpty())
        return;
    m_buffer.emplace(clip.size());
    m_buffer->fill(background);
    m_bufferPainter.emplace(&*m_buffer);
    // The buffer's origin is the clip's corner: drawing keeps the target's coordinates.
    m_bufferPainter->translate(-clip.topLeft());
    m_bufferPainter->setFont(target.font());
}

CMemDC::~CMemDC()
{
    if (!m_buffer)
        return;
    m_bufferPainter->end();
    m_target.drawPixmap(m_clip.topLeft(), *m_buffer);
}

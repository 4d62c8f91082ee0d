/*
 * Draws a slider over its panel's gradient, with a flat thumb in a chosen colour, and tells a
 * listener when the value changes. paintEvent works from back to front: background, groove and
 * tick marks from the style, a 3D edge on the groove, then the thumb.
 */
#include "controls/IhmSlider.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include "controls/ColorRef.h"
#include "controls/Draw3dRect.h"
#include "controls/GfxPictoMaker.h"

CIhmSlider::CIhmSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    connect(this, &QSlider::valueChanged, this, &CIhmSlider::PositionChanged);
}

void CIhmSlider::SetColor(COLORREF colour)
{
    m_colour = colour;
    update();
}

void CIhmSlider::PositionChanged()
{
    const int position = value();
    // m_lastPosition advances only when a listener has been told, so a change made without one is
    // not recorded.
    if (position != m_lastPosition && m_listener) {
        m_listener->OnSliderMoved();
        m_lastPosition = position;
    }
}

void CIhmSlider::PaintChannel(QPainter& painter)
{
    QWidget* owner = parentWidget();
    // Built at the first paint that has a parent, at the parent's full size, then kept for later
    // paints.
    if (m_background.isNull() && owner) {
        // The grey gradient the panel paints behind its sliders.
        m_background = QImage(owner->size(), QImage::Format_RGB32);
        QPainter snapshot(&m_background);
        CGfxPictoMaker maker;
        maker.SetStyle(1);
        maker.DrawGradient(0, 0, owner->width(), owner->height(), &snapshot);
    }
    // Copies just the part of the panel's gradient that lies under the slider, so the two join
    // without a seam.
    if (!m_background.isNull())
        painter.drawImage(rect(), m_background, QRect(pos(), size()));
}

void CIhmSlider::PaintThumb(QPainter& painter, const QRect& thumb) const
{
    const QColor colour = ColorRefToQColor(m_colour);
    painter.setBrush(colour);
    painter.setPen(Qt::black);
    painter.drawRect(thumb.adjusted(0, 0, -1, -1));
    Draw3dRect(painter, thumb, colour, QColor(128, 128, 128));
}

QRect CIhmSlider::ThumbRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void CIhmSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintChannel(painter);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The handle is left out because PaintThumb draws it.
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    Draw3dRect(painter, groove.adjusted(1, 1, -1, -1), QColor(192, 192, 192), ColorRefToQColor(m_colour));
    PaintThumb(painter, ThumbRect());
}

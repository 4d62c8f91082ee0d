// The slider of the analogue-input panels: its thumb in a chosen colour, its
// channel over a snapshot of the parent's grey gradient, and a listener told
// when the position has changed.
#pragma once

#include <cstdint>

#include <QImage>
#include <QSlider>

#include "controls/IhmColorManager.h"

class ISliderListener {
public:
    virtual ~ISliderListener() = default;
    // The slider moved: the panel reads the positions again.
    virtual void OnSliderMoved() = 0;
};

class CIhmSlider : public QSlider {
    Q_OBJECT
public:
    explicit CIhmSlider(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return m_colour; }
    void SetListener(ISliderListener* listener) { m_listener = listener; }
    int GetLastPosition() const { return m_lastPosition; }
    // Where the thumb is drawn, in the slider's co-ordinates.
    QRect ThumbRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PositionChanged();
    void PaintChannel(QPainter& painter);
    void PaintThumb(QPainter& painter, const QRect& thumb) const;

    COLORREF m_colour = 0;
    QImage m_background;  // the parent's gradient, taken at the first channel paint
    int m_lastPosition = 0;
    ISliderListener* m_listener = nullptr;
};

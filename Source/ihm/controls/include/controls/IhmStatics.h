// Static texts in white: on a coloured background (the analogue-input
// value, blue in range and red below it) or with no background at all.
#pragma once

#include <QLabel>

#include "controls/IhmColorManager.h"

class CIhmEdit : public QLabel {
    Q_OBJECT
public:
    static constexpr COLORREF kDefaultBack = 0xA65700;  // (0, 87, 166)
    explicit CIhmEdit(QWidget* parent = nullptr);
    // Shown at the next repaint.
    void SetBackColor(COLORREF colour);
    COLORREF GetBackColor() const { return m_back; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_back = kDefaultBack;
};

class CTransparentStatic : public QLabel {
    Q_OBJECT
public:
    explicit CTransparentStatic(QWidget* parent = nullptr);
};

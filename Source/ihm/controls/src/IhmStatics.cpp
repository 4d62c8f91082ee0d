/*
 * Provides two labels with white text: one fills its own background with a set colour, the other
 * leaves it unfilled.
 */
#include "controls/IhmStatics.h"

#include <QPainter>

#include "controls/ColorRef.h"

namespace {
void WhiteText(QLabel& label)
{
    QPalette look = label.palette();
    look.setColor(QPalette::WindowText, Qt::white);
    label.setPalette(look);
}
}  // namespace

CIhmEdit::CIhmEdit(QWidget* parent) : QLabel(parent)
{
    WhiteText(*this);
}

void CIhmEdit::SetBackColor(COLORREF colour)
{
    m_back = colour;
}

void CIhmEdit::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QLabel opens its own on the same widget.
        QPainter painter(this);
        painter.fillRect(rect(), ColorRefToQColor(m_back));
    }
    QLabel::paintEvent(event);
}

CTransparentStatic::CTransparentStatic(QWidget* parent) : QLabel(parent)
{
    setAutoFillBackground(false);
    WhiteText(*this);
}

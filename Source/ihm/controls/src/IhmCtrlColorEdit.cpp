#include "controls/IhmCtrlColorEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>

#include "controls/ColorRef.h"
#include "controls/InterfaceColours.h"

CIhmCtrlColorEdit::CIhmCtrlColorEdit(IInPlaceEditView* view, QWidget* parent)
    : QLineEdit(parent), m_view(view), m_backColour(QColorToColorRef(InterfaceColours().buttonFace))
{
    ApplyColours();
}

void CIhmCtrlColorEdit::SetTargetText(QString* target)
{
    m_target = target;
    m_textBefore = target ? *target : QString();
}

void CIhmCtrlColorEdit::SetTextColor(COLORREF colour)
{
    m_textColour = colour;
    ApplyColours();
}

void CIhmCtrlColorEdit::SetBkColor(COLORREF colour)
{
    m_backColour = colour;
    ApplyColours();
}

void CIhmCtrlColorEdit::ApplyColours()
{
    QPalette look = palette();
    look.setColor(QPalette::Text, ColorRefToQColor(m_textColour));
    look.setColor(QPalette::Base, ColorRefToQColor(m_backColour));
    setPalette(look);
}

void CIhmCtrlColorEdit::RequestEnd()
{
    // Ending takes the editor's focus and deletes it: the focus loss that
    // follows, or a second key, must not end it again.
    if (m_endRequested)
        return;
    m_endRequested = true;
    if (m_view)
        m_view->EndInPlaceEdit(*this);
}

void CIhmCtrlColorEdit::EndEdit()
{
    if (m_ending)
        return;
    m_ending = true;
    m_endRequested = true;
    if (m_target)
        *m_target = text();
    releaseMouse();
    deleteLater();
}

void CIhmCtrlColorEdit::FocusToParent()
{
    if (QWidget* owner = parentWidget())
        owner->setFocus(Qt::OtherFocusReason);
}

bool CIhmCtrlColorEdit::event(QEvent* event)
{
    // Tab is the editor's own key, not a move to the next control.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CIhmCtrlColorEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        setText(m_textBefore);
        RequestEnd();
        FocusToParent();
        event->accept();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FocusToParent();
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void CIhmCtrlColorEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A focus that went to no widget may come from a window on its way out
    // (a sub-window takes the focus back before it deletes its views): the
    // end waits for the loop to turn. A view that went has ended the editing
    // as it goes, with no undo step for a text that went with it; a view that
    // stays ends it then as for any focus loss.
    if (!QApplication::focusWidget()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!hasFocus())
                    RequestEnd();
            },
            Qt::QueuedConnection);
        return;
    }
    RequestEnd();
}

void CIhmCtrlColorEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (!rect().contains(event->position().toPoint()))
        RequestEnd();
}

/*
 * Gives dialogs a help command and an early record of a cancel. OnInitDialog puts an event filter
 * on the Cancel button; eventFilter hands its presses to OnParentNotify, which sets m_cancelled
 * before the click arrives, and SkipExchange then reports that saving is to be skipped.
 */
#include "dialogs/BaseDialog.h"

#include <QMouseEvent>

#include "frame/IhmMainFrame.h"
#include "platform/ui/DataExchange.h"

bool CIhmDlgHelp::OnCommand(int id)
{
    if (id == k52::ui::kIdHelp || id == m_helpButton) {
        OnHelp();
        return true;
    }
    return CBaseDialog::OnCommand(id);
}

void CIhmDlgHelp::OnHelp()
{
    if (CIhmMainFrame* frame = GetMainFrame())
        frame->ShowHelp(m_helpId);
}

bool CIhmDlgHelp::OnInitDialog()
{
    // Presses on Cancel reach the dialog before the button reports its click.
    if (QWidget* cancel = GetDlgItem(k52::ui::kIdCancel))
        cancel->installEventFilter(this);
    return CBaseDialog::OnInitDialog();
}

// Covers a cancel that came without a mouse press on the button.
void CIhmDlgHelp::OnCancel()
{
    m_cancelled = 1;
    CBaseDialog::OnCancel();
}

void CIhmDlgHelp::OnParentNotify(QEvent::Type message, Qt::MouseButton button, const QPoint& dialogPoint)
{
    QWidget* cancel = GetDlgItem(k52::ui::kIdCancel);
    if (!cancel || message != QEvent::MouseButtonPress || button != Qt::LeftButton)
        return;
    QWidget* child = childAt(dialogPoint);
    // The press may land on a widget inside the button, hence the ancestor test.
    if (child && (child == cancel || cancel->isAncestorOf(child)))
        m_cancelled = 1;
}

// Loading values into the controls is never skipped, even after a cancel.
bool CIhmDlgHelp::SkipExchange(const k52::ui::DataExchange& exchange) const
{
    return exchange.IsSaving() && m_cancelled != 0;
}

bool CIhmDlgHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && RoutesParentNotify()) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The event's position is relative to the watched widget, while childAt in
            // OnParentNotify expects dialog coordinates.
            OnParentNotify(event->type(), mouse->button(), widget->mapTo(this, mouse->position().toPoint()));
        }
    }
    return CBaseDialog::eventFilter(watched, event);
}

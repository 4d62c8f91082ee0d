/*
 * Maps control numbers to widgets and runs the data exchange for them. A click on a registered
 * button arrives as OnCommand with its number; UpdateData calls DoDataExchange and turns a
 * DataExchangeFailure into false, after revealing the control it names.
 */
#include "platform/ui/ControlRegistry.h"

#include <QAbstractButton>
#include <QScopedValueRollback>

#include "platform/ui/DataExchange.h"

namespace k52::ui {

void ControlRegistry::SetControl(int id, QWidget* control)
{
    m_controls[id] = control;
    // With m_owner as context, the connection ends when either it or the button is destroyed.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        QObject::connect(button, &QAbstractButton::clicked, &m_owner, [this, id] { OnCommand(id); });
}

QWidget* ControlRegistry::GetDlgItem(int id) const
{
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second.data();
}

int ControlRegistry::ControlId(const QWidget* control) const
{
    for (const auto& [id, widget] : m_controls)
        if (widget == control)
            return id;
    return 0;
}

bool ControlRegistry::UpdateData(bool save)
{
    // A save started from within a save is refused; a load within one goes through, and the
    // rollback below keeps m_saving set until the outer save ends.
    if (save && m_saving)
        return false;
    const QScopedValueRollback saving(m_saving, save || m_saving);
    DataExchange exchange(*this, save);
    try {
        DoDataExchange(exchange);
    } catch (const DataExchangeFailure& failure) {
        RevealControl(failure.control);
        return false;
    }
    return true;
}

void ControlRegistry::RevealControl(int id)
{
    if (QWidget* control = GetDlgItem(id))
        control->setFocus();
}

void ControlRegistry::RefuseControl(int id, const QString& text)
{
    RevealControl(id);
    ShowCheckMessage(text);
}

void ControlRegistry::DoDataExchange(DataExchange&) {}

}  // namespace k52::ui

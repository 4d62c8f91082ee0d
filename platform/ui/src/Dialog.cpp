#include "platform/ui/Dialog.h"

#include <QAbstractButton>

#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalRun.h"

namespace k52::ui {

Dialog::Dialog(int templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId) {}

void Dialog::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    OnInitDialog();
}

int Dialog::DoModal()
{
    Initialise();
    return RunModal(*this);
}

void Dialog::SetControl(int id, QWidget* control)
{
    m_controls[id] = control;
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
}

QWidget* Dialog::GetDlgItem(int id) const
{
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

int Dialog::ControlId(const QWidget* control) const
{
    for (const auto& [id, widget] : m_controls)
        if (widget == control)
            return id;
    return 0;
}

bool Dialog::UpdateData(bool save)
{
    DataExchange exchange(*this, save);
    try {
        DoDataExchange(exchange);
    } catch (const DataExchangeFailure& failure) {
        if (QWidget* control = GetDlgItem(failure.control))
            control->setFocus();
        return false;
    }
    return true;
}

bool Dialog::OnCommand(int id)
{
    switch (id) {
    case kIdOk:
        OnOK();
        return true;
    case kIdCancel:
        OnCancel();
        return true;
    default:
        return false;
    }
}

bool Dialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void Dialog::OnOK()
{
    if (UpdateData(true))
        EndDialog(kIdOk);
}

void Dialog::OnCancel()
{
    EndDialog(kIdCancel);
}

void Dialog::DoDataExchange(DataExchange&) {}

}  // namespace k52::ui

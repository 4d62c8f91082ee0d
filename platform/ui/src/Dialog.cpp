#include "platform/ui/Dialog.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalRun.h"

namespace k52::ui {

Dialog::Dialog(int templateId, QWidget* parent) : QDialog(parent), ControlRegistry(static_cast<QObject&>(*this)), m_templateId(templateId) {}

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

}  // namespace k52::ui

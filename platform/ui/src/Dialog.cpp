#include "platform/ui/Dialog.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalRun.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPushButton>

namespace k52::ui {

namespace {

// Enter presses OK, as in the system's dialogs, unless the dialog made
// another button its default. Left alone, the toolkit would take the first
// button after the focus: a "..." beside a field would be pressed for OK.
void MakeOkTheDefaultButton(Dialog& dialog)
{
    // The buttons of a dialog laid inside this one (a sheet) are its own.
    const auto ownDefault = [&dialog](const QPushButton* button) {
        QWidget* owner = button->parentWidget();
        while (owner && !qobject_cast<QDialog*>(owner))
            owner = owner->parentWidget();
        return button->isDefault() && owner == &dialog;
    };
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    if (std::any_of(buttons.begin(), buttons.end(), ownDefault))
        return;
    if (auto* ok = qobject_cast<QPushButton*>(dialog.GetDlgItem(kIdOk)))
        ok->setDefault(true);
}

}  // namespace

Dialog::Dialog(int templateId, QWidget* parent) : QDialog(parent), ControlRegistry(static_cast<QObject&>(*this)), m_templateId(templateId) {}

void Dialog::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    OnInitDialog();
    MakeOkTheDefaultButton(*this);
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

void Dialog::keyPressEvent(QKeyEvent* event)
{
    // A dialog laid inside another (a sheet in its host, a bar's panel)
    // leaves Enter and Escape to the window it is in: the toolkit's dialog
    // would swallow Enter for want of a visible default button, and end
    // itself on Escape, leaving its host open with a hole where it was.
    const int key = event->key();
    if (!isWindow() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Dialog::showEvent(QShowEvent* event)
{
    // A dialog shows where the keyboard is from its opening: the style draws
    // the focus frame of the control that has the focus at once, as it does
    // once a key has moved the focus, instead of only after the first key.
    // No focus reason given before the window shows does this.
    if (isWindow())
        setAttribute(Qt::WA_KeyboardFocusChange);
    QDialog::showEvent(event);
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

#include "platform/ui/Dialog.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalRun.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QAbstractButton>
#include <QButtonGroup>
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

// Whether the button could take the focus from the keyboard now.
bool TakesFocus(const QAbstractButton& button, const QWidget& area)
{
    return button.isEnabled() && button.isVisibleTo(area.window());
}

}  // namespace

void PutTabStopsOnCheckedButtons(QWidget& area)
{
    // The toolkit moves a group's stop only to a button the focus enters:
    // until then each button keeps a stop of its own, and Tab reaches the
    // first one whichever is checked, nor does a check made by the program
    // move the stop. The groups as the toolkit forms them for the arrow keys.
    std::map<const QObject*, std::vector<QAbstractButton*>> groups;
    const QList<QAbstractButton*> buttons = area.findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (!button->isCheckable() || button->focusPolicy() == Qt::NoFocus)
            continue;
        if (QButtonGroup* group = button->group()) {
            if (group->exclusive())
                groups[group].push_back(button);
        } else if (button->autoExclusive()) {
            groups[button->parentWidget()].push_back(button);
        }
    }
    // The Tab order decides which button of a group comes first.
    QWidget* top = area.window();
    std::map<const QWidget*, int> order;
    int position = 0;
    for (QWidget* widget = top->nextInFocusChain(); widget && widget != top; widget = widget->nextInFocusChain())
        if (!order.emplace(widget, position++).second)
            break;
    const auto rank = [&order](const QWidget* widget) {
        const auto found = order.find(widget);
        return found == order.end() ? static_cast<int>(order.size()) : found->second;
    };
    for (auto& [owner, members] : groups) {
        std::stable_sort(members.begin(), members.end(),
                         [&rank](const QWidget* a, const QWidget* b) { return rank(a) < rank(b); });
        const auto checked = std::find_if(members.begin(), members.end(),
                                          [](const QAbstractButton* b) { return b->isChecked(); });
        const auto available = std::find_if(members.begin(), members.end(),
                                            [&area](const QAbstractButton* b) { return TakesFocus(*b, area); });
        QAbstractButton* stop = members.front();
        if (checked != members.end() && TakesFocus(**checked, area))
            stop = *checked;
        else if (available != members.end())
            stop = *available;
        else if (checked != members.end())
            stop = *checked;
        for (QAbstractButton* button : members) {
            const Qt::FocusPolicy policy = button->focusPolicy();
            button->setFocusPolicy(button == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                  : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    }
}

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
    // The first focus, given as the window shows, finds a radio group's
    // stop on its checked button as Tab does.
    PutTabStopsOnCheckedButtons(*this);
    QDialog::showEvent(event);
}

bool Dialog::focusNextPrevChild(bool next)
{
    // The checks may have changed since the last key: the program's, a
    // click's, a data exchange's.
    PutTabStopsOnCheckedButtons(*window());
    return QDialog::focusNextPrevChild(next);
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

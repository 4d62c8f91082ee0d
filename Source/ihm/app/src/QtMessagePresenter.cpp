#include "app/QtMessagePresenter.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/MessageBoxTypes.h"

namespace {

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonSpec> ButtonsOf(std::uint32_t type)
{
    switch (mb::ButtonField(type)) {
    case mb::kOkCancel:
        return {{QMessageBox::Ok, mb::kIdOk}, {QMessageBox::Cancel, mb::kIdCancel}};
    case mb::kAbortRetryIgnore:
        return {{QMessageBox::Abort, mb::kIdAbort}, {QMessageBox::Retry, mb::kIdRetry}, {QMessageBox::Ignore, mb::kIdIgnore}};
    case mb::kYesNoCancel:
        return {{QMessageBox::Yes, mb::kIdYes}, {QMessageBox::No, mb::kIdNo}, {QMessageBox::Cancel, mb::kIdCancel}};
    case mb::kYesNo:
        return {{QMessageBox::Yes, mb::kIdYes}, {QMessageBox::No, mb::kIdNo}};
    case mb::kRetryCancel:
        return {{QMessageBox::Retry, mb::kIdRetry}, {QMessageBox::Cancel, mb::kIdCancel}};
    case mb::kCancelTryContinue:
        return {{QMessageBox::Cancel, mb::kIdCancel}, {QMessageBox::Retry, mb::kIdTryAgain}, {QMessageBox::Ignore, mb::kIdContinue}};
    default:
        return {{QMessageBox::Ok, mb::kIdOk}};
    }
}

QMessageBox::Icon IconOf(std::uint32_t type)
{
    switch (type & mb::kIconMask) {
    case mb::kIconError: return QMessageBox::Critical;
    case mb::kIconQuestion: return QMessageBox::Question;
    case mb::kIconExclamation: return QMessageBox::Warning;
    case mb::kIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

}  // namespace

int CQtMessagePresenter::Show(const Box& box)
{
    QMessageBox dialog(IconOf(box.type), box.title, box.text, QMessageBox::NoButton,
                       box.hasOwner && m_owner ? m_owner() : nullptr);
    const std::vector<ButtonSpec> buttons = ButtonsOf(box.type);
    for (const ButtonSpec& spec : buttons)
        dialog.addButton(spec.button);
    dialog.exec();
    const QMessageBox::StandardButton chosen = dialog.standardButton(dialog.clickedButton());
    for (const ButtonSpec& spec : buttons)
        if (spec.button == chosen)
            return spec.answer;
    // Closed by the window's close box: Cancel when there is one, else the only button.
    for (const ButtonSpec& spec : buttons)
        if (spec.answer == mb::kIdCancel)
            return spec.answer;
    return buttons.front().answer;
}

#include "app/QtMessagePresenter.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "app/FrontWindow.h"
#include "app/MessageRoutine.h"
#include "platform/ui/ModalRun.h"

namespace {

// The title bar's icon and its three buttons, and a margin.
constexpr int kTitleBarRoom = 140;

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonSpec> ButtonsOf(std::uint32_t type)
{
    switch (mb::ButtonField(type)) {
    case k52::platform::kMbOkCancel:
        return {{QMessageBox::Ok, k52::platform::kAnswerOk}, {QMessageBox::Cancel, k52::platform::kAnswerCancel}};
    case k52::platform::kMbAbortRetryIgnore:
        return {{QMessageBox::Abort, k52::platform::kAnswerAbort}, {QMessageBox::Retry, k52::platform::kAnswerRetry}, {QMessageBox::Ignore, k52::platform::kAnswerIgnore}};
    case k52::platform::kMbYesNoCancel:
        return {{QMessageBox::Yes, k52::platform::kAnswerYes}, {QMessageBox::No, k52::platform::kAnswerNo}, {QMessageBox::Cancel, k52::platform::kAnswerCancel}};
    case k52::platform::kMbYesNo:
        return {{QMessageBox::Yes, k52::platform::kAnswerYes}, {QMessageBox::No, k52::platform::kAnswerNo}};
    case k52::platform::kMbRetryCancel:
        return {{QMessageBox::Retry, k52::platform::kAnswerRetry}, {QMessageBox::Cancel, k52::platform::kAnswerCancel}};
    case k52::platform::kMbCancelTryContinue:
        return {{QMessageBox::Cancel, k52::platform::kAnswerCancel}, {QMessageBox::Retry, k52::platform::kAnswerTryAgain}, {QMessageBox::Ignore, k52::platform::kAnswerContinue}};
    default:
        return {{QMessageBox::Ok, k52::platform::kAnswerOk}};
    }
}

QMessageBox::Icon IconOf(std::uint32_t type)
{
    switch (type & k52::platform::kMbIconMask) {
    case k52::platform::kMbIconStop: return QMessageBox::Critical;
    case k52::platform::kMbIconQuestion: return QMessageBox::Question;
    case k52::platform::kMbIconExclamation: return QMessageBox::Warning;
    case k52::platform::kMbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

}  // namespace

QWidget* CQtMessagePresenter::Owner(const Box& box) const
{
    if (!box.hasOwner || !m_owner)
        return nullptr;
    // The window in front, so that the box shows above it rather than
    // beneath it where nobody sees it while it blocks the window.
    return FrontWindow(m_owner());
}

int CQtMessagePresenter::Show(const Box& box)
{
    // On the heap: should its owner still go while it shows, the box goes
    // with it and the answer is the close box's.
    QPointer<QMessageBox> dialog = new QMessageBox(IconOf(box.type), box.title, box.text, QMessageBox::NoButton, Owner(box));
    dialog->setWindowModality(Qt::ApplicationModal);
    const std::vector<ButtonSpec> buttons = ButtonsOf(box.type);
    std::vector<QPushButton*> added;
    for (const ButtonSpec& spec : buttons)
        added.push_back(dialog->addButton(spec.button));
    // The default the caller asked for: a question whose "No" is the safe
    // answer ("this cannot be undone") is not confirmed by Return.
    const std::size_t defaultIndex = (box.type & k52::platform::kMbDefaultButton3)   ? 2
                                     : (box.type & k52::platform::kMbDefaultButton2) ? 1
                                                                                       : 0;
    if (defaultIndex > 0 && defaultIndex < added.size())
        dialog->setDefaultButton(added[defaultIndex]);
    // As wide as its title needs beside the title bar's icon and buttons: a
    // short text ("FAILED") would leave a box whose title reads "...".
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        const int titleWidth = dialog->fontMetrics().horizontalAdvance(box.title) + kTitleBarRoom;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    // Past the dialogs' hook (boxes have their own), the mouse taken from a
    // gesture that holds it (a link being drawn), the keyboard given back
    // to the window that had it.
    k52::ui::ExecModal(*dialog);
    const QMessageBox::StandardButton chosen =
        dialog ? dialog->standardButton(dialog->clickedButton()) : QMessageBox::NoButton;
    delete dialog.data();
    for (const ButtonSpec& spec : buttons)
        if (spec.button == chosen)
            return spec.answer;
    // Closed by the window's close box: Cancel when there is one, else the only button.
    for (const ButtonSpec& spec : buttons)
        if (spec.answer == k52::platform::kAnswerCancel)
            return spec.answer;
    return buttons.front().answer;
}

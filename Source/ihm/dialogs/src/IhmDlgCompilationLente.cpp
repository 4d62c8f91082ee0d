/*
 * Asks the user a translated question and ends with the id of the Yes or No button pressed, while
 * every other command, Cancel included, goes to the help dialog base.
 */
#include "dialogs/IhmDlgCompilationLente.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/BaseRessources.h"
#include "base/BaseUserInteraction.h"

namespace {
constexpr std::uint32_t kTextYes = 38061;
constexpr std::uint32_t kTextNo = 38049;
constexpr std::uint32_t kTextQuestion = 37700;
constexpr std::uint32_t kTextTitle = 38142;
constexpr std::uint32_t kTextHelp = 36271;
constexpr std::uint32_t kTextCancel = 36016;
constexpr int kHelpButton = 4;
constexpr std::int32_t kHelpId = 10011;
}  // namespace

CIhmDlgCompilationLente::CIhmDlgCompilationLente(QWidget* parent) : CIhmDlgHelp(kTemplate, parent)
{
    SetHelpId(kHelpId);
}

bool CIhmDlgCompilationLente::OnInitDialog()
{
    setWindowTitle(LoadShellString(kTextTitle));
    auto* question = new QLabel(LoadShellString(kTextQuestion), this);
    question->setWordWrap(true);
    auto* yes = new QPushButton(LoadShellString(kTextYes), this);
    yes->setDefault(true);
    auto* no = new QPushButton(LoadShellString(kTextNo), this);
    auto* cancel = new QPushButton(LoadShellString(kTextCancel), this);
    auto* help = new QPushButton(LoadShellString(kTextHelp), this);
    // The help button stays out of the layout and out of sight, yet it is registered below so that
    // its id still finds a control.
    help->hide();
    SetControl(kQuestion, question);
    SetControl(kYes, yes);
    SetControl(kNo, no);
    SetControl(k52::ui::kIdCancel, cancel);
    SetControl(kHelpButton, help);
    auto* layout = new QGridLayout(this);
    layout->addWidget(question, 0, 0, 1, 3);
    layout->addWidget(yes, 1, 0);
    layout->addWidget(no, 1, 1);
    layout->addWidget(cancel, 1, 2);
    // The base initialisation runs last, once all the controls are registered under their ids.
    return CIhmDlgHelp::OnInitDialog();
}

bool CIhmDlgCompilationLente::OnCommand(int id)
{
    if (id == kYes || id == kNo) {
        // The id itself is the result, so the caller can tell Yes from No.
        EndDialog(id);
        return true;
    }
    return CIhmDlgHelp::OnCommand(id);
}

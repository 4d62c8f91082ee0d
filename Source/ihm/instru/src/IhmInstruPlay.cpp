/*
 * Lets a person pick the scenario file for the next run, on a copy of the executor's path. The
 * constructor builds the controls with their texts, OnInitDialog reads the current file, and
 * OnOpen replaces the copy. The executor receives the path in OnOK, so Cancel changes nothing
 * there.
 */
#include "ihminstru/IhmInstruPlay.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/BaseRessources.h"
#include "dialogs/DialogHelpers.h"
#include "instru/exec/InstruExec.h"
#include "platform/ui/ModalRun.h"

namespace {
// The texts of the dialog's template, in the workshop's language.
constexpr std::uint32_t kTextPlayTitle = 61740;
constexpr std::uint32_t kTextPlayScenarioFile = 61741;
constexpr std::uint32_t kTextPlayOpen = 61742;
constexpr std::uint32_t kTextPlayOk = 36060;
constexpr std::uint32_t kTextPlayCancel = 36016;
constexpr std::uint32_t kTextXmlAndLogFiles = 61752;
constexpr std::uint32_t kTextXmlFiles = 61753;
constexpr std::uint32_t kTextLogFiles = 61754;
constexpr std::uint32_t kTextAllFiles = 61755;
}  // namespace

CIhmInstruPlay::CIhmInstruPlay(CInstruExec& executor, QWidget* parent)
    : CBaseDialog(kTemplate, parent), m_executor(executor)
{
    setWindowTitle(LoadShellString(kTextPlayTitle));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(LoadShellString(kTextPlayScenarioFile), this);
    SetControl(kGroup, group);
    auto* groupLayout = new QHBoxLayout(group);
    auto* path = new QLineEdit(group);
    // Shown but not editable: the path comes from the executor or the file chooser, so the text
    // cannot drift from m_path.
    path->setReadOnly(true);
    path->setEnabled(false);
    SetControl(kPath, path);
    groupLayout->addWidget(path, 1);
    auto* open = new QPushButton(LoadShellString(kTextPlayOpen), group);
    SetControl(kOpen, open);
    groupLayout->addWidget(open);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddDialogButtons(*this, *this, *buttons, {{k52::ui::kIdOk, kTextPlayOk}, {k52::ui::kIdCancel, kTextPlayCancel}});
    // Finds the button by its identifier, so this has to follow AddDialogButtons, which creates
    // it.
    Item<QPushButton>(k52::ui::kIdOk)->setDefault(true);
    layout->addLayout(buttons);
}

bool CIhmInstruPlay::OnInitDialog()
{
    const bool result = CBaseDialog::OnInitDialog();
    m_path = m_executor.GetScenarioFile();
    Item<QLineEdit>(kPath)->setText(m_path);
    return result;
}

bool CIhmInstruPlay::OnCommand(int id)
{
    if (id == kOpen) {
        OnOpen();
        return true;
    }
    return CBaseDialog::OnCommand(id);
}

void CIhmInstruPlay::OnOpen()
{
    k52::ui::FileChoice choice;
    choice.open = true;
    // The order is the one the chooser offers; the first entry joins two patterns with a semicolon
    // to show both kinds at once.
    choice.filters = {{LoadShellString(kTextXmlAndLogFiles), QStringLiteral("*.xml;*.log")},
                      {LoadShellString(kTextXmlFiles), QStringLiteral("*.xml")},
                      {LoadShellString(kTextLogFiles), QStringLiteral("*.log")},
                      {LoadShellString(kTextAllFiles), QStringLiteral("*.*")}};
    choice.fileName = m_path;
    // A cancelled chooser or an empty name keeps the earlier path, so browsing can never blank it.
    if (!k52::ui::ChooseFile(choice) || choice.fileName.isEmpty())
        return;
    m_path = choice.fileName;
    Item<QLineEdit>(kPath)->setText(m_path);
}

void CIhmInstruPlay::OnOK()
{
    // With no file chosen, OK is ignored and the dialog stays open.
    if (m_path.isEmpty())
        return;
    m_executor.SetScenarioFile(m_path);
    EndDialog(k52::ui::kIdOk);
}

/*
 * Lets a person choose the trace folder and the recorded exchanges, working on a copy of the
 * session's settings. The constructor builds the controls, most of them without text; OnInitDialog
 * then loads the texts and reads folder and options from the session. Browsing changes the copy
 * alone, and OnOK writes folder and options back together, so Cancel leaves the session as it was.
 */
#include "ihminstru/IhmInstruParam.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/BaseRessources.h"
#include "instru/InstruSession.h"
#include "platform/ui/ModalRun.h"

namespace {
constexpr std::uint32_t kTextTitle = 41798;
constexpr std::uint32_t kTextFolderGroup = 41799;
constexpr std::uint32_t kTextOptionsGroup = 41800;
constexpr std::uint32_t kTextBrowse = 41806;
constexpr std::uint32_t kTextChooserTitle = 41775;
constexpr std::uint32_t kTextCancel = 36016;
}  // namespace

// The constructor, OnInitDialog and OnOK all walk this table, so a new option needs one row here.
// A session bit without a row would be cleared by the next OK, which rebuilds the options from
// these boxes.
const CIhmInstruParam::OptionBox CIhmInstruParam::kOptionBoxes[8] = {
    {8769, kInstruRawResultFile, 41805}, {8588, kInstruUserCommand, 41807}, {8584, kInstruCompiler, 41801},
    {8587, kInstruMonitoring, 41802},    {8585, kInstruDecompiler, 41803},  {8586, kInstruLoaderOrder, 41804},
    {8589, kInstruLoaderCall, 10021},    {2196, kInstruKeepAlive, 0},
};

CIhmInstruParam::CIhmInstruParam(CInstruSession& session, QWidget* parent)
    : CBaseDialog(kTemplate, parent), m_session(session)
{
    auto* layout = new QVBoxLayout(this);
    auto* folderGroup = new QGroupBox(this);
    SetControl(kFolderGroup, folderGroup);
    auto* folderLayout = new QHBoxLayout(folderGroup);
    auto* folder = new QLineEdit(folderGroup);
    // The path cannot be typed: OnBrowse changes it, and keeps this text equal to m_folder, the
    // value that OK writes.
    folder->setReadOnly(true);
    folder->setEnabled(false);
    SetControl(kFolder, folder);
    folderLayout->addWidget(folder, 1);
    auto* browse = new QPushButton(folderGroup);
    SetControl(kBrowse, browse);
    folderLayout->addWidget(browse);
    layout->addWidget(folderGroup);

    auto* optionsGroup = new QGroupBox(this);
    SetControl(kOptionsGroup, optionsGroup);
    auto* optionsLayout = new QVBoxLayout(optionsGroup);
    for (const OptionBox& option : kOptionBoxes) {
        // A row whose text is 0 gets its lasting caption here; the others stay blank until
        // OnInitDialog loads theirs.
        auto* box = new QCheckBox(option.text ? QString() : QStringLiteral("//Inclure Keep Alive"), optionsGroup);
        SetControl(option.id, box);
        optionsLayout->addWidget(box);
    }
    layout->addWidget(optionsGroup);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    SetControl(k52::ui::kIdOk, ok);
    SetControl(k52::ui::kIdCancel, cancel);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

bool CIhmInstruParam::OnInitDialog()
{
    const bool result = CBaseDialog::OnInitDialog();
    setWindowTitle(LoadShellString(kTextTitle));
    Item<QGroupBox>(kFolderGroup)->setTitle(LoadShellString(kTextFolderGroup));
    Item<QGroupBox>(kOptionsGroup)->setTitle(LoadShellString(kTextOptionsGroup));
    Item<QPushButton>(kBrowse)->setText(LoadShellString(kTextBrowse));
    Item<QPushButton>(k52::ui::kIdCancel)->setText(LoadShellString(kTextCancel));
    m_folder = m_session.GetFolder(QString());
    Item<QLineEdit>(kFolder)->setText(m_folder);
    const std::uint16_t options = m_session.GetOptions();
    for (const OptionBox& option : kOptionBoxes) {
        auto* box = Item<QCheckBox>(option.id);
        if (option.text)
            box->setText(LoadShellString(option.text));
        box->setChecked((options & option.bit) != 0);
    }
    return result;
}

bool CIhmInstruParam::OnCommand(int id)
{
    if (id == kBrowse) {
        OnBrowse();
        return true;
    }
    return CBaseDialog::OnCommand(id);
}

void CIhmInstruParam::OnBrowse()
{
    // The chooser receives the current folder; if it is cancelled, both m_folder and the shown
    // path stay unchanged.
    k52::ui::FolderChoice choice{LoadShellString(kTextChooserTitle), m_folder};
    if (!k52::ui::ChooseFolder(choice))
        return;
    m_folder = choice.folder;
    Item<QLineEdit>(kFolder)->setText(m_folder);
}

void CIhmInstruParam::OnOK()
{
    // Without a folder, OK does nothing and the dialog stays open.
    if (m_folder.isEmpty())
        return;
    // Starts from zero, so that an unticked box clears its bit rather than keeping the session's
    // old one.
    std::uint16_t options = 0;
    for (const OptionBox& option : kOptionBoxes)
        if (Item<QCheckBox>(option.id)->isChecked())
            options |= option.bit;
    m_session.SetFolder(m_folder);
    m_session.SetOptions(options);
    EndDialog(k52::ui::kIdOk);
}

/*
 * Reads datalogs from a controller and writes them to files in a chosen folder. SetSettings has to
 * come before the dialog runs, since OnInitDialog uses the settings to decide which channel groups
 * are in use and get a file name. OnOK gathers settings and fields into a request and hands it to
 * ReadDatalogs, along with a DatalogReadUi that shows progress during waits and the wait cursor
 * while busy. The outcome decides whether the dialog closes or stays open.
 */
#include "dialogs/IhmDlgReadDatalog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/BaseRessources.h"
#include "app/WindowPlacement.h"
#include "dialogs/IhmDlgAttenteProgress.h"
#include "doc/DocHosts.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalRun.h"
#include "shell/PathUtil.h"

namespace {
constexpr std::uint32_t kTextTitle = 40032;
constexpr std::uint32_t kTextRanges = 41391;
constexpr std::uint32_t kTextFiles = 40031;
constexpr std::uint32_t kTextReading = 41232;
constexpr std::uint32_t kTextCancel = 36016;
// Indexed by group, like kRangeIds and the masks in OnInitDialog, so kDatalogGroups must not
// exceed three unless these arrays grow with it.
constexpr int kFileNameIds[3] = {CIhmDlgReadDatalog::kFileName1, CIhmDlgReadDatalog::kFileName2,
                                 CIhmDlgReadDatalog::kFileName3};
constexpr int kRangeIds[3] = {CIhmDlgReadDatalog::kRange1, CIhmDlgReadDatalog::kRange2,
                              CIhmDlgReadDatalog::kRange3};

// The transfer dialog while the area and the label zone are read, the
// wait cursor while the files are written. The program's wait gives the
// dialog its Cancel, which ends the controller's exchanges.
class DatalogReadUi : public IDatalogReadUi {
public:
    explicit DatalogReadUi(QWidget* parent) : m_parent(parent) {}
    // Restores the cursor when a read ends while still busy, so that the override does not outlive
    // this object.
    ~DatalogReadUi() override { SetBusy(false); }
    bool WaitUntil(k52::platform::Event& done) override
    {
        // A zero wait only polls: when the event is already set, no dialog flashes up.
        if (done.Wait(std::chrono::milliseconds(0)))
            return true;
        // The wait service comes first when there is one, and only its answer can be false.
        if (IDocWaits* waits = GetDocServices().waits)
            return waits->WaitWithProgress(done, LoadShellString(kTextReading));
        CIhmDlgAttenteProgress dialog(m_parent, LoadShellString(kTextReading));
        // The dialog holds a pointer to the caller's event, which stays valid because DoModal
        // returns before this function does.
        dialog.m_hDone = &done;
        dialog.DoModal();
        return true;
    }
    void SetBusy(bool busy) override
    {
        // Qt stacks override cursors, so each set needs one restore. Ignoring a repeated state
        // keeps them paired.
        if (busy == m_busy)
            return;
        m_busy = busy;
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    }

private:
    QWidget* m_parent;
    bool m_busy = false;
};
}  // namespace

CIhmDlgReadDatalog::CIhmDlgReadDatalog(QWidget* parent) : CIhmDlgHelp(kTemplate, parent)
{
    SetHelpId(kHelpTopic);
}

void CIhmDlgReadDatalog::SetSettings(const DatalogSettings& settings, std::uint8_t decimalSeparator)
{
    m_settings = settings;
    m_decimalSeparator = decimalSeparator;
}

bool CIhmDlgReadDatalog::OnInitDialog()
{
    auto* grid = new QGridLayout(this);
    auto* rangesText = new QLabel(LoadShellString(kTextRanges), this);
    auto* filesText = new QLabel(LoadShellString(kTextFiles), this);
    SetControl(kRangesText, rangesText);
    SetControl(kFilesText, filesText);
    grid->addWidget(rangesText, 0, 0);
    grid->addWidget(filesText, 0, 1);
    // Settled before the loop, which builds the three file names from this one base name.
    m_baseName = DatalogBaseName(m_baseName);
    const std::uint8_t masks[3] = {m_settings.Channels1to8, m_settings.Channels9to16, m_settings.Channels17to24};
    for (int group = 0; group < kDatalogGroups; ++group) {
        const int code = kDatalogFirstGroupCode + group;
        auto* range = new QLabel(DatalogRangeText(code), this);
        auto* name = new QLineEdit(this);
        name->setReadOnly(true);
        name->setEnabled(false);
        SetControl(kRangeIds[group], range);
        SetControl(kFileNameIds[group], name);
        grid->addWidget(range, group + 1, 0);
        grid->addWidget(name, group + 1, 1, 1, 2);
        // With masks 1, 0 and 128, groups 0 and 2 are enabled and get file names; group 1 is
        // greyed and its entry in m_fileNames is not set here.
        const bool enabled = masks[group] != 0;
        m_groupEnabled[static_cast<std::size_t>(group)] = enabled;
        range->setEnabled(enabled);
        if (enabled)
            m_fileNames[static_cast<std::size_t>(group)] = DatalogFileName(m_baseName, code);
        // The name shows whole: its end alone ("_DD_HH_MM_SS.csv") names no file.
        name->setMinimumWidth(FieldWidthFor(*name, DatalogFileName(m_baseName, code)));
    }
    auto* directory = new QLineEdit(this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    SetControl(kDirectory, directory);
    SetControl(kBrowse, browse);
    // Row 4 follows the captions in row 0 and the groups in rows 1 to 3; a further group would
    // collide with it.
    grid->addWidget(directory, 4, 0, 1, 2);
    grid->addWidget(browse, 4, 2);
    auto* buttons = new QDialogButtonBox(this);
    SetControl(k52::ui::kIdOk, buttons->addButton(QDialogButtonBox::Ok));
    SetControl(k52::ui::kIdCancel, buttons->addButton(LoadShellString(kTextCancel), QDialogButtonBox::RejectRole));
    SetControl(k52::ui::kIdHelp, buttons->addButton(QDialogButtonBox::Help));
    grid->addWidget(buttons, 5, 0, 1, 3);
    setWindowTitle(LoadShellString(kTextTitle));
    return CIhmDlgHelp::OnInitDialog();
}

void CIhmDlgReadDatalog::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    for (int group = 0; group < kDatalogGroups; ++group)
        k52::ui::DDX_Text(exchange, kFileNameIds[group], m_fileNames[static_cast<std::size_t>(group)]);
    k52::ui::DDX_Text(exchange, kDirectory, m_directory);
}

bool CIhmDlgReadDatalog::OnCommand(int id)
{
    if (id == kBrowse) {
        Browse();
        return true;
    }
    return CIhmDlgHelp::OnCommand(id);
}

void CIhmDlgReadDatalog::Browse()
{
    // Takes in what was typed first, so the chooser starts from that folder. On cancel the field
    // is left alone.
    UpdateData(true);
    k52::ui::FileChoice choice;
    choice.folder = true;
    choice.title = LoadShellString(kTextTitle);
    choice.initialFolder = m_directory;
    choice.fileName = m_directory;
    if (!k52::ui::ChooseFile(choice))
        return;
    m_directory = choice.fileName;
    UpdateData(false);
}

void CIhmDlgReadDatalog::OnOK()
{
    // Without a controller OK does nothing and the dialog stays open.
    if (!UpdateData(true) || !m_controller)
        return;
    // Files go where the field says, never into whatever folder the
    // workshop was started from: an empty or relative folder is taken from
    // the user's folder, and the field shows where they went.
    m_directory = FolderFromBase(m_userFolder, m_directory);
    UpdateData(false);
    DatalogReadRequest request;
    request.settings = m_settings;
    request.decimalSeparator = m_decimalSeparator;
    request.directory = m_directory;
    request.fileNames = m_fileNames;
    // Lives until the end of OnOK, whose exit runs the destructor and so gives the cursor back.
    DatalogReadUi ui(this);
    // Kept in a member, so the outcome outlasts this call. When close is not set, the dialog
    // remains open with its fields as they are.
    m_outcome = ReadDatalogs(*m_controller, ui, request, m_now());
    if (m_outcome.close)
        EndDialog(k52::ui::kIdOk);
}

/*
 * Modal dialog that lists libraries with two versions side by side, the workshop's and the
 * controller's, and asks whether to go on. OnInitDialog builds one row for each entry of
 * m_libraries and looks the library up through the document bridges; the controller's version
 * comes from the entry itself. Yes leads to OnOK, which asks a second question before it closes
 * the dialog with kIdOk.
 */
#include "dialogs/IhmDlgDiffVersion.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "doc/DocHosts.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"

namespace {
constexpr std::uint32_t kTextName = 36097;
constexpr std::uint32_t kTextWorkshopVersion = 36226;
constexpr std::uint32_t kTextControllerVersion = 36227;
constexpr std::uint32_t kTextYes = 38061;
constexpr std::uint32_t kTextNo = 38049;
constexpr std::uint32_t kTextTitle = 36225;
constexpr std::uint32_t kTextHeading = 36228;
constexpr std::uint32_t kTextQuestion = 36229;
constexpr std::uint32_t kTextEraseFirst = 37209;

// The int parameters make the 8-bit version and index print as numbers, not characters. The minor
// part is not padded: 3 and 10 give "3.10", 3 and 1 give "3.1".
QString VersionText(int major, int minor)
{
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}
}  // namespace

CIhmDlgDiffVersion::CIhmDlgDiffVersion(QWidget* parent) : CBaseDialog(kTemplate, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(this);
    heading->setWordWrap(true);
    auto* list = new QTreeWidget(this);
    list->setRootIsDecorated(false);
    auto* question = new QLabel(this);
    question->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    auto* yes = new QPushButton(this);
    yes->setDefault(true);
    auto* no = new QPushButton(this);
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    layout->addWidget(heading);
    layout->addWidget(list);
    layout->addWidget(question);
    layout->addLayout(buttons);
    SetControl(kHeading, heading);
    SetControl(kList, list);
    SetControl(kQuestion, question);
    // Yes and No carry the standard OK and Cancel ids, so Yes arrives in OnOK below and No is left
    // to the base class.
    SetControl(k52::ui::kIdOk, yes);
    SetControl(k52::ui::kIdCancel, no);
}

bool CIhmDlgDiffVersion::OnInitDialog()
{
    auto* list = Item<QTreeWidget>(kList);
    list->setHeaderLabels({LoadShellString(kTextName), LoadShellString(kTextWorkshopVersion),
                           LoadShellString(kTextControllerVersion)});
    list->headerItem()->setTextAlignment(0, Qt::AlignCenter);
    list->setColumnWidth(0, 104);
    list->setColumnWidth(1, 140);
    list->setColumnWidth(2, 140);
    // Until the plug-in manager is there, no library is known and the rows
    // stay empty.
    IDocBridges* bridges = GetDocServices().bridges;
    for (const DocSlotEntry& entry : m_libraries) {
        // The row is made before the lookup, so a library that is not found still takes a blank
        // row and the new rows match m_libraries one for one. The list owns the row as its parent.
        auto* row = new QTreeWidgetItem(list);
        row->setTextAlignment(0, Qt::AlignCenter);
        IDocPluginLibrary* library = bridges ? bridges->FindByType(SlotEntryType(entry)) : nullptr;
        if (!library)
            continue;
        // The library's own version and index, which the write compares
        // with the controller's.
        std::uint8_t version = 0, index = 0;
        library->GetVersion(version, index);
        row->setText(0, library->GetModeleName());
        row->setText(1, VersionText(version, index));
        // Elements 4 and 5 of the slot entry are the controller's version and index, shown beside
        // the library's own.
        row->setText(2, VersionText(entry[4], entry[5]));
    }
    k52::ui::SetControlText(*this, k52::ui::kIdOk, LoadShellString(kTextYes));
    k52::ui::SetControlText(*this, k52::ui::kIdCancel, LoadShellString(kTextNo));
    setWindowTitle(LoadShellString(kTextTitle));
    k52::ui::SetControlText(*this, kHeading, LoadShellString(kTextHeading));
    k52::ui::SetControlText(*this, kQuestion, LoadShellString(kTextQuestion));
    return CBaseDialog::OnInitDialog();
}

// An answer other than Yes skips EndDialog, so the version list stays open and the user can still
// choose No there.
void CIhmDlgDiffVersion::OnOK()
{
    // Erasing a library needs the program erased first: the user confirms.
    if (k52::platform::AppMessageBox(LoadShellString(kTextEraseFirst),
                                     k52::platform::kMbYesNo | k52::platform::kMbIconQuestion)
        == k52::ui::kIdYes)
        EndDialog(k52::ui::kIdOk);
}

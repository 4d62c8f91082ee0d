/*
 * Lets the user pick a controller or, in extension mode, an extension from a list of devices. The
 * caller sets the public fields first; OnInitDialog then fills the rows from a catalogue group or
 * from the candidates and preselects one. In controller mode, currentDevice and mode follow the
 * selection as it moves, while the device's own operating mode is changed only in OnOK. In
 * extension mode the result goes to chosenExtension on OK.
 */
#include "dialogs/IhmDlgListContExt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlList.h"
#include "dev/DevBase.h"
#include "dev/DevCatalogue.h"
#include "dev/DevExtension.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"
#include "dialogs/DeviceRows.h"
#include "dialogs/DialogHelpers.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr std::uint32_t kTextCancel = 36016;
constexpr std::uint32_t kTextControllerCaption = 36135;
constexpr std::uint32_t kTextExtensionCaption = 36136;
constexpr std::uint32_t kTextModify = 36238;
constexpr std::uint32_t kTextOk = 36060;
// Titles and widths pair up by position, so a new column needs an entry in both arrays.
constexpr std::uint32_t kColumnTitles[] = {38084, 38195, 38193, 38194};
constexpr int kColumnWidths[] = {180, 65, 170, 170};
constexpr int kListScale = 2;

}  // namespace

CIhmDlgListContExt::CIhmDlgListContExt(bool mandatory, QWidget* parent)
    : CIhmDlgHelp(kTemplate, parent), m_mandatory(mandatory)
{
    auto* layout = new QVBoxLayout(this);
    m_list = new CIhmCtrlList(this);
    m_list->setRootIsDecorated(false);
    m_list->setMinimumSize(600, 240);
    layout->addWidget(m_list, 1);
    auto* modeLine = new QHBoxLayout;
    auto* modeLabel = new QLabel(this);
    auto* modeButton = new QPushButton(this);
    modeLine->addWidget(modeLabel, 1);
    modeLine->addWidget(modeButton);
    layout->addLayout(modeLine);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(this);
    auto* cancel = new QPushButton(this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    SetControl(kDeviceList, m_list);
    SetControl(kModeLabel, modeLabel);
    SetControl(kModeButton, modeButton);
    SetControl(k52::ui::kIdOk, ok);
    SetControl(k52::ui::kIdCancel, cancel);
    // Connected before the rows exist, which is why the code that preselects a row blocks the
    // list's signals.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnDoubleClick(); });
}

bool CIhmDlgListContExt::OnInitDialog()
{
    CIhmDlgHelp::OnInitDialog();
    // Full-row selection and grid lines are the list's own look.
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // FillRows relies on this test: past it, a group of 0 in controller mode means that candidates
    // is not null.
    if (!candidates && group == 0) {
        // Nothing to offer: the dialog ends as soon as it runs.
        QMetaObject::invokeMethod(this, [this] { EndDialog(k52::ui::kIdCancel); }, Qt::QueuedConnection);
        return true;
    }
    k52::ui::SetControlText(*this, k52::ui::kIdCancel, u'&' + LoadShellString(kTextCancel));
    k52::ui::SetControlText(*this, k52::ui::kIdOk, LoadShellString(kTextOk));
    setWindowTitle(!caption.isEmpty() ? caption
                                       : LoadShellString(IsExtensionMode() ? kTextExtensionCaption
                                                                           : kTextControllerCaption));
    QStringList titles;
    for (std::uint32_t number : kColumnTitles)
        titles << LoadShellString(number);
    m_list->setColumnCount(static_cast<int>(titles.size()));
    m_list->setHeaderLabels(titles);
    if (!IsExtensionMode())
        k52::ui::SetControlText(*this, kModeButton, LoadShellString(kTextModify));

    FillRows();
    // Extension mode has already selected its first row in FillRows. Here the row is found by
    // comparing its first column with the current device's name.
    if (!IsExtensionMode() && currentDevice && m_list->topLevelItemCount() > 0) {
        QTreeWidgetItem* match = nullptr;
        for (int row = 0; row < m_list->topLevelItemCount() && !match; ++row)
            if (m_list->topLevelItem(row)->text(0) == currentDevice->GetName())
                match = m_list->topLevelItem(row);
        // Without the blocker, selecting a row would run OnSelectionChanged, which sets
        // currentDevice and mode by its own rules in the middle of this setup.
        const QSignalBlocker quiet(m_list);
        if (match) {
            match->setSelected(true);
            m_list->setCurrentItem(match);
            // If the second column of the row is empty, the mode given by the caller stays.
            if (!match->text(1).isEmpty())
                mode = currentDevice->GetSelectedMode();
        } else {
            QTreeWidgetItem* first = m_list->topLevelItem(0);
            first->setSelected(true);
            m_list->setCurrentItem(first);
            // If the first row holds no controller, currentDevice keeps its earlier value, so it
            // is not null on the next line either way.
            if (auto* controller = dynamic_cast<CDevVexa*>(DeviceOfRow(first)))
                currentDevice = controller;
            mode = currentDevice->GetSelectedMode();
        }
    }
    // Done by hand because the blocked signals did not do it. It must come before UpdateModeLine,
    // which then disables the mode button again for a device with a single mode.
    EnableForSelection();
    if (showMode) {
        UpdateModeLine();
    } else {
        GetDlgItem(kModeLabel)->hide();
        GetDlgItem(kModeButton)->hide();
    }
    if (m_mandatory)
        GetDlgItem(k52::ui::kIdCancel)->hide();
    m_list->InitOwnerDraw(kListScale, 0);
    // After the owner-drawn header and font: they set the widths' needs.
    SetColumnWidthsFittingTexts(*m_list, kColumnWidths);
    return true;
}

// Picks one of three sources: the matching candidates in extension mode, the members of the
// catalogue group if one is set, or else the controllers among the candidates.
void CIhmDlgListContExt::FillRows()
{
    if (IsExtensionMode()) {
        const auto index = static_cast<std::uint32_t>(ExtensionPositionToIndex(extensionPosition));
        for (CBaseObjet* object : candidates ? candidates->Elements() : std::list<CBaseObjet*>{}) {
            auto* extension = dynamic_cast<CDevExtension*>(object);
            if (!extension || extension->GetKind() != kDevKindExtension || extension->GetCatalogueNumber() != index)
                continue;
            // Without a current device, the extensions are not filtered by compatibility.
            if (currentDevice && !currentDevice->IsExtensionCompatible(extension))
                continue;
            AddRow(*extension);
        }
        if (m_list->topLevelItemCount() > 0) {
            const QSignalBlocker quiet(m_list);
            m_list->topLevelItem(0)->setSelected(true);
            m_list->setCurrentItem(m_list->topLevelItem(0));
        }
        return;
    }
    if (group != 0) {
        CDevCatalogue* catalogue = GetDevCatalogue();
        const CDevGroupe* category = catalogue ? catalogue->FindGroupe(group) : nullptr;
        // An unknown group or an absent catalogue leaves the list empty, which EnableForSelection
        // allows for.
        if (!category)
            return;
        for (const QString& reference : category->members)
            if (CDevBase* device = catalogue->FindDevice(reference, kDevKindVexa))
                AddRow(*device);
        return;
    }
    for (CBaseObjet* object : candidates->Elements())
        if (auto* device = dynamic_cast<CDevVexa*>(object); device && device->GetKind() == kDevKindVexa)
            AddRow(*device);
}

void CIhmDlgListContExt::AddRow(CDevBase& device)
{
    AddDeviceRow(*m_list, device);
}

CDevBase* CIhmDlgListContExt::SelectedDevice() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? nullptr : DeviceOfRow(selected.front());
}

void CIhmDlgListContExt::EnableForSelection()
{
    // An empty list keeps OK enabled. A mandatory dialog ignores Cancel, so OK must remain as its
    // way out.
    const bool enabled = SelectedDevice() || m_list->topLevelItemCount() == 0;
    for (int id : {k52::ui::kIdOk, kModeLabel, kModeButton})
        GetDlgItem(id)->setEnabled(enabled);
}

void CIhmDlgListContExt::OnSelectionChanged()
{
    EnableForSelection();
    auto* controller = dynamic_cast<CDevVexa*>(SelectedDevice());
    // In extension mode nothing is recorded until OnOK, and a lost selection leaves the last
    // controller in place.
    if (!controller || IsExtensionMode())
        return;
    currentDevice = controller;
    // Keeps the chosen mode if the new controller has it too. With mode 3 chosen, a controller
    // without a mode 3 falls back to its own selected mode.
    if (!controller->FindOperatingMode(mode, false))
        mode = controller->GetSelectedMode();
    UpdateModeLine();
}

void CIhmDlgListContExt::OnDoubleClick()
{
    OnSelectionChanged();
    if (!SelectedDevice() && m_list->topLevelItemCount() > 0)
        return;
    // A double click takes the device as it is: no operating mode applied.
    mode = 0;
    OnOK();
}

void CIhmDlgListContExt::UpdateModeLine()
{
    if (!showMode)
        return;
    // A mode of 0, or one the device does not have, gives an empty label.
    const CDevModeFonc* found = currentDevice && mode != 0 ? currentDevice->FindOperatingMode(mode, false) : nullptr;
    k52::ui::SetControlText(*this, kModeLabel, found ? found->texts.name : QString());
    GetDlgItem(kModeButton)->setEnabled(currentDevice && currentDevice->OperatingModes().size() > 1);
}

bool CIhmDlgListContExt::OnCommand(int id)
{
    // The operating-mode button has no effect of its own.
    if (id == kModeButton)
        return true;
    return CIhmDlgHelp::OnCommand(id);
}

void CIhmDlgListContExt::OnOK()
{
    CDevBase* device = SelectedDevice();
    if (IsExtensionMode()) {
        // Null when the list is empty, so the caller can get OK with no extension chosen.
        chosenExtension = device;
    } else if (auto* controller = dynamic_cast<CDevVexa*>(device)) {
        // With no row selected this branch is skipped and currentDevice stays as it was.
        currentDevice = controller;
        if (mode != 0)
            controller->SelectOperatingMode(mode);
    }
    EndDialog(k52::ui::kIdOk);
}

void CIhmDlgListContExt::OnCancel()
{
    // Hiding the button does not stop other calls to OnCancel, so a mandatory dialog refuses them
    // here.
    if (m_mandatory)
        return;
    CIhmDlgHelp::OnCancel();
}

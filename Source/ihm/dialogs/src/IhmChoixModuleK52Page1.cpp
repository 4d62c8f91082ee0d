/*
 * Lists the catalogue's controllers that pass the type boxes and keeps track of the selected one.
 * The constructor builds and registers the controls, then connects them; clicks on the type boxes
 * rebuild the list through FillList. The first filling happens at whichever comes first: the
 * sheet's call, the page's activation or its first show. The selection ends up in m_selected, a
 * pointer to a catalogue device that the page does not own, and each change of it updates the
 * sheet's buttons.
 */
#include "dialogs/IhmChoixModuleK52Page1.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlList.h"
#include "dev/DevCatalogue.h"
#include "dev/DevVexa.h"
#include "dialogs/ChoixModulePicture.h"
#include "dialogs/DeviceRows.h"
#include "dialogs/DialogHelpers.h"
#include "platform/ui/PropertySheet.h"
#include "shell/ProgramFolders.h"

namespace {

constexpr std::uint32_t kTextCaption = 36288;
constexpr std::uint32_t kTextTypeGroup = 36135;
constexpr std::uint32_t kTextFeatureGroup = 41927;
constexpr std::uint32_t kTextOthers = 34271;
constexpr int kColumnCount = 4;
// The titles follow the column order of AddDeviceRow: name, reference, then the two descriptions.
// FillList relies on the reference being in column 1.
constexpr std::uint32_t kColumnTitles[kColumnCount] = {38195, 38084, 38193, 38194};
// Minimum widths in pixels; a longer text widens its column.
constexpr int kColumnWidths[kColumnCount] = {180, 65, 170, 170};

struct Heading {
    int id;
    std::uint32_t text;
};
constexpr Heading kHeadings[] = {{2177, 41928}, {2178, 41934}, {2179, 41937}, {2182, 38195}};
constexpr std::uint32_t kSupplyTexts[] = {41929, 41930, 41931, 41932, 41933};
constexpr std::uint32_t kIoTexts[] = {41935, 41936};

// The type boxes name our controller lines (seventh character of the
// reference) and their finishes, in the workshop's language; only the first
// two lines are offered.
constexpr std::uint32_t kTypeTexts[] = {61060, 61061, 61062};
constexpr std::uint32_t kFinishTexts[] = {61063, 61064, 61065, 61066};

constexpr char kPresentationPicture[] = "image_presentation_controleur.bmp";

}  // namespace

// Page 2 uses this for its own list too, so both pages show the same columns.
void SetChoixModuleColumns(CIhmCtrlList& list)
{
    QStringList titles;
    for (std::uint32_t number : kColumnTitles)
        titles << LoadShellString(number);
    list.setColumnCount(kColumnCount);
    list.setHeaderLabels(titles);
    FitChoixModuleColumns(list);
}

void FitChoixModuleColumns(CIhmCtrlList& list)
{
    SetColumnWidthsFittingTexts(list, kColumnWidths);
}

CIhmChoixModuleK52Page1::CIhmChoixModuleK52Page1(CDevCatalogue* catalogue, QWidget* parent)
    : CIhmCtrlColorPropertyPage(kTemplate, kTextCaption, parent),
      m_catalogue(catalogue),
      m_list(new CIhmCtrlList(this)),
      m_picture(new CIhmChoixModulePicture(this))
{
    auto* layout = new QHBoxLayout(this);
    m_picture->setFixedSize(160, 300);
    layout->addWidget(m_picture);
    auto* right = new QVBoxLayout;
    layout->addLayout(right, 1);

    auto* typeGroup = new QGroupBox(LoadShellString(kTextTypeGroup), this);
    SetControl(8303, typeGroup);
    auto* typeLayout = new QVBoxLayout(typeGroup);
    typeLayout->addWidget(m_list);
    m_list->setRootIsDecorated(false);
    m_list->setMinimumSize(585, 160);
    SetControl(kList, m_list);
    SetControl(kPicture, m_picture);
    right->addWidget(typeGroup, 1);

    auto* featureGroup = new QGroupBox(LoadShellString(kTextFeatureGroup), this);
    SetControl(8302, featureGroup);
    auto* grid = new QGridLayout(featureGroup);
    right->addWidget(featureGroup);
    // The headings take row 0 of the grid, which is why the boxes below start at row i + 1.
    for (int column = 0; column < 4; ++column) {
        auto* heading = new QLabel(LoadShellString(kHeadings[column].text), featureGroup);
        SetControl(kHeadings[column].id, heading);
        grid->addWidget(heading, 0, column);
    }
    const auto place = [&](QCheckBox* box, int row, int column) { grid->addWidget(box, row, column); };
    for (int i = 0; i < 5; ++i)
        place(AddBox(kSupplyBoxes[i], LoadShellString(kSupplyTexts[i])), i + 1, 0);
    for (int i = 0; i < 2; ++i)
        place(AddBox(kIoBoxes[i], LoadShellString(kIoTexts[i])), i + 1, 1);
    place(AddBox(kDisplayWith, LoadShellString(41938)), 1, 2);
    place(AddBox(kDisplayWithout, LoadShellString(41939)), 2, 2);
    place(AddBox(kTypeFirst, LoadShellString(kTypeTexts[0])), 1, 3);
    place(AddBox(kTypeSecond, LoadShellString(kTypeTexts[1])), 2, 3);
    place(AddBox(kTypeThird, LoadShellString(kTypeTexts[2])), 3, 3);
    for (int i = 0; i < 4; ++i)
        place(AddBox(kFinishBoxes[i], LoadShellString(kFinishTexts[i])), i + 1, 4);
    place(AddBox(kTypeOthers, LoadShellString(kTextOthers)), 4, 3);

    // Only the 24 V, 26 I/O range with display exists: the other supply,
    // I/O and display boxes are kept but neither shown nor usable.
    for (int id : {2167, 8585, 2168, 2169, 2172, kDisplayWithout, 2180, 2174, 2175, 2176}) {
        // GetDlgItem finds the boxes by the ids given to them in AddBox, so this loop has to come
        // after they are all created.
        GetDlgItem(id)->hide();
        GetDlgItem(id)->setEnabled(false);
    }
    // ReadTypeBoxes does not read this box, so its state has no effect on the list.
    GetDlgItem(kTypeThird)->hide();

    // The boxes are connected through clicked, which setChecked does not emit. The handlers can
    // therefore set boxes themselves without being called again.
    for (int id : kSupplyBoxes)
        connect(static_cast<QCheckBox*>(GetDlgItem(id)), &QCheckBox::clicked, this, [this] { OnSupplyOrIoClicked(); });
    for (int id : kIoBoxes)
        connect(static_cast<QCheckBox*>(GetDlgItem(id)), &QCheckBox::clicked, this, [this] { OnSupplyOrIoClicked(); });
    for (int id : {kDisplayWith, kDisplayWithout, kTypeFirst, kTypeSecond, kTypeThird, 2180, 2174, 2175, 2176,
                   kTypeOthers})
        connect(static_cast<QCheckBox*>(GetDlgItem(id)), &QCheckBox::clicked, this, [this] { FillList(); });

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    // A double click selects the row and moves on as if Next had been pressed. m_selected is
    // brought up to date first, because the sheet reads it while handling the command.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
        m_list->setCurrentItem(row);
        OnSelectionChanged();
        if (GetSheet())
            GetSheet()->OnCommand(k52::ui::kIdNext);
    });
    // QHeaderView reports sectionClicked for clickable sections only, and OnHeaderClicked depends
    // on that signal for sorting.
    m_list->header()->setSectionsClickable(true);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) { OnHeaderClicked(column); });
    // Comes last since it looks up controls registered above.
    Initialise();
}

QCheckBox* CIhmChoixModuleK52Page1::AddBox(int id, const QString& text)
{
    // Adding the box to the grid later moves it from this page to the feature group.
    auto* box = new QCheckBox(text, this);
    SetControl(id, box);
    return box;
}

void CIhmChoixModuleK52Page1::Initialise()
{
    m_picture->SetPictureFile(GetCatalogueFolder() + QLatin1String(kPresentationPicture));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    SetChoixModuleColumns(*m_list);
    // The box for other types starts unchecked, so devices outside the first two types stay out of
    // the list until the user asks for them.
    for (int id : {kSupply24Vdc, kIo26, kDisplayWith, kTypeFirst, kTypeSecond})
        static_cast<QCheckBox*>(GetDlgItem(id))->setChecked(true);
}

void CIhmChoixModuleK52Page1::showEvent(QShowEvent* event)
{
    CIhmCtrlColorPropertyPage::showEvent(event);
    // Fills the list on the first show unless that was done before; later shows keep the rows and
    // the selection.
    if (!m_initialised) {
        m_initialised = true;
        FillList();
    }
}

ModuleTypeBoxes CIhmChoixModuleK52Page1::ReadTypeBoxes() const
{
    const auto checked = [this](int id) { return static_cast<QCheckBox*>(GetDlgItem(id))->isChecked(); };
    // The order must match the fields of ModuleTypeBoxes: first, second, others.
    return {checked(kTypeFirst), checked(kTypeSecond), checked(kTypeOthers)};
}

// Rebuilds the rows from the catalogue, then finds the former selection again by its reference. If
// the boxes now filter it out, the first row takes its place; with no rows at all, m_selected
// becomes null.
void CIhmChoixModuleK52Page1::FillList()
{
    m_initialised = true;
    // Clearing the list would otherwise signal a selection change, and OnSelectionChanged would
    // reset m_selected before it is searched for below.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    const ModuleTypeBoxes boxes = ReadTypeBoxes();
    // Every controller has a display: the box is never left unchecked.
    static_cast<QCheckBox*>(GetDlgItem(kDisplayWith))->setChecked(true);
    if (m_catalogue) {
        for (CBaseObjet* object : m_catalogue->Categories().Elements()) {
            const auto* category = dynamic_cast<const CDevGroupe*>(object);
            if (!category)
                continue;
            // Categories hold references, not devices, so each is looked up. One that is not
            // found, or is no controller, gives null and is skipped; a reference listed in two
            // categories gets two rows.
            for (const QString& reference : category->members) {
                auto* controller = dynamic_cast<CDevVexa*>(m_catalogue->FindDevice(reference, kDevKindVexa));
                if (controller && PassesModuleTypeFilter(controller->GetReference(), boxes))
                    AddDeviceRow(*m_list, *controller);
            }
        }
    }
    QTreeWidgetItem* chosen = nullptr;
    // The loop ends at the first match and does not start at all without a former selection.
    for (int row = 0; m_selected && row < m_list->topLevelItemCount() && !chosen; ++row)
        if (m_list->topLevelItem(row)->text(1) == m_selected->GetReference())
            chosen = m_list->topLevelItem(row);
    if (!chosen && m_list->topLevelItemCount() > 0)
        chosen = m_list->topLevelItem(0);
    FitChoixModuleColumns(*m_list);
    if (chosen) {
        m_list->setCurrentItem(chosen);
        chosen->setSelected(true);
        m_list->scrollToItem(chosen);
    }
    // Set by hand because the list's signals are still blocked here.
    m_selected = chosen ? dynamic_cast<CDevVexa*>(DeviceOfRow(chosen)) : nullptr;
    UpdateSheetButtons();
}

// The click has already toggled a box when this runs. The list needs no refill, as its filter does
// not look at the supply and I/O boxes.
void CIhmChoixModuleK52Page1::OnSupplyOrIoClicked()
{
    // One supply and one I/O count exist: any click comes back to them.
    for (int id : kSupplyBoxes)
        static_cast<QCheckBox*>(GetDlgItem(id))->setChecked(id == kSupply24Vdc);
    for (int id : kIoBoxes)
        static_cast<QCheckBox*>(GetDlgItem(id))->setChecked(id == kIo26);
}

// An empty selection sets m_selected to null, which also changes what the sheet's buttons allow.
void CIhmChoixModuleK52Page1::OnSelectionChanged()
{
    const QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    m_selected = rows.isEmpty() ? nullptr : dynamic_cast<CDevVexa*>(DeviceOfRow(rows.front()));
    UpdateSheetButtons();
}

void CIhmChoixModuleK52Page1::OnHeaderClicked(int column)
{
    if (column < 0 || column >= kColumnCount)
        return;
    // Each column remembers its own direction: at 0 a click sorts ascending and stores 1, so the
    // next click on that column sorts descending.
    int& direction = m_sortDirection[static_cast<std::size_t>(column)];
    m_list->sortItems(column, direction ? Qt::DescendingOrder : Qt::AscendingOrder);
    direction = direction ? 0 : 1;
}

// Leaves the buttons alone while another page is active, since that page has set them for itself.
// With activating true the test is skipped, so the buttons are set whichever page the sheet
// reports as active at that moment.
void CIhmChoixModuleK52Page1::UpdateSheetButtons(bool activating)
{
    k52::ui::PropertySheet* sheet = GetSheet();
    if (!sheet || (!activating && sheet->GetActivePage() != this))
        return;
    const bool chosen = m_selected != nullptr;
    sheet->GetDlgItem(k52::ui::kIdBack)->hide();
    sheet->GetDlgItem(k52::ui::kIdNext)->show();
    sheet->GetDlgItem(k52::ui::kIdFinish)->hide();
    sheet->SetWizardButtons(false, chosen, chosen);
}

bool CIhmChoixModuleK52Page1::OnSetActive()
{
    // The list is filled before the buttons are set, because they depend on m_selected.
    if (!m_initialised)
        FillList();
    UpdateSheetButtons(true);
    return true;
}

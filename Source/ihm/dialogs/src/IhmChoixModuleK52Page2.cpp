/*
 * Lets the user place up to kMaxExtensions extensions beside the controller chosen on page 1. The
 * page works on copies in m_chosen, so neither the catalogue nor the controller is altered.
 * Activation shows the controller and refills the list of compatible extensions if the controller
 * has changed or a preset was loaded. Add and Remove change m_chosen and then redraw the places,
 * and UpdateButtons recomputes the buttons, comments and totals. SetController must come before
 * activation, and the sheet takes the copies away at the end.
 */
#include "dialogs/IhmChoixModuleK52Page2.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlList.h"
#include "controls/IhmK7Button.h"
#include "dev/DevCatalogue.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "dialogs/ChoixModulePicture.h"
#include "dialogs/DeviceRows.h"
#include "dialogs/IhmChoixModuleK52Page1.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/PropertySheet.h"
#include "shell/ProgramFolders.h"

namespace {

constexpr std::uint32_t kTextCaption = 36288;
constexpr std::uint32_t kTextControllerGroup = 36243;
constexpr std::uint32_t kTextExtensionGroup = 36244;
constexpr std::uint32_t kTextAdd = 36247;
constexpr std::uint32_t kTextRemove = 36248;
constexpr std::uint32_t kTextCompatible = 36245;
constexpr std::uint32_t kTextNotContiguous = 41450;
constexpr std::uint32_t kTextTotalsHeading = 38183;
constexpr std::uint32_t kTextTotals = 38184;
// Captions of the places from left to right: the controller first, then the two extensions.
// m_places, kPlaceCaptions and kPlaceButtons are indexed the same way.
constexpr std::uint32_t kPlaceTexts[] = {41947, 41948, 41949};
constexpr int kSummaryHeadings[] = {8322, 8324, 8323, 8325};
constexpr std::uint32_t kSummaryTexts[] = {38195, 38082, 38193, 38194};
constexpr int kSummaryValues[] = {8332, 8334, 8333, 8335};
constexpr int kTotalsHeading = 8331;
constexpr PictoRect kPlaceRect{0, 0, 110, 80};
constexpr std::uint32_t kPlaceFlags = PictoFlags::kFitProportional;
// The positions of places 1.N and 2.N.
constexpr int kFirstPosition = 2;
constexpr int kSecondPosition = 3;
constexpr char kBackgroundPicture[] = "fond_select_controleur.bmp";
// A blank caption shown by a place that has no device.
const QString kEmptyPlace = QStringLiteral(" ");

// "%d E / %d S" with the two sums.
QString FormatTotals(int inputs, int outputs)
{
    // With "%d E / %d S", 26 and 14 the result is "26 E / 14 S". A text without a marker simply
    // lacks that number.
    QString text = LoadShellString(kTextTotals);
    const qsizetype first = text.indexOf(QLatin1String("%d"));
    if (first >= 0)
        text.replace(first, 2, QString::number(inputs));
    // Searching from the start again finds the second marker, as the first has been replaced by
    // digits.
    const qsizetype second = text.indexOf(QLatin1String("%d"));
    if (second >= 0)
        text.replace(second, 2, QString::number(outputs));
    return text;
}

}  // namespace

CIhmChoixModuleK52Page2::CIhmChoixModuleK52Page2(CDevCatalogue* catalogue, QWidget* parent)
    : CIhmCtrlColorPropertyPage(kTemplate, kTextCaption, parent),
      m_catalogue(catalogue),
      m_list(new CIhmCtrlList(this)),
      m_background(new CIhmChoixModulePicture(this))
{
    auto* layout = new QVBoxLayout(this);

    auto* controllerGroup = new QGroupBox(LoadShellString(kTextControllerGroup), this);
    SetControl(8307, controllerGroup);
    auto* summary = new QGridLayout(controllerGroup);
    // The four rows are filled by ShowController in this same order: name, long name and the two
    // descriptions.
    for (int i = 0; i < 4; ++i) {
        auto* heading = new QLabel(LoadShellString(kSummaryTexts[i]), controllerGroup);
        SetControl(kSummaryHeadings[i], heading);
        summary->addWidget(heading, i, 0);
        m_summary[static_cast<std::size_t>(i)] = new QLabel(controllerGroup);
        SetControl(kSummaryValues[i], m_summary[static_cast<std::size_t>(i)]);
        summary->addWidget(m_summary[static_cast<std::size_t>(i)], i, 1);
    }
    auto* comments = new QPlainTextEdit(controllerGroup);
    comments->setReadOnly(true);
    comments->setMaximumHeight(48);
    SetControl(kComments, comments);
    summary->addWidget(comments, 4, 0, 1, 2);
    layout->addWidget(controllerGroup);

    // The places over their background picture.
    m_background->setFixedHeight(kPlaceRect.Height() + 40);
    SetControl(kBackground, m_background);
    auto* placesLine = new QHBoxLayout(m_background);
    // The place buttons are children of the background widget, so they are painted over its
    // picture.
    for (std::size_t place = 0; place < m_places.size(); ++place) {
        auto* column = new QVBoxLayout;
        auto* caption = new QLabel(LoadShellString(kPlaceTexts[place]), m_background);
        caption->setAlignment(Qt::AlignCenter);
        SetControl(kPlaceCaptions[place], caption);
        auto* button = new CIhmK7Button(m_background);
        button->CreateWithText(m_background, kPlaceRect, kPlaceButtons[place], kEmptyPlace, QString(), kPlaceFlags);
        button->setFixedSize(kPlaceRect.Width(), kPlaceRect.Height());
        SetControl(kPlaceButtons[place], button);
        m_places[place] = button;
        column->addWidget(caption);
        column->addWidget(button);
        placesLine->addLayout(column);
    }
    layout->addWidget(m_background);

    auto* extensionGroup = new QGroupBox(LoadShellString(kTextExtensionGroup), this);
    SetControl(8308, extensionGroup);
    auto* extensionLayout = new QVBoxLayout(extensionGroup);
    auto* heading = new QLabel(extensionGroup);
    SetControl(kHeading, heading);
    extensionLayout->addWidget(heading);
    m_list->setRootIsDecorated(false);
    m_list->setMinimumSize(585, 120);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    SetControl(kList, m_list);
    extensionLayout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(LoadShellString(kTextAdd), extensionGroup);
    auto* remove = new QPushButton(LoadShellString(kTextRemove), extensionGroup);
    SetControl(kAdd, add);
    SetControl(kRemove, remove);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    extensionLayout->addLayout(buttons);
    layout->addWidget(extensionGroup);

    auto* totalsLine = new QHBoxLayout;
    auto* totalsHeading = new QLabel(LoadShellString(kTextTotalsHeading), this);
    auto* totals = new QLabel(this);
    SetControl(kTotalsHeading, totalsHeading);
    SetControl(kTotals, totals);
    totalsLine->addWidget(totalsHeading);
    totalsLine->addWidget(totals, 1);
    layout->addLayout(totalsLine);

    // Selecting a row changes whether Add is possible, so the buttons are recomputed each time.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // A double click on a row does the same as selecting it and pressing Add.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
        m_list->setCurrentItem(row);
        Add();
    });
    m_background->SetPictureFile(GetCatalogueFolder() + QLatin1String(kBackgroundPicture));
    SetChoixModuleColumns(*m_list);
}

// Defined where CDevExtension is a complete type, which destroying the unique_ptrs in m_chosen
// requires.
CIhmChoixModuleK52Page2::~CIhmChoixModuleK52Page2() = default;

// Replaces the choice with copies of the extensions the given controller has at positions 2 and 3;
// an empty position is skipped.
void CIhmChoixModuleK52Page2::PresetExtensions(const CDevVexa& controller)
{
    m_chosen.clear();
    for (const CDevExtension* extension : {controller.FindExtensionAt2(), controller.FindExtensionAt3()}) {
        if (!extension)
            continue;
        auto copy = std::make_unique<CDevExtension>();
        copy->CopyRecord(*extension);
        m_chosen.push_back(std::move(copy));
    }
    // Makes the next activation refill the page even if the controller is the same as before.
    m_listPreset = true;
}

// Called by the sheet with the controller selected on page 1, which may differ from the one the
// extensions were chosen for.
void CIhmChoixModuleK52Page2::DropIncompatible(const CDevVexa& controller)
{
    std::erase_if(m_chosen, [&](const auto& extension) { return !controller.IsExtensionCompatible(extension.get()); });
    // The one left takes the first place.
    if (m_chosen.size() == 1)
        m_chosen.front()->position = kFirstPosition;
    // Before the first filling there is nothing to redraw; Fill shows the places itself.
    if (m_filledFor)
        ShowPlaces();
}

std::vector<std::unique_ptr<CDevExtension>> CIhmChoixModuleK52Page2::TakeExtensions()
{
    // The vector is empty after the move, so the count of used places is reset with it.
    m_placesInUse = 0;
    return std::move(m_chosen);
}

bool CIhmChoixModuleK52Page2::OnSetActive()
{
    // Nothing can be shown without a catalogue and a controller, so the sheet is cancelled and the
    // activation refused.
    if (!m_catalogue || !m_controller) {
        if (GetSheet())
            GetSheet()->OnCommand(k52::ui::kIdCancel);
        return false;
    }
    ShowController();
    // Returning to the page with the same controller keeps the list as it is; a new controller or
    // a fresh preset rebuilds it.
    if (m_controller != m_filledFor || m_listPreset)
        Fill();
    if (m_list->topLevelItemCount() > 0) {
        // The first row is selected without a signal; UpdateButtons runs once below, after the
        // sheet's buttons are set.
        const QSignalBlocker quiet(m_list);
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->topLevelItem(0)->setSelected(true);
    }
    if (k52::ui::PropertySheet* sheet = GetSheet()) {
        sheet->GetDlgItem(k52::ui::kIdBack)->show();
        sheet->GetDlgItem(k52::ui::kIdNext)->show();
        sheet->GetDlgItem(k52::ui::kIdFinish)->show();
        sheet->SetWizardButtons(true, true, true);
    }
    UpdateButtons();
    return true;
}

void CIhmChoixModuleK52Page2::ShowController()
{
    // The controller's place is shown unchecked, as it can't be removed.
    m_places[0]->SetCheck(0);
    ShowInPlace(-1, nullptr);
    m_summary[0]->setText(m_controller->GetName());
    m_summary[1]->setText(m_controller->GetLongName());
    m_summary[2]->setText(m_controller->GetDescription(true));
    m_summary[3]->setText(m_controller->GetDescription(false));
}

// Lists the catalogue's extensions that fit the controller, leaving out those with catalogue
// number 0, and chooses the heading from what was listed.
void CIhmChoixModuleK52Page2::Fill()
{
    // Remembered so that OnSetActive can tell whether the list still belongs to the current
    // controller.
    m_filledFor = m_controller;
    m_listPreset = false;
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    // Starts true and turns false at the first listed extension whose catalogue number is not 3.
    // An empty list leaves it true, which is why the heading also tests listed.
    bool onlyNotContiguous = true;
    for (CBaseObjet* object : m_catalogue->Elements()) {
        auto* extension = dynamic_cast<CDevExtension*>(object);
        if (!extension || extension->GetKind() != kDevKindExtension || extension->GetCatalogueNumber() == 0)
            continue;
        if (!m_controller->IsExtensionCompatible(extension))
            continue;
        AddDeviceRow(*m_list, *extension);
        onlyNotContiguous = onlyNotContiguous && extension->GetCatalogueNumber() == 3;
    }
    FitChoixModuleColumns(*m_list);
    const bool listed = m_list->topLevelItemCount() > 0;
    k52::ui::SetControlText(*this, kHeading, LoadShellString(listed && onlyNotContiguous ? kTextNotContiguous : kTextCompatible));
    ShowPlaces();
}

// Redraws both extension places from m_chosen, unchecking them; places beyond its size are shown
// empty.
void CIhmChoixModuleK52Page2::ShowPlaces()
{
    // ShowInPlace can only raise this count, so it has to start again from zero. With two
    // extensions it goes to 1, then 2.
    m_placesInUse = 0;
    for (int place = 0; place < kMaxExtensions; ++place) {
        m_places[static_cast<std::size_t>(place + 1)]->SetCheck(0);
        ShowInPlace(place, place < static_cast<int>(m_chosen.size()) ? m_chosen[static_cast<std::size_t>(place)].get()
                                                                      : nullptr);
    }
    UpdateButtons();
}

// Takes the picture of the first category that contains the reference and has one. An empty result
// makes ShowInPlace write the device's name instead.
QString CIhmChoixModuleK52Page2::PictureOf(const QString& reference) const
{
    if (!m_catalogue)
        return {};
    for (CBaseObjet* object : m_catalogue->Categories().Elements())
        if (const auto* category = dynamic_cast<const CDevGroupe*>(object);
            category && category->members.contains(reference) && !category->firstPicture.isEmpty())
            return GetCatalogueFolder() + category->firstPicture;
    return {};
}

// Place -1 is the controller's, 0 and 1 the extensions'; without a device
// the place is shown empty.
void CIhmChoixModuleK52Page2::ShowInPlace(int place, const CDevExtension* extension)
{
    // Place -1 maps to button 0, and places 0 and 1 to buttons 1 and 2.
    CIhmK7Button* button = m_places[static_cast<std::size_t>(place + 1)];
    const CDevBase* device = place < 0 ? static_cast<const CDevBase*>(m_controller) : extension;
    if (!device) {
        button->SetCaptionAndTooltip(kPlaceRect, button->ChildId(), kEmptyPlace, QString(), kPlaceFlags);
        return;
    }
    const QString picture = PictureOf(device->GetReference());
    // The tests run from left to right, so bitmaps are made only for a file that exists. If any of
    // them fails, the name serves as caption and tooltip; otherwise the picture is shown and the
    // name is left to the tooltip.
    if (picture.isEmpty() || !QFileInfo(picture).isFile() || !button->MakeFileBitmaps(kPlaceRect, picture, kPlaceFlags))
        button->SetCaptionAndTooltip(kPlaceRect, button->ChildId(), device->GetName(), device->GetName(), kPlaceFlags);
    else
        button->SetTooltipText(device->GetName());
    // The controller's own place does not count towards the limit on extensions.
    if (place >= 0)
        m_placesInUse = std::max(m_placesInUse, place + 1);
}

void CIhmChoixModuleK52Page2::Add()
{
    const QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    auto* selected = rows.isEmpty() ? nullptr : dynamic_cast<CDevExtension*>(DeviceOfRow(rows.front()));
    // Does nothing without a selected extension or with all places taken. The check is needed here
    // because a double click reaches this method without passing through the Add button.
    if (!selected || m_placesInUse >= kMaxExtensions)
        return;
    // The catalogue's description stays as it is: only the copy is placed.
    auto copy = std::make_unique<CDevExtension>();
    copy->CopyRecord(*selected);
    copy->position = kFirstPosition;
    // The first extension gets position 2. When one is already there, the new one gets position 3
    // and the family for that place.
    if (m_chosen.size() == 1) {
        copy->position = kSecondPosition;
        copy->SetFamily(kDevFamilyXcs2);
    }
    m_chosen.push_back(std::move(copy));
    // The new copy is last in m_chosen, and its index is also its place.
    ShowInPlace(static_cast<int>(m_chosen.size()) - 1, m_chosen.back().get());
    UpdateButtons();
}

void CIhmChoixModuleK52Page2::Remove()
{
    // Goes backwards because erasing shifts the later elements: removing index 0 first would put
    // the second extension at index 0 while its check mark is still at place 1.
    for (int place = static_cast<int>(m_chosen.size()) - 1; place >= 0; --place)
        if (m_places[static_cast<std::size_t>(place + 1)]->GetCheck())
            m_chosen.erase(m_chosen.begin() + place);
    // The one left moves to the first place.
    int position = kFirstPosition;
    for (auto& extension : m_chosen)
        extension->position = position++;
    // Redraws everything, which clears the check marks and empties the places that were freed.
    ShowPlaces();
}

bool CIhmChoixModuleK52Page2::OnCommand(int id)
{
    if (id == kAdd) {
        Add();
        return true;
    }
    if (id == kRemove) {
        Remove();
        return true;
    }
    // An extension's place is checked to be removed; the controller's is not.
    for (std::size_t place = 1; place < m_places.size(); ++place)
        if (id == kPlaceButtons[place]) {
            // Each click flips the mark, so both places can be checked and removed together.
            m_places[place]->SetCheck(m_places[place]->GetCheck() ? 0 : 1);
            UpdateButtons();
            return true;
        }
    return CIhmCtrlColorPropertyPage::OnCommand(id);
}

// Recomputes all that depends on the choice: the two buttons, the comments and the totals. It has
// to run after each change to the selection, the check marks or m_chosen.
void CIhmChoixModuleK52Page2::UpdateButtons()
{
    const bool placeChecked = m_places[1]->GetCheck() || m_places[2]->GetCheck();
    GetDlgItem(kRemove)->setEnabled(placeChecked);
    GetDlgItem(kAdd)->setEnabled(m_placesInUse < kMaxExtensions && !m_list->selectedItems().isEmpty());

    QStringList lines;
    int inputs = 0;
    int outputs = 0;
    if (m_controller) {
        // The comments come from the extensions held by the controller itself, not from m_chosen,
        // and stop at two lines. Without any, the field is hidden.
        for (CBaseObjet* object : m_controller->Elements()) {
            const auto* extension = dynamic_cast<const CDevExtension*>(object);
            if (extension && !extension->GetComment().isEmpty() && lines.size() < 2)
                lines << extension->GetName() + QStringLiteral(" : ") + extension->GetComment();
        }
        inputs = m_controller->Record().Nb_e;
        outputs = m_controller->Record().Nb_s;
    }
    auto* comments = static_cast<QPlainTextEdit*>(GetDlgItem(kComments));
    comments->setPlainText(lines.join(u'\n'));
    comments->setVisible(!lines.isEmpty());
    // The totals add each chosen copy to the controller's own counts: 14 inputs with extensions of
    // 8 and 4 give 26.
    for (const auto& extension : m_chosen) {
        inputs += extension->Record().Nb_e;
        outputs += extension->Record().Nb_s;
    }
    k52::ui::SetControlText(*this, kTotals, FormatTotals(inputs, outputs));
}

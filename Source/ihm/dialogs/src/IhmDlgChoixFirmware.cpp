/*
 * Lets the user pick firmware files for a controller and up to two extensions. Three slots, one
 * per grid column, tie together a checkbox, a name, a version list and the binaries found for that
 * device. OnInitDialog builds the controls, then searches, sorts and fills each slot whose device
 * is present. OnOK turns the ticked slots into paths in m_files, where index 0 is the controller
 * and 1 and 2 are the extensions. The update itself is not started here.
 */
#include "dialogs/IhmDlgChoixFirmware.h"

#include <algorithm>
#include <tuple>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include "app/BaseRessources.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevExtension.h"
#include "dev/DevExtensionFirmware.h"
#include "dev/DevVexa.h"
#include "firmware/FirmwareSections.h"
#include "platform/MessageBox.h"
#include "platform/ui/Dialog.h"

namespace {
constexpr std::uint32_t kTextCaption = 36236;
constexpr std::uint32_t kTextLanguage = 38090;
constexpr std::uint32_t kTextHint = 41614;
constexpr std::uint32_t kTextVersion = 41262;
constexpr std::uint32_t kTextController = 38130;
constexpr std::uint32_t kTextExtension = 38140;
constexpr std::uint32_t kTextCancel = 36016;
constexpr std::uint32_t kTextNotFound = 37164;
constexpr std::uint32_t kTextBaseTooOld = 10002;
constexpr std::uint32_t kTextFirstLanguage = 34181;
constexpr std::uint32_t kTextUnknownLanguage = 34275;
constexpr std::uint16_t kFirmwareMode = 2;
constexpr std::size_t kMaxModes = 2;
constexpr unsigned kLanguages = 10;
constexpr unsigned kNamedLanguages = 6;

// Major, minor, then revision.
bool SectionOlder(const CDevBinaireDevice& first, const CDevBinaireDevice& second, int section)
{
    DevSectionHeader a, b;
    if (!first.GetSectionVersion(a, section) || !second.GetSectionVersion(b, section))
        return false;
    return std::tie(a.major, a.minor, a.revision) < std::tie(b.major, b.minor, b.revision);
}
}  // namespace

// The search is held as a function object, so Find depends only on its signature. Both extension
// slots read the same section type and differ only in their control ids.
CIhmDlgChoixFirmware::CIhmDlgChoixFirmware(QWidget* parent)
    : CIhmDlgHelp(kTemplate, parent),
      m_finder([](const DevFirmwareRequest& request, bool withHeaders, DevBinaryLink link) {
          return FindFirmwareBinaries(request, withHeaders, link);
      }),
      m_slots{{kControllerBox, kControllerName, kControllerVersion, kControllerList, kSectionBaseFirmware, {}},
              {kExtension1Box, kExtension1Name, kExtension1Version, kExtension1List, kSectionExtension, {}},
              {kExtension2Box, kExtension2Name, kExtension2Version, kExtension2List, kSectionExtension, {}}}
{
    SetHelpId(kHelpTopic);
}

// Has to run before anything else in the dialog, since Fill, Chosen and OnOK look controls up by
// id and use them without a null test.
void CIhmDlgChoixFirmware::BuildControls()
{
    auto* grid = new QGridLayout(this);
    const auto label = [this](int id) {
        auto* control = new QLabel(this);
        SetControl(id, control);
        return control;
    };
    // Languages 0 to 5 have consecutive texts, so 3 loads 34184. From 6 upwards the "unknown" text
    // is shown.
    const unsigned language = m_language < kNamedLanguages ? m_language : kNamedLanguages;
    const QString languageName =
        LoadShellString(language < kNamedLanguages ? kTextFirstLanguage + language : kTextUnknownLanguage);
    grid->addWidget(label(kLanguage), 0, 0, 1, 3);
    Item<QLabel>(kLanguage)->setText(LoadShellString(kTextLanguage) + QStringLiteral(" : ") + languageName);
    QLabel* icon = label(kHintIcon);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    grid->addWidget(icon, 1, 0);
    QLabel* hint = label(kHint);
    hint->setText(LoadShellString(kTextHint));
    hint->setWordWrap(true);
    grid->addWidget(hint, 1, 1, 1, 2);
    const QString captions[3] = {LoadShellString(kTextController), LoadShellString(kTextExtension) + QStringLiteral(" 1"),
                                 LoadShellString(kTextExtension) + QStringLiteral(" 2")};
    for (int column = 0; column < 3; ++column) {
        Slot& slot = m_slots[column];
        auto* box = new QCheckBox(captions[column], this);
        SetControl(slot.box, box);
        grid->addWidget(box, 2, column);
        grid->addWidget(label(slot.name), 3, column);
        QLabel* heading = label(slot.version);
        heading->setText(LoadShellString(kTextVersion));
        grid->addWidget(heading, 4, column);
        auto* list = new QListWidget(this);
        SetControl(slot.list, list);
        grid->addWidget(list, 5, column);
        // Slots start disabled; OnInitDialog enables one only after binaries were found for it.
        EnableSlot(slot, false);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->addButton(LoadShellString(kTextCancel), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    SetControl(k52::ui::kIdOk, ok);
    SetControl(k52::ui::kIdCancel, cancel);
    SetControl(k52::ui::kIdHelp, help);
    grid->addWidget(buttons, 6, 0, 1, 3);
}

void CIhmDlgChoixFirmware::EnableSlot(const Slot& slot, bool enable)
{
    for (const int id : {slot.box, slot.name, slot.version, slot.list})
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(enable);
}

// Fills slot.binaries, sorted, and returns true. When nothing is found, or no finder is set, the
// user is told with the given name and the result is false, so the caller leaves the slot
// disabled.
bool CIhmDlgChoixFirmware::Find(Slot& slot, const DevFirmwareRequest& request, const QString& name)
{
    slot.binaries = m_finder ? m_finder(request, m_ethernet, DevBinaryLink{m_ethernet ? 1 : 0})
                             : std::vector<std::unique_ptr<CDevBinaireDevice>>{};
    if (slot.binaries.empty()) {
        k52::platform::AppMessageBox(FormatText(LoadShellString(kTextNotFound), {name}),
                                     k52::platform::kMbOk | k52::platform::kMbIconStop);
        return false;
    }
    // Lowest version first, by major, minor and revision.
    const int section = slot.section;
    std::stable_sort(slot.binaries.begin(), slot.binaries.end(), [section](const auto& a, const auto& b) {
        // The arguments are swapped: a result of 1 says b is the newer, which puts a first. The
        // stable sort leaves equal versions in the order the finder gave.
        return section == kSectionBaseFirmware ? CompareFirmwareBinaries(*b, *a) == 1
                                               : SectionOlder(*a, *b, section);
    });
    return true;
}

void CIhmDlgChoixFirmware::Fill(Slot& slot)
{
    auto* list = Item<QListWidget>(slot.list);
    QWidget* ok = GetDlgItem(k52::ui::kIdOk);
    list->clear();
    if (slot.binaries.empty()) {
        ok->setEnabled(false);
        return;
    }
    ok->setEnabled(true);
    for (std::size_t index = 0; index < slot.binaries.size(); ++index) {
        DevSectionHeader header;
        // A binary without a readable version gets no line, so rows and indexes can drift apart.
        // With three binaries and the second unreadable, row 1 stands for index 2; that is why the
        // index is stored in the item.
        if (!slot.binaries[index]->GetSectionVersion(header, slot.section))
            continue;
        auto* line = new QListWidgetItem(FormatFirmwareVersion(header), list);
        line->setData(Qt::UserRole, static_cast<qulonglong>(index));
    }
    // Preselects the first line, which after the sort in Find is the lowest version listed.
    if (list->count() > 0)
        list->setCurrentRow(0);
}

bool CIhmDlgChoixFirmware::OnInitDialog()
{
    BuildControls();
    setWindowTitle(LoadShellString(kTextCaption));
    // A choice needs an identity and one or two modes. Otherwise the dialog still opens, but with
    // its lists hidden and OK disabled.
    const bool choosable = m_modes && !m_modes->empty() && m_modes->size() <= kMaxModes && m_identity;
    if (!choosable) {
        for (const Slot& slot : m_slots)
            GetDlgItem(slot.list)->hide();
        GetDlgItem(k52::ui::kIdOk)->setEnabled(false);
        return CIhmDlgHelp::OnInitDialog();
    }
    // The limit here is wider than the one for names: languages 6 to 9 are displayed as unknown
    // yet still passed to the search. From 10 upwards the search uses 0.
    const int language = m_language < kLanguages ? static_cast<int>(m_language) : 0;
    if (const CDevVexa* base = m_identity->base) {
        Slot& slot = m_slots[0];
        Item<QLabel>(slot.name)->setText(base->name);
        // A request names either a base or an extension and leaves the other pointer null.
        DevFirmwareRequest request{base, nullptr, kFirmwareMode, language};
        // The mode's firmware name serves only the "not found" message; without such a mode the
        // device's own name stands in.
        const CDevModeFonc* mode = base->FindOperatingMode(kFirmwareMode, false);
        if (Find(slot, request, mode ? mode->firmwareName : base->name)) {
            EnableSlot(slot, true);
            // The controller starts ticked while the extensions below start unticked, so updating
            // an extension takes a deliberate click.
            Item<QCheckBox>(slot.box)->setChecked(true);
            Fill(slot);
        }
    }
    const CDevBase* extensions[2] = {m_identity->extension2, m_identity->extension3};
    for (int index = 0; index < 2; ++index) {
        // The cast gives null both for an absent extension and for a device of another type;
        // either way the slot stays disabled.
        const auto* extension = dynamic_cast<const CDevExtension*>(extensions[index]);
        if (!extension)
            continue;
        // Slot 0 is the controller, hence the shift: extension2 fills slot 1 and extension3 fills
        // slot 2.
        Slot& slot = m_slots[index + 1];
        Item<QLabel>(slot.name)->setText(extension->name);
        DevFirmwareRequest request{nullptr, extension, kFirmwareMode, language};
        if (Find(slot, request, extension->GetFirmwareName())) {
            // Extensions are not updated over Ethernet.
            EnableSlot(slot, !m_ethernet);
            Item<QCheckBox>(slot.box)->setChecked(false);
            Fill(slot);
        }
    }
    return CIhmDlgHelp::OnInitDialog();
}

// Goes from the selected line back to its binary through the stored index, never through the row
// number. No selection, or an index out of range, gives an empty path.
QString CIhmDlgChoixFirmware::Chosen(const Slot& slot) const
{
    const QListWidgetItem* line = Item<QListWidget>(slot.list)->currentItem();
    if (!line)
        return {};
    const auto index = static_cast<std::size_t>(line->data(Qt::UserRole).toULongLong());
    return index < slot.binaries.size() ? slot.binaries[index]->GetPath() : QString();
}

void CIhmDlgChoixFirmware::OnOK()
{
    // OK can be pressed again after a refusal below, so paths from the earlier attempt must not
    // linger. An unticked slot keeps its empty path.
    for (QString& file : m_files)
        file.clear();
    const DevVersionSummary summary = m_identity ? m_identity->baseVersions : DevVersionSummary{};
    if (Item<QCheckBox>(m_slots[0].box)->isChecked())
        m_files[0] = Chosen(m_slots[0]);
    for (int number = 1; number <= 2; ++number) {
        const Slot& slot = m_slots[number];
        if (!Item<QCheckBox>(slot.box)->isChecked())
            continue;
        // The base's versions decide whether extensions can be updated at all. If not, the message
        // names the ticked extension and the dialog stays open, so the user can untick it.
        if (!IsExtensionUpdatable(summary)) {
            k52::platform::AppMessageBox(FormatText(LoadShellString(kTextBaseTooOld), {QString::number(number)}),
                                         k52::platform::kMbOk | k52::platform::kMbIconStop);
            return;
        }
        m_files[number] = Chosen(slot);
    }
    EndDialog(k52::ui::kIdOk);
}

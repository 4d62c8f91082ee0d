/*
 * Edits the date format and the summer/winter clock change. LoadSettings turns the record's
 * one-based bytes into list positions, the data exchange moves these to and from the controls, and
 * StoreSettings turns them back into bytes. Zone and dates are kept in step both ways: picking a
 * preset zone fills in the four dates, and changing a date works out the zone again. The settings
 * and m_changeSupported must be set before the first exchange, which applies the enabling, zone
 * and visibility rules once.
 */
#include "config/IhmReglageFormatDatePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "platform/ui/DataExchange.h"

namespace {

enum : int {
    kDayMonthYear = 1011,
    kMonthDayYear = 1012,
    kYearMonthDay = 1013,
    kChange = 8259,
    kSummerMonth = 8260,
    kWinterMonth = 8261,
    kFormatGroup = 8262,
    kSummerSunday = 8263,
    kSummerText = 8264,
    kWinterText = 8265,
    kSummerSundayText = 8266,
    kWinterSundayText = 8267,
    kWinterSunday = 8269,
    kZone = 8451,
    kZoneText = 8452,
    kSummerMonthText = 8453,
    kWinterMonthText = 8455,
    kApplyToDocument = 8479,
};

constexpr std::uint8_t kShiftMinutes = 60;
constexpr int kMonths = 12;
constexpr int kSundays = 5;
// Texts are numbered consecutively from these two: month position 11 uses 38062 + 11 = 38073, and
// Sunday position 4 uses 38173 + 4 = 38177.
constexpr std::uint32_t kTextFirstMonth = 38062;
constexpr std::uint32_t kTextFirstSunday = 38173;

// Positions of the presets: summer Sunday, summer month, winter Sunday,
// winter month.
struct Preset {
    int summerSunday, summerMonth, winterSunday, winterMonth;
};
// Positions count from 0, so {4, 2, 4, 9} means the fifth Sunday entry with March and the fifth
// with October, stored as the bytes 5, 3, 5 and 10. The order of the presets must match the zone
// list filled in OnInitPage.
constexpr Preset kPresets[] = {{4, 2, 4, 9}, {0, 3, 4, 9}};  // Europe, USA
// The zone entry just after the presets, shown when the dates match none of them; it moves if a
// preset is added.
constexpr int kOthersPosition = 2;

// The controls of the summer/winter change, hidden without its support.
constexpr int kChangeControls[] = {kChange,      kZoneText,         kZone,          kSummerText,      kSummerSundayText,
                                   kSummerSunday, kSummerMonthText, kSummerMonth,   kWinterText,      kWinterSundayText,
                                   kWinterSunday, kWinterMonthText, kWinterMonth};
// The controls enabled only while the change is on.
constexpr int kEnabledWithChange[] = {kSummerMonth, kSummerSunday, kWinterMonth, kWinterSunday, kZone,
                                      kSummerText,  kWinterText,   kSummerSundayText, kWinterSundayText};

// A stored byte as a list position; outside the list, none.
int Position(std::uint8_t byte, int count)
{
    // Byte 12 in a list of 12 gives position 11, while 0 and 13 both give -1, which selects
    // nothing.
    return byte >= 1 && byte <= count ? byte - 1 : -1;
}

}  // namespace

CIhmReglageFormatDatePage::CIhmReglageFormatDatePage(QWidget* parent) : CIhmPropertyPage(kTemplate, kCaption, parent)
{
}

void CIhmReglageFormatDatePage::LoadSettings(const SummerTimeRecord& record, int dateFormat)
{
    // A format outside 0 to 2 falls back to 0, so that one radio button is always selected.
    m_dateFormat = dateFormat >= 0 && dateFormat <= 2 ? dateFormat : 0;
    m_zone = record[1];
    // The zone byte is also the on/off mark: any value but 0 means that the change is on.
    m_changeEnabled = record[1] != 0 ? 1 : 0;
    m_summerMonth = Position(record[2], kMonths);
    m_summerSunday = Position(record[3], kSundays);
    m_winterMonth = Position(record[4], kMonths);
    m_winterSunday = Position(record[5], kSundays);
}

void CIhmReglageFormatDatePage::StoreSettings(SummerTimeRecord& record, int& dateFormat) const
{
    record[0] = kShiftMinutes;
    // Switching the change off replaces only the zone byte. The dates below are still written, so
    // they are there again when it is switched back on.
    record[1] = static_cast<std::uint8_t>(m_changeEnabled != 0 ? m_zone : kNoChange);
    // The reverse of Position: 11 becomes 12, and -1 becomes 0. A byte that was out of range on
    // loading, such as 13, therefore comes back as 0.
    record[2] = static_cast<std::uint8_t>(m_summerMonth + 1);
    record[3] = static_cast<std::uint8_t>(m_summerSunday + 1);
    record[4] = static_cast<std::uint8_t>(m_winterMonth + 1);
    record[5] = static_cast<std::uint8_t>(m_winterSunday + 1);
    dateFormat = m_dateFormat;
}

void CIhmReglageFormatDatePage::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* format = new QGroupBox(LoadShellString(36052), this);
    SetControl(kFormatGroup, format);
    auto* formats = new QVBoxLayout(format);
    for (auto [id, text] : {std::pair{kDayMonthYear, 36051u}, std::pair{kMonthDayYear, 36049u},
                            std::pair{kYearMonthDay, 36050u}}) {
        auto* radio = new QRadioButton(LoadShellString(text), format);
        SetControl(id, radio);
        formats->addWidget(radio);
    }
    layout->addWidget(format);

    auto* change = new QCheckBox(LoadShellString(36128), this);
    SetControl(kChange, change);
    layout->addWidget(change);
    auto* grid = new QGridLayout;
    const auto label = [&](int id, std::uint32_t text, int row, int column, int columns = 1) {
        auto* control = new QLabel(LoadShellString(text), this);
        SetControl(id, control);
        grid->addWidget(control, row, column, 1, columns);
    };
    const auto list = [&](int id, int row, int column) {
        auto* control = new QComboBox(this);
        // Filled once the sheet has its size: each list then widens to
        // its longest entry.
        control->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        SetControl(id, control);
        grid->addWidget(control, row, column);
        return control;
    };
    label(kZoneText, 38182, 0, 0);
    auto* zone = list(kZone, 0, 1);
    // The two headings run over the whole grid: in its first column they
    // would leave the lists too little room for their entries.
    label(kSummerText, 36129, 1, 0, 4);
    label(kSummerSundayText, 36131, 2, 0);
    label(kSummerMonthText, 38104, 2, 2);
    auto* summerSunday = list(kSummerSunday, 2, 1);
    auto* summerMonth = list(kSummerMonth, 2, 3);
    label(kWinterText, 36130, 3, 0, 4);
    label(kWinterSundayText, 36131, 4, 0);
    label(kWinterMonthText, 38104, 4, 2);
    auto* winterSunday = list(kWinterSunday, 4, 1);
    auto* winterMonth = list(kWinterMonth, 4, 3);
    layout->addLayout(grid);
    // Shown only on a request the sheet never makes: hidden and never read.
    auto* apply = new QCheckBox(LoadShellString(38196), this);
    SetControl(kApplyToDocument, apply);
    apply->hide();
    layout->addWidget(apply);
    layout->addStretch();

    // QComboBox sends activated only for a choice by the user, not for setCurrentIndex. ShowDates
    // and ApplyZoneRule can thus set lists from code without setting each other off.
    connect(zone, &QComboBox::activated, this, [this](int position) { ChooseZone(position); });
    for (QComboBox* date : {summerSunday, summerMonth, winterSunday, winterMonth})
        connect(date, &QComboBox::activated, this, [this] {
            // The lists must be read into the members first, since ApplyZoneRule compares the
            // members and not the controls.
            UpdateData(true);
            ApplyZoneRule();
            SetModified();
        });
}

void CIhmReglageFormatDatePage::OnInitPage()
{
    for (int id : {kSummerMonth, kWinterMonth}) {
        auto* months = Item<QComboBox>(id);
        for (int month = 0; month < kMonths; ++month)
            months->addItem(LoadShellString(kTextFirstMonth + month));
    }
    for (int id : {kSummerSunday, kWinterSunday}) {
        auto* sundays = Item<QComboBox>(id);
        for (int sunday = 0; sunday < kSundays; ++sunday)
            sundays->addItem(LoadShellString(kTextFirstSunday + sunday));
    }
    // The entries must follow the order of kPresets and end with the one at kOthersPosition,
    // because ChooseZone uses the position as an index into the presets.
    auto* zone = Item<QComboBox>(kZone);
    for (std::uint32_t text : {38178u, 38180u, 38181u})
        zone->addItem(LoadShellString(text));
}

void CIhmReglageFormatDatePage::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    using namespace k52::ui;
    // m_dateFormat is the position in this list: 0 for day first, 1 for month first, 2 for year
    // first.
    DDX_Radio(exchange, {kDayMonthYear, kMonthDayYear, kYearMonthDay}, m_dateFormat);
    DDX_Check(exchange, kChange, m_changeEnabled);
    DDX_ListIndex(exchange, kSummerMonth, m_summerMonth);
    DDX_ListIndex(exchange, kSummerSunday, m_summerSunday);
    DDX_ListIndex(exchange, kWinterMonth, m_winterMonth);
    DDX_ListIndex(exchange, kWinterSunday, m_winterSunday);
    // What follows runs once, on the first transfer to the controls.
    if (exchange.IsSaving() || m_initialised)
        return;
    // Opening: the enable rule, the zone of the dates, the change's controls
    // only where the controller supports it.
    ApplyEnableRule();
    // Runs even when the change is off, so m_zone already holds a zone from 1 to 3 if the user
    // then switches it on.
    ApplyZoneRule();
    for (int id : kChangeControls)
        GetDlgItem(id)->setVisible(m_changeSupported != 0);
    // Set last: until then OnCommand and ChooseZone do not mark the page as modified, so filling
    // the controls does not count as an edit.
    m_initialised = true;
}

bool CIhmReglageFormatDatePage::OnCommand(int id)
{
    switch (id) {
    case kDayMonthYear:
    case kMonthDayYear:
    case kYearMonthDay:
        UpdateData(true);
        break;
    case kChange:
        // The check box has to be read before the enable rule, which relies on m_changeEnabled.
        UpdateData(true);
        ApplyEnableRule();
        break;
    default:
        return CIhmPropertyPage::OnCommand(id);
    }
    if (m_initialised)
        SetModified();
    return true;
}

void CIhmReglageFormatDatePage::ApplyEnableRule()
{
    for (int id : kEnabledWithChange)
        GetDlgItem(id)->setEnabled(m_changeEnabled != 0);
}

void CIhmReglageFormatDatePage::ApplyZoneRule()
{
    // All four dates must match a preset. Positions 4, 2, 4, 9 give list position 0 and m_zone 1;
    // moving the summer month to 3 matches neither preset and gives position 2 and m_zone 3.
    int position = kOthersPosition;
    for (int preset = 0; preset < static_cast<int>(std::size(kPresets)); ++preset) {
        const Preset& p = kPresets[preset];
        if (p.summerSunday == m_summerSunday && p.summerMonth == m_summerMonth && p.winterSunday == m_winterSunday &&
            p.winterMonth == m_winterMonth) {
            position = preset;
            break;
        }
    }
    Item<QComboBox>(kZone)->setCurrentIndex(position);
    m_zone = position + 1;
}

void CIhmReglageFormatDatePage::ChooseZone(int position)
{
    // The entry after the presets leaves the dates as they are, as does a negative position.
    if (position >= 0 && position < static_cast<int>(std::size(kPresets))) {
        const Preset& preset = kPresets[position];
        m_summerSunday = preset.summerSunday;
        m_summerMonth = preset.summerMonth;
        m_winterSunday = preset.winterSunday;
        m_winterMonth = preset.winterMonth;
        // The members were set directly, so the lists must follow; otherwise the next
        // UpdateData(true) would read the old dates back.
        ShowDates();
    }
    m_zone = position < 0 ? kNoChange : position + 1;
    if (m_initialised)
        SetModified();
}

void CIhmReglageFormatDatePage::ShowDates()
{
    Item<QComboBox>(kSummerSunday)->setCurrentIndex(m_summerSunday);
    Item<QComboBox>(kSummerMonth)->setCurrentIndex(m_summerMonth);
    Item<QComboBox>(kWinterSunday)->setCurrentIndex(m_winterSunday);
    Item<QComboBox>(kWinterMonth)->setCurrentIndex(m_winterMonth);
}

/*
 * Builds Qt settings pages for timer blocks and translates between their controls and a block of
 * named parameters. Page members sit in the middle: LoadParams decodes parameters into them,
 * DoDataExchange moves them to or from the controls according to its save flag, and StoreParams
 * encodes them back. Constructors lay out the widgets and connect signals, while the OnInitDialog
 * overrides set ranges and visibility and fill the controls, so parameters have to be loaded
 * beforehand to be displayed. Handlers pull the controls into the members first, then redo
 * whatever display depends on the unit or mode.
 */
#include "param/IhmParamFbdTimers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "app/BaseRessources.h"
#include "controls/IhmSpinButton.h"
#include "fct/FctBase.h"

namespace {

constexpr std::uint32_t kTextUnit = 41350;
constexpr std::uint32_t kTextOutput = 41351;
constexpr std::uint32_t kTextUnitOther = 41373;
constexpr std::uint32_t kTextOnDelay = 34010;
constexpr std::uint32_t kTextOffDelay = 34011;
constexpr std::uint32_t kTextOnTime = 34244;
constexpr std::uint32_t kTextOffTime = 34245;
constexpr std::uint32_t kTextPulseWhen = 34026;
constexpr std::uint32_t kTextOutputBh = 34045;
constexpr std::uint32_t kTextOutputLi = 34227;

// The flashers' start pictures (with the pulse, with the pause) and the B/H
// functions' pictures (B, H).
constexpr int kStartPictures[] = {8708, 8709};
constexpr std::uint32_t kStartBitmaps[] = {4129, 4130};
constexpr int kFunctionPictures[] = {1285, 1286};
constexpr std::uint32_t kFunctionBitmaps[] = {733, 735};
constexpr int kFlasherWidth = 160;
constexpr int kFlasherHeight = 50;
constexpr int kFunctionWidth = 120;
constexpr int kFunctionHeight = 60;

// Presets of the AC and LI pages, and the duration of the flasher.
constexpr TimerPresetIds kFirstPresetIds{1078, 1176, 8647, 8642, 8639, 8627, 8640, 8628, 1016, 8629, 8633, 8634, 8635};
constexpr TimerPresetIds kSecondPresetIds{1080, 1177, 8648, 8643, 1017, 8630, 1018, 8631, 1019, 8632, 8636, 8637, 8638};
constexpr TimerPresetIds kDurationIds{1081, 1178, 8661, 8660, 1020, 8645, 1021, 8646, 1022, 8656, 8657, 8658, 8659};
// The count is a plain number with no hours, minutes or seconds controls, hence the zero ids. The
// LI page therefore leaves this preset out of the loops that set up time spins and switch the
// display by unit.
constexpr TimerPresetIds kCountIds{1082, 1179, 8662, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr TimerPresetIds kBhPresetIds{8665, 8666, 1227, 7026, 8639, 8627, 8640, 8628, 1016, 8629, 8633, 8634, 8635};

// Coded parameters: only their low byte is compared; -1 when absent.
int Coded(const char* name, const ParamBlock& params)
{
    // Masked values lie in 0 to 255, so -1 cannot be confused with a stored value: 0x0102 gives 2,
    // and even a stored -1 gives 255. Callers rely on this to keep a member's current value when
    // the parameter is absent.
    return FindParam(name, params) < 0 ? -1 : GetParamValue(name, params) & 0xFF;
}

// The B/H and BW pages name their parameters after the program kind.
bool IsFbdDocument()
{
    // With no active document this is false, so the callers fall back to the parameter names of
    // the other program kinds.
    IFctDocument* document = GetActiveProjetDoc();
    return document && document->GetProgramType() == kFctProgramFbd;
}

// Looked up again at each call, so a load and the matching store agree on the name only while the
// active document's program kind stays the same.
const char* FunctionParam()
{
    return IsFbdDocument() ? "P1" : "P4_OPTION_1";
}

// A framed group at a row of the page, holding its own rows: what is added
// to `Inside` of it shows within its frame.
QGroupBox* AddGroup(QWidget& page, QGridLayout& grid, int row, std::uint32_t text)
{
    auto* group = new QGroupBox(LoadShellString(text), &page);
    // Constructing the layout with the group as parent installs it on the group, which then owns
    // it. Inside depends on that.
    new QGridLayout(group);
    grid.addWidget(group, row, 0, 1, 6);
    return group;
}

QGridLayout& Inside(QGroupBox& group)
{
    // The cast is unchecked: pass only groups made by AddGroup, whose layout is known to be a
    // QGridLayout. Another group could yield a null or wrongly typed reference.
    return *static_cast<QGridLayout*>(group.layout());
}

}  // namespace

// --- Second generation ---------------------------------------------------------------

CIhmParamFbdTimer2::CIhmParamFbdTimer2(int mode, QWidget* parent)
    : CIhmParamTimerPage(kTemplate, parent), m_mode(mode)
{
    // Radios, pictures and the group are built whatever the mode; OnInitDialog hides the ones that
    // mode 1 does not use. This keeps the ids resolvable for the connections and the data
    // exchange.
    auto* grid = new QGridLayout(this);
    QGroupBox* output = AddGroup(*this, *grid, 0, kTextOutput);
    SetControl(kOutputGroup, output);
    m_flashGroup = AddRadios(Inside(*output), 0, {kFlashModes[0], kFlashModes[1], kFlashModes[2]}, {41352, 41353, 41354});
    m_startGroup = AddRadios(*grid, 4, {kStarts[0], kStarts[1]}, {41357, 41358});
    for (int i = 0; i < 2; ++i)
        AddPicture(*grid, 4 + i, kStartPictures[i], kStartBitmaps[i], kFlasherWidth, kFlasherHeight);
    auto* list = AddUnitList(*grid, 6, kUnitList, 8613, kTextUnit);
    AddCheck(*grid, 7, kRetention, kTextRetention);
    AddCheck(*grid, 8, kLocked, kLockedCheckText);
    // The locked box is created but kept hidden here. The exchange passes 0 where other pages pass
    // its id, and neither load nor store touches the locked flag.
    ShowControl(kLocked, false);
    // The lambda takes no arguments, which lets one handler serve signals that carry an index, an
    // id or a checked state, since Qt drops the extra arguments.
    const auto refresh = [this] { RefreshFromControls(); };
    connect(list, &QComboBox::activated, this, refresh);
    connect(m_flashGroup, &QButtonGroup::idClicked, this, refresh);
    connect(m_startGroup, &QButtonGroup::idClicked, this, refresh);
    connect(Item<QCheckBox>(kRetention), &QCheckBox::clicked, this, refresh);
    connect(Item<QCheckBox>(kLocked), &QCheckBox::clicked, this, refresh);
}

void CIhmParamFbdTimer2::LoadParams(ParamBlock params)
{
    if (m_mode == 0) {
        // Stored codes 1 to 3 become radio indexes 0 to 2. An absent or out-of-range code leaves
        // the member as it was, so the page keeps its earlier choice.
        const int flash = Coded("P1", params);
        if (flash >= 1 && flash <= 3)
            m_flashMode = flash - 1;
        const int start = Coded("P4_DEMARRAGE", params);
        // The start option is inverted between parameter and radios: stored 0 selects index 1 and
        // stored 1 selects index 0. StoreParams applies the same inversion, so index 1 is written
        // back as 0.
        if (start == 0 || start == 1)
            m_start = start == 0 ? 1 : 0;
        m_unitIndex = TimeUnitIndexFromCode(Coded("P3_UNITE", params));
    } else {
        // Outside mode 0 the block has its unit under another name, and the flash and start
        // choices are neither read nor written.
        m_unitIndex = TimeUnitIndexFromCode(Coded("P2_UNITE", params));
    }
    m_retention = IsPowerCutRetentionParamOn(params);
}

void CIhmParamFbdTimer2::StoreParams(ParamBlock& params)
{
    if (m_mode == 0) {
        // The range check keeps an unset or invalid index from being written as a code; index 2,
        // for instance, is stored as 3.
        if (m_flashMode >= 0 && m_flashMode <= 2)
            SetParamValue("P1", m_flashMode + 1, params);
        SetParamValue("P4_DEMARRAGE", m_start == 0 ? 1 : 0, params);
        SetParamValue("P3_UNITE", TimeUnitCodeFromIndex(m_unitIndex), params);
    } else {
        SetParamValue("P2_UNITE", TimeUnitCodeFromIndex(m_unitIndex), params);
    }
    SetPowerCutRetentionParam(params, m_retention);
}

void CIhmParamFbdTimer2::OnInitDialog()
{
    CIhmParamTimerPage::OnInitDialog();
    if (GetActiveProjetDoc() && m_docMode != kModeEdition)
        EnableControl(kLocked, false);
    // Without the output and start controls, mode 1 leaves the unit list and the retention box as
    // the page's settings.
    if (m_mode == 1) {
        for (const int id : {kOutputGroup, kFlashModes[0], kFlashModes[1], kFlashModes[2], kStarts[0], kStarts[1],
                             kStartPictures[0], kStartPictures[1]})
            ShowControl(id, false);
    }
    UpdateData(false);
}

bool CIhmParamFbdTimer2::DoDataExchange(bool save)
{
    ExchangeUnitAndChecks(save, kUnitList, kRetention, 0);
    if (save) {
        m_flashMode = RadioIndex(m_flashGroup);
        m_start = RadioIndex(m_startGroup);
    } else {
        CheckRadio(m_flashGroup, m_flashMode);
        CheckRadio(m_startGroup, m_start);
    }
    return true;
}

void CIhmParamFbdTimer2::RefreshFromControls()
{
    // The controls are read before the new unit is taken over, the same order as in the other
    // pages' unit handlers.
    UpdateData(true);
    TakeChosenUnit(kUnitList);
}

// --- On and off delays ---------------------------------------------------------------

CIhmParamFbdTimerAc::CIhmParamFbdTimerAc(QWidget* parent) : CIhmParamTimerPage(kTemplate, parent)
{
    // Each preset ties a set of control ids to the output parameter that holds its value. The two
    // id sets share no id because both presets live on this one page.
    m_on = TimerPreset(kFirstPresetIds, "O2R_PS1");
    m_off = TimerPreset(kSecondPresetIds, "O4R_PS2");
    auto* grid = new QGridLayout(this);
    auto* list = AddUnitList(*grid, 0, kUnitList, 7026, kTextUnitOther);
    QGroupBox* onDelay = AddGroup(*this, *grid, 1, kTextOnDelay);
    SetControl(8645, onDelay);
    AddPreset(Inside(*onDelay), 0, m_on);
    QGroupBox* offDelay = AddGroup(*this, *grid, 5, kTextOffDelay);
    SetControl(8646, offDelay);
    AddPreset(Inside(*offDelay), 0, m_off);
    AddCheck(*grid, 9, kRetention, kTextRetention);
    AddCheck(*grid, 10, kLocked, kLockedCheckText);
    connect(list, &QComboBox::activated, this, [this] { OnUnitChanged(); });
    for (const int id : {kRetention, kLocked})
        connect(Item<QCheckBox>(id), &QCheckBox::clicked, this, [this] { UpdateData(true); });
}

void CIhmParamFbdTimerAc::LoadParams(ParamBlock params)
{
    // The unit has to be decoded before the presets: whether its index is 0 decides how LoadPreset
    // reads them. Loading them first would use the index left from before.
    m_unitIndex = TimeUnitIndexFromCode(Coded("P2_UNITE", params));
    LoadPreset(m_on, params, m_unitIndex == 0);
    LoadPreset(m_off, params, m_unitIndex == 0);
    m_retention = IsPowerCutRetentionParamOn(params);
    LoadLockedFlag(params);
}

void CIhmParamFbdTimerAc::StoreParams(ParamBlock& params)
{
    StorePreset(m_on, params, m_unitIndex == 0);
    StorePreset(m_off, params, m_unitIndex == 0);
    SetParamValue("P2_UNITE", TimeUnitCodeFromIndex(m_unitIndex), params);
    SetPowerCutRetentionParam(params, m_retention);
    StoreLockedFlag(params);
}

void CIhmParamFbdTimerAc::OnInitDialog()
{
    CIhmParamTimerPage::OnInitDialog();
    // The single spin covers the whole duration, while the three spins below split it. Their
    // limits reach 9 h 59 min 59 s, that is 9 * 3600 + 59 * 60 + 59 = 35999 seconds.
    SetupSpin(m_on.ids.singleSpin, m_on.ids.rangeLabel, 0, kLongestHmsSeconds, false);
    SetupSpin(m_off.ids.singleSpin, m_off.ids.rangeLabel, 0, kLongestHmsSeconds, false);
    for (const TimerPreset* preset : {&m_on, &m_off}) {
        SetupSpin(preset->ids.hoursSpin, 0, 0, 9, true);
        SetupSpin(preset->ids.minutesSpin, 0, 0, 59, true);
        SetupSpin(preset->ids.secondsSpin, 0, 0, 59, true);
    }
    UpdateData(false);
    SetUpLockedCheck(kLocked);
    ShowPresetByUnit(m_on);
    ShowPresetByUnit(m_off);
}

bool CIhmParamFbdTimerAc::DoDataExchange(bool save)
{
    ExchangeUnitAndChecks(save, kUnitList, kRetention, kLocked);
    // The && stops at the first failure: if the on delay is refused, the off delay is not
    // exchanged and the page reports failure.
    return ExchangePreset(m_on, save) && ExchangePreset(m_off, save);
}

void CIhmParamFbdTimerAc::OnUnitChanged()
{
    UpdateData(true);
    TakeChosenUnit(kUnitList);
    // Redrawn only after the chosen unit has been taken over, since the preset display depends on
    // it.
    ShowPresetByUnit(m_on);
    ShowPresetByUnit(m_off);
}

// --- B/H -------------------------------------------------------------------------------

CIhmParamFbdTimerBh::CIhmParamFbdTimerBh(int mode, QWidget* parent)
    : CIhmParamTimerPage(kTemplate, parent), m_mode(mode)
{
    m_preset = TimerPreset(kBhPresetIds, "O2R_PS1");
    auto* grid = new QGridLayout(this);
    auto* list = AddUnitList(*grid, 0, kUnitList, 7027, kTextUnitOther);
    QGroupBox* output = AddGroup(*this, *grid, 1, kTextOutputBh);
    SetControl(34010, output);
    AddCaption(Inside(*output), 0, 0, kOnTimeStatic, kTextOnTime);
    AddPreset(Inside(*output), 1, m_preset);
    m_functionGroup = AddRadios(*grid, 6, {kFunctions[0], kFunctions[1]}, {34055, 34056});
    for (int i = 0; i < 2; ++i)
        AddPicture(*grid, 6 + i, kFunctionPictures[i], kFunctionBitmaps[i], kFunctionWidth, kFunctionHeight);
    AddCheck(*grid, 8, kRetention, kTextRetention);
    AddCheck(*grid, 9, kLocked, kLockedCheckText);
    connect(list, &QComboBox::activated, this, [this] { OnUnitChanged(); });
    connect(m_functionGroup, &QButtonGroup::idClicked, this, [this] { UpdateData(true); });
}

void CIhmParamFbdTimerBh::LoadParams(ParamBlock params)
{
    const bool fbd = IsFbdDocument();
    const int function = Coded(fbd ? "P1" : "P4_OPTION_1", params);
    // Here the code is the radio index itself, 0 or 1, with no offset. Other values, including -1
    // for an absent parameter, leave the selection alone.
    if (function == 0 || function == 1)
        m_function = function;
    m_unitIndex = TimeUnitIndexFromCode(Coded(fbd ? "P3_UNITE" : "P3_TYPE_UNITE", params));
    // The preset belongs to mode 0 only. An output value of -1 is taken as no preset, so m_preset
    // keeps what it already holds instead of loading it.
    if (m_mode == 0 && GetOutputParamValue(m_preset.output, params) != -1)
        LoadPreset(m_preset, params, m_unitIndex == 0);
    m_retention = IsPowerCutRetentionParamOn(params);
    LoadLockedFlag(params);
}

void CIhmParamFbdTimerBh::StoreParams(ParamBlock& params)
{
    const bool fbd = IsFbdDocument();
    if (m_function == 0 || m_function == 1)
        SetParamValue(fbd ? "P1" : "P4_OPTION_1", m_function, params);
    SetParamValue(fbd ? "P3_UNITE" : "P3_TYPE_UNITE", TimeUnitCodeFromIndex(m_unitIndex), params);
    if (m_mode == 0)
        StorePreset(m_preset, params, m_unitIndex == 0);
    SetPowerCutRetentionParam(params, m_retention);
    StoreLockedFlag(params);
}

// Hides the base version inside this class, so the calls in OnInitDialog come here. It works out
// the base's last argument from the id, false for the single spin and true for the split ones, and
// adds an acceleration table whose steps grow from 1 to 50.
void CIhmParamFbdTimerBh::SetupSpin(int spinId, int labelId, int minimum, int maximum)
{
    CIhmParamTimerPage::SetupSpin(spinId, labelId, minimum, maximum, spinId != m_preset.ids.singleSpin);
    if (auto* spin = Item<CIhmSpinButton>(spinId))
        spin->SetAccel({{0, 1}, {2, 10}, {3, 20}, {4, 50}});
}

void CIhmParamFbdTimerBh::OnInitDialog()
{
    CIhmParamTimerPage::OnInitDialog();
    const TimerPresetIds& ids = m_preset.ids;
    SetupSpin(ids.singleSpin, ids.rangeLabel, 0, kLongestHmsSeconds);
    SetupSpin(ids.hoursSpin, 0, 0, 9);
    SetupSpin(ids.minutesSpin, 0, 0, 59);
    SetupSpin(ids.secondsSpin, 0, 0, 59);
    if (m_mode == 0) {
        ShowPresetByUnit(m_preset);
    } else {
        // Outside mode 0 the page offers only the unit, the function and the retention, so the
        // preset's controls, its caption and the locked box disappear together. An id added to the
        // preset needs adding here too.
        for (const int id : {ids.single, ids.singleSpin, ids.rangeLabel, ids.unitLabel, kOnTimeStatic, ids.hours,
                             ids.hoursSpin, ids.minutes, ids.minutesSpin, ids.seconds, ids.secondsSpin,
                             ids.hoursLabel, ids.minutesLabel, ids.secondsLabel, kLocked})
            ShowControl(id, false);
    }
    SetUpLockedCheck(kLocked);
    UpdateData(false);
}

bool CIhmParamFbdTimerBh::DoDataExchange(bool save)
{
    ExchangeUnitAndChecks(save, kUnitList, kRetention, kLocked);
    if (save)
        m_function = RadioIndex(m_functionGroup);
    else
        CheckRadio(m_functionGroup, m_function);
    // When the mode has no preset, its hidden controls are not exchanged, so their contents cannot
    // make the page fail.
    return m_mode != 0 || ExchangePreset(m_preset, save);
}

void CIhmParamFbdTimerBh::OnUnitChanged()
{
    UpdateData(true);
    TakeChosenUnit(kUnitList);
    if (m_mode == 0)
        ShowPresetByUnit(m_preset);
}

// --- BW --------------------------------------------------------------------------------

CIhmParamFbdTimerBw::CIhmParamFbdTimerBw(QWidget* parent) : CIhmParamTimerPage(kTemplate, parent)
{
    auto* grid = new QGridLayout(this);
    QGroupBox* pulse = AddGroup(*this, *grid, 0, kTextPulseWhen);
    SetControl(34026, pulse);
    // The radio ids double as the ids of their texts, hence the casts. No signal is connected: the
    // choice is picked up when DoDataExchange runs with save set.
    m_edgeGroup = AddRadios(Inside(*pulse), 0, {kEdges[0], kEdges[1], kEdges[2]},
                            {std::uint32_t(kEdges[0]), std::uint32_t(kEdges[1]), std::uint32_t(kEdges[2])});
}

void CIhmParamFbdTimerBw::LoadParams(ParamBlock params)
{
    // The codes run opposite to the radios: 3, 2 and 1 select indexes 0, 1 and 2. Any other code
    // keeps the current choice.
    switch (Coded(FunctionParam(), params)) {
    case 3:
        m_edge = 0;
        break;
    case 2:
        m_edge = 1;
        break;
    case 1:
        m_edge = 2;
        break;
    default:
        break;
    }
}

void CIhmParamFbdTimerBw::StoreParams(ParamBlock& params)
{
    if (m_edge >= 0 && m_edge <= 2)
        SetParamValue(FunctionParam(), 3 - m_edge, params);
}

bool CIhmParamFbdTimerBw::DoDataExchange(bool save)
{
    if (save)
        m_edge = RadioIndex(m_edgeGroup);
    else
        CheckRadio(m_edgeGroup, m_edge);
    return true;
}

// --- LI --------------------------------------------------------------------------------

CIhmParamFbdTimerLi::CIhmParamFbdTimerLi(QWidget* parent) : CIhmParamTimerPage(kTemplate, parent)
{
    // The on and off presets pass 1 here, in line with the minimum of 1 that OnInitDialog gives
    // their single spins. The duration and the count start from 0.
    m_on = TimerPreset(kFirstPresetIds, "O2R_PS1", 1);
    m_off = TimerPreset(kSecondPresetIds, "O4R_PS2", 1);
    m_duration = TimerPreset(kDurationIds, "O6R_PS3");
    // The count and the duration share one output parameter. The flash mode decides which of them
    // it holds, so load and store must handle only the preset that matches the mode.
    m_count = TimerPreset(kCountIds, "O6R_PS3");
    auto* grid = new QGridLayout(this);
    auto* list = AddUnitList(*grid, 0, kUnitList, 7026, kTextUnitOther);
    QGroupBox* output = AddGroup(*this, *grid, 1, kTextOutputLi);
    SetControl(8650, output);
    AddCaption(Inside(*output), 0, 0, 8663, kTextOnTime);
    AddPreset(Inside(*output), 1, m_on);
    AddCaption(Inside(*output), 4, 0, 8664, kTextOffTime);
    AddPreset(Inside(*output), 5, m_off);
    m_startGroup = AddRadios(*grid, 10, {kStarts[0], kStarts[1]}, {41357, 41358});
    for (int i = 0; i < 2; ++i)
        AddPicture(*grid, 10 + i, kStartPictures[i], kStartBitmaps[i], kFlasherWidth, kFlasherHeight);
    m_flashGroup = AddRadios(*grid, 12, {kFlashModes[0], kFlashModes[1], kFlashModes[2]}, {34046, 34048, 34050});
    AddPreset(*grid, 15, m_count);
    AddPreset(*grid, 16, m_duration);
    AddCheck(*grid, 19, kRetention, kTextRetention);
    AddCheck(*grid, 20, kLocked, kLockedCheckText);
    connect(list, &QComboBox::activated, this, [this] { OnUnitChanged(); });
    const auto clicked = [this] {
        // The members must be refreshed first, because ShowAndEnable decides from m_flashMode,
        // which the click may just have changed.
        UpdateData(true);
        ShowAndEnable();
    };
    connect(m_startGroup, &QButtonGroup::idClicked, this, clicked);
    connect(m_flashGroup, &QButtonGroup::idClicked, this, clicked);
    for (const int id : {kRetention, kLocked})
        connect(Item<QCheckBox>(id), &QCheckBox::clicked, this, clicked);
}

void CIhmParamFbdTimerLi::LoadParams(ParamBlock params)
{
    m_unitIndex = TimeUnitIndexFromCode(Coded("P3_UNITE", params));
    // P1 is decoded before the shared output is read, since it tells what that output means: 1 a
    // count, 2 a duration, 3 neither. The count is loaded with false because it is not a time.
    switch (Coded("P1", params)) {
    case 1:
        m_flashMode = 0;
        LoadPreset(m_count, params, false);
        break;
    case 2:
        m_flashMode = 1;
        LoadPreset(m_duration, params, true);
        break;
    case 3:
        m_flashMode = 2;
        break;
    default:
        break;
    }
    const int start = Coded("P4_DEMARRAGE", params);
    if (start >= 0)
        m_start = start == 0 ? 1 : 0;
    LoadPreset(m_on, params, true);
    LoadPreset(m_off, params, true);
    m_retention = IsPowerCutRetentionParamOn(params);
    LoadLockedFlag(params);
}

void CIhmParamFbdTimerLi::StoreParams(ParamBlock& params)
{
    const bool join = m_unitIndex == 0;
    StorePreset(m_on, params, join);
    StorePreset(m_off, params, join);
    // Writes the mode and its own preset as a pair. Index 1, for example, stores P1 = 2 and the
    // duration in O6R_PS3. Index 2 stores P1 = 3 and leaves O6R_PS3 untouched. Storing both
    // presets would let the later one overwrite the other.
    switch (m_flashMode) {
    case 0:
        SetParamValue("P1", 1, params);
        StorePreset(m_count, params, false);
        break;
    case 1:
        SetParamValue("P1", 2, params);
        StorePreset(m_duration, params, join);
        break;
    case 2:
        SetParamValue("P1", 3, params);
        break;
    default:
        break;
    }
    SetParamValue("P4_DEMARRAGE", m_start == 1 ? 0 : 1, params);
    SetParamValue("P3_UNITE", TimeUnitCodeFromIndex(m_unitIndex), params);
    SetPowerCutRetentionParam(params, m_retention);
    StoreLockedFlag(params);
}

void CIhmParamFbdTimerLi::OnInitDialog()
{
    CIhmParamTimerPage::OnInitDialog();
    SetupSpin(m_on.ids.singleSpin, m_on.ids.rangeLabel, 1, kLongestHmsSeconds, false);
    SetupSpin(m_off.ids.singleSpin, m_off.ids.rangeLabel, 1, kLongestHmsSeconds, false);
    SetupSpin(m_duration.ids.singleSpin, m_duration.ids.rangeLabel, 0, kLongestHmsSeconds, false);
    SetupSpin(m_count.ids.singleSpin, m_count.ids.rangeLabel, 0, kLongestHmsSeconds, false);
    for (const TimerPreset* preset : {&m_on, &m_off, &m_duration}) {
        SetupSpin(preset->ids.hoursSpin, 0, 0, 9, true);
        SetupSpin(preset->ids.minutesSpin, 0, 0, 59, true);
        SetupSpin(preset->ids.secondsSpin, 0, 0, 59, true);
    }
    SetUpLockedCheck(kLocked);
    // Needs the loaded unit and flash mode, so it reads the members directly; the controls receive
    // their values just after.
    ShowAndEnable();
    UpdateData(false);
}

void CIhmParamFbdTimerLi::ShowAndEnable()
{
    // Visibility follows the unit and enabling follows the flash mode. The duration is enabled for
    // index 1 and the count for index 0, so index 2 disables both. The count has no unit and is
    // skipped in this first loop.
    for (const TimerPreset* preset : {&m_on, &m_off, &m_duration})
        ShowPresetByUnit(*preset);
    const TimerPresetIds& d = m_duration.ids;
    for (const int id : {d.single, d.rangeLabel, d.singleSpin, d.unitLabel, d.hoursLabel, d.hours, d.hoursSpin,
                         d.minutesLabel, d.minutes, d.minutesSpin, d.secondsLabel, d.seconds, d.secondsSpin})
        EnableControl(id, m_flashMode == 1);
    for (const int id : {m_count.ids.singleSpin, m_count.ids.single, m_count.ids.rangeLabel})
        EnableControl(id, m_flashMode == 0);
}

bool CIhmParamFbdTimerLi::DoDataExchange(bool save)
{
    ExchangeUnitAndChecks(save, kUnitList, kRetention, kLocked);
    if (save) {
        m_start = RadioIndex(m_startGroup);
        m_flashMode = RadioIndex(m_flashGroup);
    } else {
        CheckRadio(m_startGroup, m_start);
        CheckRadio(m_flashGroup, m_flashMode);
    }
    // The presets are exchanged in this order until one fails; those after it are then skipped.
    // The start and flash choices have already been exchanged by that point.
    return ExchangePreset(m_on, save) && ExchangePreset(m_duration, save) && ExchangePreset(m_off, save) &&
           ExchangePreset(m_count, save);
}

void CIhmParamFbdTimerLi::OnUnitChanged()
{
    UpdateData(true);
    TakeChosenUnit(kUnitList);
    ShowAndEnable();
    // Writes the members back once the display has switched, so the controls now shown hold the
    // current values under the new unit.
    UpdateData(false);
}

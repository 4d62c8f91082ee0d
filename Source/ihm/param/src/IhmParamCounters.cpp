/*
 * Holds two parameter pages, one for a counter and one for an hour meter. On both, LoadParams
 * copies the block's parameters into members, OnInitDialog builds the controls and shows those
 * members, Exchange moves and checks the values, and StoreParams writes them back. Fields lists
 * the plain parameters once for loading and storing, while power-cut retention and the locked flag
 * go through helpers of their own. The controls must exist before UpdateData runs, because
 * Exchange addresses them by id.
 */
#include "param/IhmParamCounters.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "app/BaseRessources.h"
#include "dialogs/DialogHelpers.h"

namespace {

constexpr int kCountGroup = 34010;
constexpr int kCycleGroup = 34011;
constexpr int kPresetLabel = 1279;

}  // namespace

// The pulse starts at 0 for the high-speed kind and at 1 otherwise; LoadParams raises a 0 for the
// high-speed kind.
CIhmParamFbdCounter::CIhmParamFbdCounter(bool highSpeed)
    : CIhmParamFormPage(2017), pulse(highSpeed ? 0 : 1), m_highSpeed(highSpeed)
{
}

// Ties parameter names to members for both directions, so an entry added here is loaded and stored
// alike. The entries point into this object and must not outlive it.
std::array<ParamFieldSpec, 4> CIhmParamFbdCounter::Fields()
{
    return {{{"P1", ParamPlace::Param, ParamEncoding::Signed16, &pulse},
             {"P2", ParamPlace::Param, ParamEncoding::Choice01, &direction},
             {"P3", ParamPlace::Param, ParamEncoding::Choice01, &cycle},
             {"O2R_PS1", ParamPlace::Ps, ParamEncoding::Signed16, &preset}}};
}

void CIhmParamFbdCounter::LoadParams(ParamBlock params)
{
    LoadParamFields(Fields(), params);
    // A high-speed counter stored with 0 opens with 1, the lowest pulse that Exchange accepts. For
    // the other kind a stored 0 stays and is refused at OK.
    if (m_highSpeed && pulse == 0)
        pulse = 1;
    retention = IsPowerCutRetentionParamOn(params);
    LoadLockedFlag(params);
}

void CIhmParamFbdCounter::StoreParams(ParamBlock& params)
{
    StoreParamFields(Fields(), params);
    SetPowerCutRetentionParam(params, retention);
    StoreLockedFlag(params);
}

void CIhmParamFbdCounter::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    auto* count = new QGroupBox(LoadShellString(34013), this);
    auto* countColumn = new QVBoxLayout(count);
    Register(kCountGroup, count);
    AddRadios({{kDirectionUp, 34239}, {kDirectionDown, 34240}}, countColumn);
    AddLabel(kPresetLabel, LoadShellString(34031), countColumn);
    // The bounds given to the field are those Exchange checks, here and for the pulse; change them
    // together.
    AddSpinEdit(kPresetEdit, kPresetSpin, kPresetRange, 0, kPresetMaximum, countColumn);

    auto* cycleBox = new QGroupBox(LoadShellString(34241), this);
    auto* cycleColumn = new QVBoxLayout(cycleBox);
    Register(kCycleGroup, cycleBox);
    AddRadios({{kCycleSingle, 34242}, {kCycleRepeat, 34243}}, cycleColumn);
    AddLabel(kPulseLabel, LoadShellString(34052), cycleColumn);
    // The unit on the field's row, after its range.
    QHBoxLayout* pulseRow = AddRow(cycleColumn);
    AddSpinEdit(kPulseEdit, kPulseSpin, kPulseRange, 1, kPresetMaximum, pulseRow);
    AddLabel(kPulseUnit, LoadShellString(34247), pulseRow);
    pulseRow->addStretch();

    AddCheck(kRetention, kTextRetention);
    AddLockedCheck();
    Column().addStretch();
    UpdateData(false);
    // As loaded: values the checks refuse are reported at OK, not on opening.
    UpdatePulseEnable(false);
}

// The radios give their position in the list: direction 0 is up and 1 is down, cycle 0 is single
// and 1 is repeat. Each range check follows the transfer of its own value.
void CIhmParamFbdCounter::Exchange(k52::ui::DataExchange& exchange)
{
    k52::ui::DDX_Check(exchange, kRetention, retention);
    k52::ui::DDX_Radio(exchange, {kDirectionUp, kDirectionDown}, direction);
    k52::ui::DDX_Radio(exchange, {kCycleSingle, kCycleRepeat}, cycle);
    k52::ui::DDX_Check(exchange, kIdLockedCheck, m_modificationAllowed);
    DDX_IntFormat(exchange, kPresetEdit, preset);
    k52::ui::DDV_MinMaxInt(exchange, preset, 0, kPresetMaximum);
    DDX_IntFormat(exchange, kPulseEdit, pulse);
    k52::ui::DDV_MinMaxInt(exchange, pulse, 1, kPresetMaximum);
}

void CIhmParamFbdCounter::OnClicked(int id)
{
    // Only the cycle radios affect other controls; the rest is read with the next
    // UpdateData(true).
    if (id == kCycleSingle || id == kCycleRepeat)
        UpdatePulseEnable(true);
}

void CIhmParamFbdCounter::UpdatePulseEnable(bool reread)
{
    // After a click the member cycle is still the old one, so the controls are read first.
    if (reread)
        UpdateData(true);
    const bool repetitive = cycle == 1;
    EnableControls({kPulseLabel, kPulseSpin, kPulseRange, kPulseUnit}, repetitive);
    // Read-only keeps the pulse visible in single mode. Exchange still reads and checks it, so it
    // has to stay within range.
    if (auto* edit = Item<QLineEdit>(kPulseEdit))
        edit->setReadOnly(!repetitive);
}

std::array<ParamFieldSpec, 2> CIhmParamFbdHourMeter::Fields()
{
    return {{{"O2R_PS1", ParamPlace::Ps, ParamEncoding::Signed16, &hours},
             {"O4R_PS2", ParamPlace::Ps, ParamEncoding::Signed16, &minutes}}};
}

void CIhmParamFbdHourMeter::LoadParams(ParamBlock params)
{
    LoadParamFields(Fields(), params);
    retention = IsPowerCutRetentionParamOn(params);
    LoadLockedFlag(params);
}

void CIhmParamFbdHourMeter::StoreParams(ParamBlock& params)
{
    StoreParamFields(Fields(), params);
    SetPowerCutRetentionParam(params, retention);
    StoreLockedFlag(params);
}

void CIhmParamFbdHourMeter::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    AddLabel(34031, LoadShellString(34031));
    AddLabel(1165, LoadShellString(34032));
    // The field limits match the checks in Exchange: 0 to 32767 hours and 0 to 59 minutes.
    AddSpinEdit(kHoursEdit, kHoursSpin, 1227, 0, 32767);
    AddLabel(34033, LoadShellString(34033));
    AddSpinEdit(kMinutesEdit, kMinutesSpin, 34035, 0, 59);
    AddCheck(kRetention, kTextRetention);
    AddLockedCheck();
    Column().addStretch();
    UpdateData(false);
}

void CIhmParamFbdHourMeter::Exchange(k52::ui::DataExchange& exchange)
{
    DDX_IntFormat(exchange, kHoursEdit, hours);
    k52::ui::DDV_MinMaxInt(exchange, hours, 0, 32767);
    DDX_IntFormat(exchange, kMinutesEdit, minutes);
    k52::ui::DDV_MinMaxInt(exchange, minutes, 0, 59);
    k52::ui::DDX_Check(exchange, kRetention, retention);
    k52::ui::DDX_Check(exchange, kIdLockedCheck, m_modificationAllowed);
}

void CIhmParamFbdHourMeter::OnClicked(int id)
{
    // Both boxes are taken over at once, which also runs the range checks on hours and minutes.
    if (id == kIdLockedCheck || id == kRetention)
        UpdateData(true);
}

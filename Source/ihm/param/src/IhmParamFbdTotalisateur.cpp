/*
 * Edits the mode, time unit, setpoint, retention and locked flag of a block whose setpoint can
 * also come from outside. LoadParams turns stored codes into list positions, OnInitDialog builds
 * the controls, Exchange moves values between them and the fields, and StoreParams turns the
 * positions back into codes. Unit 0 edits the setpoint as hours, minutes and seconds, the other
 * units as one number, and both forms end up in the same signed 16-bit entry. With an external
 * setpoint the page hides both forms and neither loads, checks nor stores the value.
 */
#include "param/IhmParamFbdTotalisateur.h"

#include <tuple>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlBitmap.h"
#include "controls/IhmSpinButton.h"
#include "dialogs/DialogHelpers.h"
#include "shell/TimeText.h"

namespace {

// Indexed by radio position and the inverse of ModeOfCode: code 7 loads as mode 1, and entry 1
// stores 7 again. The two must change together.
constexpr int kModeCodes[4] = {1, 7, 0, 2};
// Paired with UnitOfCode in the same way: code 6 loads as unit 2, and entry 2 gives 6 back.
constexpr int kUnitCodes[4] = {3, 2, 6, 4};
constexpr std::uint32_t kUnitCaptions[4] = {0, 41375, 41376, 41377};
constexpr int kProgramTypeFbd = 2;
// 9 h 6 min 7 s is 32400 + 360 + 7 = 32767 seconds, the largest signed 16-bit value. The limits of
// 6 and 7 in AdjustTimeBounds come from the same sum.
constexpr int kHoursMaximum = 9;

// The names depend on the program: FBD documents use the short ones.
bool FbdNames()
{
    const IFctDocument* document = GetActiveProjetDoc();
    return document && document->GetProgramType() == kProgramTypeFbd;
}

}  // namespace

CIhmParamFbdTotalisateur::CIhmParamFbdTotalisateur(int externalSetpoint)
    : CIhmParamFormPage(445), m_external(externalSetpoint)
{
}

int CIhmParamFbdTotalisateur::ModeOfCode(int code)
{
    // Just the low byte counts. An unlisted code, such as -1 seen here as 255, becomes mode 0, so
    // storing it again writes code 1.
    switch (code & 0xFF) {
    case 0:
        return 2;
    case 2:
        return 3;
    case 7:
        return 1;
    default:
        return 0;
    }
}

int CIhmParamFbdTotalisateur::CodeOfMode(int mode)
{
    return kModeCodes[mode >= 0 && mode < 4 ? mode : 0];
}

int CIhmParamFbdTotalisateur::UnitOfCode(int code)
{
    switch (code & 0xFF) {
    case 2:
        return 1;
    case 4:
        return 3;
    case 6:
        return 2;
    default:
        return 0;
    }
}

int CIhmParamFbdTotalisateur::CodeOfUnit(int unit)
{
    return kUnitCodes[unit >= 0 && unit < 4 ? unit : 0];
}

void CIhmParamFbdTotalisateur::LoadParams(ParamBlock params)
{
    const bool fbd = FbdNames();
    mode = ModeOfCode(GetParamValue(fbd ? "P1" : "P4_OPTION_1", params));
    unit = UnitOfCode(GetParamValue(fbd ? "P2_UNITE" : "P3_TYPE_UNITE", params));
    if (!m_external) {
        // A missing entry, or one holding -1, leaves setpoint as it was, and the split into hours,
        // minutes and seconds then works from that value.
        LoadParamFields({{"O2R_PS1", ParamPlace::Ps, ParamEncoding::Signed16, &setpoint}}, params);
        if (unit == 0)
            SecondsToHms(setpoint, hours, minutes, seconds);
    }
    retention = IsPowerCutRetentionParamOn(params);
    LoadLockedFlag(params);
}

void CIhmParamFbdTotalisateur::StoreParams(ParamBlock& params)
{
    const bool fbd = FbdNames();
    SetParamValue(fbd ? "P1" : "P4_OPTION_1", CodeOfMode(mode), params);
    SetParamValue(fbd ? "P2_UNITE" : "P3_TYPE_UNITE", CodeOfUnit(unit), params);
    if (!m_external) {
        // The three time fields must be folded into setpoint first, because setpoint is what the
        // table below stores.
        if (unit == 0)
            HmsToSeconds(hours, minutes, seconds, setpoint);
        StoreParamFields({{"O2R_PS1", ParamPlace::Ps, ParamEncoding::Signed16, &setpoint}}, params);
    }
    SetPowerCutRetentionParam(params, retention);
    StoreLockedFlag(params);
}

void CIhmParamFbdTotalisateur::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    QHBoxLayout* top = AddRow();
    auto* picture = new CIhmCtrlBitmap(this);
    picture->setMinimumSize(160, 50);
    Register(kPicture, picture, top);
    AddLabel(8253, LoadShellString(41334), top);
    AddRadios({{7013, 41335}, {7014, 41336}, {7015, 41337}, {7016, 41338}}, top);
    QHBoxLayout* labels = AddRow();
    for (const auto& [id, text] : {std::pair{7023, 41340}, std::pair{7024, 41341}, std::pair{7025, 41342}})
        AddLabel(id, LoadShellString(text), labels);

    QHBoxLayout* unitRow = AddRow();
    AddLabel(7026, LoadShellString(41373), unitRow);
    auto* units = new QComboBox(this);
    const QString second = LoadShellString(38200);
    // The order of the items defines the unit: the index is what CodeOfUnit translates, and index
    // 0 is the one edited as hours, minutes and seconds.
    units->addItems({second, QStringLiteral("0.1") + second, LoadShellString(41359),
                     QStringLiteral("1 ") + LoadShellString(38201)});
    Register(kUnitList, units, unitRow);
    connect(units, &QComboBox::activated, this, [this](int index) {
        UpdateData(true);
        unit = index;
        ShowByUnit();
    });

    QHBoxLayout* setpointRow = AddRow();
    AddLabel(7007, LoadShellString(41330), setpointRow);
    AddSpinEdit(kSetpointEdit, kSetpointSpin, 1227, 0, 32767, setpointRow);
    AddLabel(kUnitCaption, QString(), setpointRow);
    QHBoxLayout* timeRow = AddRow();
    for (const auto& [label, text, edit, spin, maximum] :
         {std::tuple{8633, 41370, kHoursEdit, kHoursSpin, kHoursMaximum},
          std::tuple{8634, 41371, kMinutesEdit, kMinutesSpin, 59},
          std::tuple{8635, 41372, kSecondsEdit, kSecondsSpin, 59}}) {
        AddLabel(label, LoadShellString(text), timeRow);
        AddSpinEdit(edit, spin, 0, 0, maximum, timeRow);
        Item<CIhmSpinButton>(spin)->SetWrap(true);
        // AddEdit has already connected a plain exchange to this signal. Qt calls slots in
        // connection order, so the bounds are adjusted after that exchange.
        connect(Item<QLineEdit>(edit), &QLineEdit::editingFinished, this, [this] { AdjustTimeBounds(); });
    }
    AddCheck(kRetention, kTextRetention);
    AddLockedCheck();
    if (m_external)
        GetDlgItem(kIdLockedCheck)->hide();
    Column().addStretch();
    // Setting the index from code does not emit activated, so the handler above does not run here.
    units->setCurrentIndex(unit);
    ShowByUnit();
    UpdateData(false);
    ShowModePicture();
}

void CIhmParamFbdTotalisateur::ShowByUnit()
{
    const std::initializer_list<int> time = {8633, kHoursEdit, kHoursSpin, 8634, kMinutesEdit,
                                             kMinutesSpin, 8635, kSecondsEdit, kSecondsSpin};
    const std::initializer_list<int> single = {7007, kSetpointEdit, kSetpointSpin, kUnitCaption, 1227};
    if (m_external) {
        ShowControls(time, false);
        ShowControls(single, false);
        return;
    }
    ShowControls(time, unit == 0);
    ShowControls(single, unit != 0);
    // The setpoint caption serves both forms, so it is shown again after the single group was
    // hidden for unit 0.
    ShowControls({7007}, true);
    if (auto* caption = Item<QLabel>(kUnitCaption))
        caption->setText(unit > 0 && unit < 4 ? LoadShellString(kUnitCaptions[unit]) : QString());
}

void CIhmParamFbdTotalisateur::ShowModePicture()
{
    if (auto* picture = qobject_cast<CIhmCtrlBitmap*>(GetDlgItem(kPicture)))
        picture->SetBitmapId(kModePictures[mode >= 0 && mode < 4 ? mode : 0]);
}

void CIhmParamFbdTotalisateur::AdjustTimeBounds()
{
    // The first pass reads the hours and minutes that decide the bounds; if it succeeds, a second
    // pass checks the typed values against the new bounds. With 9 h 30 min typed, 30 passes while
    // the limit is 59, the limit drops to 6, and the second pass refuses it. After a failed first
    // pass the second is skipped.
    const bool read = UpdateData(true);
    m_minutesMaximum = hours == kHoursMaximum ? 6 : 59;
    // At 9 h 5 min even 59 s makes only 32759, so the seconds are limited to 7 from minute 6 on.
    m_secondsMaximum = hours == kHoursMaximum && minutes > 5 ? 7 : 59;
    // The arrows take the new range; the typed value stays for the check to judge.
    const auto narrow = [this](int spinId, int maximum) {
        auto* spin = Item<CIhmSpinButton>(spinId);
        if (!spin)
            return;
        QLineEdit* buddy = spin->GetBuddy();
        const QString typed = buddy ? buddy->text() : QString();
        spin->SetRange32(0, maximum);
        if (buddy)
            buddy->setText(typed);
    };
    narrow(kMinutesSpin, m_minutesMaximum);
    narrow(kSecondsSpin, m_secondsMaximum);
    if (read)
        UpdateData(true);
}

// The list is exchanged before the unit is tested, so a save reads and checks the fields of the
// unit just chosen. The fields of the other form are left alone.
void CIhmParamFbdTotalisateur::Exchange(k52::ui::DataExchange& exchange)
{
    k52::ui::DDX_Radio(exchange, {7013, 7014, 7015, 7016}, mode);
    k52::ui::DDX_ListIndex(exchange, kUnitList, unit);
    if (!m_external) {
        if (unit == 0) {
            DDX_IntFormat(exchange, kHoursEdit, hours);
            k52::ui::DDV_MinMaxInt(exchange, hours, 0, kHoursMaximum);
            DDX_IntFormat(exchange, kMinutesEdit, minutes);
            k52::ui::DDV_MinMaxInt(exchange, minutes, 0, m_minutesMaximum);
            DDX_IntFormat(exchange, kSecondsEdit, seconds);
            k52::ui::DDV_MinMaxInt(exchange, seconds, 0, m_secondsMaximum);
        } else {
            DDX_IntFormat(exchange, kSetpointEdit, setpoint);
            k52::ui::DDV_MinMaxInt(exchange, setpoint, 0, 32767);
        }
    }
    k52::ui::DDX_Check(exchange, kRetention, retention);
    k52::ui::DDX_Check(exchange, kIdLockedCheck, m_modificationAllowed);
}

void CIhmParamFbdTotalisateur::OnClicked(int id)
{
    if (id >= kFirstModeRadio && id < kFirstModeRadio + 4) {
        // The radios must be read into mode first, since the picture is chosen from mode.
        UpdateData(true);
        ShowModePicture();
    } else if (id == kRetention || id == kIdLockedCheck) {
        UpdateData(true);
    }
}

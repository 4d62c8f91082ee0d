/*
 * Parameter pages for blocks set by plain numbers: a gain with limits, a constant and a PWM
 * output. LoadParams copies the parameter block into members, OnInitDialog builds the controls and
 * ends with UpdateData(false) to fill them, Exchange moves values between controls and members in
 * either direction, and StoreParams writes the members back. Where a page has a Fields table,
 * loading and storing both go through it, so that names and encodings cannot drift apart. The
 * members are ints, while the block holds signed 16 bit numbers, except for a constant in 32 bit
 * mode.
 */
#include "param/IhmParamNumeric.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "dialogs/DialogHelpers.h"
#include "platform/MessageBox.h"

namespace {

// The fields are stored as Signed16, so input is held to -32768...32767; a wider bound would let
// in numbers that the block cannot hold.
constexpr int kMin16 = std::numeric_limits<std::int16_t>::min();
constexpr int kMax16 = std::numeric_limits<std::int16_t>::max();

}  // namespace

// Returns false for text that is not a number yet (empty, a lone sign, letters), so that the
// caller can stay quiet while the user is still typing. Digits too long for 64 bits still count as
// a number: twenty nines give the long long maximum, and the same with a minus sign the minimum.
// Use the value only after a true result, as a failed conversion may have set it to 0.
bool ReadTypedNumber(const QString& text, long long& value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QStringLiteral("-"))
        return false;
    bool ok = false;
    value = trimmed.toLongLong(&ok);
    // The conversion fails both for letters and for overflow; only the digit pattern below tells
    // the two apart.
    if (!ok) {
        // Too long for 64 bits: as far beyond the range as its sign says.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (!digits.match(trimmed).hasMatch())
            return false;
        value = trimmed.startsWith(u'-') ? std::numeric_limits<long long>::min()
                                         : std::numeric_limits<long long>::max();
    }
    return true;
}

// --- Gain --------------------------------------------------------------------

std::array<ParamFieldSpec, 5> CIhmParamFbdGain::Fields()
{
    // Each entry points at a member of this page, so a table is good only while the page lives. It
    // is built anew for each load or store.
    return {{{"P1", ParamPlace::Param, ParamEncoding::Signed16, &a},
             {"P2", ParamPlace::Param, ParamEncoding::Signed16, &b},
             {"P3", ParamPlace::Param, ParamEncoding::Signed16, &c},
             {"P4", ParamPlace::Param, ParamEncoding::Signed16, &upper},
             {"P5", ParamPlace::Param, ParamEncoding::Signed16, &lower}}};
}

void CIhmParamFbdGain::LoadParams(ParamBlock params)
{
    LoadParamFields(Fields(), params);
    LoadLockedFlag(params);
}

void CIhmParamFbdGain::StoreParams(ParamBlock& params)
{
    StoreParamFields(Fields(), params);
    StoreLockedFlag(params);
}

// Returns 1 to accept and 0 to refuse. The fields are read first, so that the limits compared are
// those on screen and not the ones loaded. Equal limits pass: 100 and 100 is accepted, upper 99
// with lower 100 is refused.
int CIhmParamFbdGain::CheckParams()
{
    if (!UpdateData(true))
        return 0;
    if (upper < lower) {
        k52::platform::AppMessageBox(LoadShellString(kTextLimitsReversed),
                                     k52::platform::kMbOk | k52::platform::kMbIconStop);
        return 0;
    }
    return 1;
}

void CIhmParamFbdGain::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    const QString range = RangeMessage(kTextRangeLabel, kMin16, kMax16);
    auto* gain = new QGroupBox(LoadShellString(34064), this);
    auto* gainColumn = new QVBoxLayout(gain);
    Register(34010, gain);
    struct Row {
        int labelId;
        int editId;
        int rangeId;
        QVBoxLayout* column;
    };
    auto* limits = new QGroupBox(LoadShellString(34068), this);
    auto* limitsColumn = new QVBoxLayout(limits);
    for (const Row& row : {Row{34065, kEditA, 1227, gainColumn}, Row{34066, kEditB, 34035, gainColumn},
                           Row{34067, kEditC, 34036, gainColumn}, Row{34069, kEditUpper, 1233, limitsColumn},
                           Row{34070, kEditLower, 34143, limitsColumn}}) {
        AddLabel(row.labelId, LoadShellString(row.labelId), row.column);
        AddEdit(row.editId, row.column);
        AddLabel(row.rangeId, range, row.column);
        // Only this field gets an extra label, and it is also the one with its own check in
        // Exchange.
        if (row.editId == kEditB)
            AddLabel(34144, LoadShellString(34144), row.column);
    }
    Register(34011, limits);
    AddLockedCheck();
    Column().addStretch();
    UpdateData(false);
}

// Each value is checked right after its own transfer, so a refusal concerns the field just read.
// The bounds must stay those that OnInitDialog prints in the range labels.
void CIhmParamFbdGain::Exchange(k52::ui::DataExchange& exchange)
{
    DDX_IntFormat(exchange, kEditA, a);
    k52::ui::DDV_MinMaxInt(exchange, a, kMin16, kMax16);
    DDX_IntFormat(exchange, kEditB, b);
    DDV_NonZeroMinMax(exchange, b, kMin16, kMax16);
    DDX_IntFormat(exchange, kEditC, c);
    k52::ui::DDV_MinMaxInt(exchange, c, kMin16, kMax16);
    DDX_IntFormat(exchange, kEditUpper, upper);
    k52::ui::DDV_MinMaxInt(exchange, upper, kMin16, kMax16);
    DDX_IntFormat(exchange, kEditLower, lower);
    k52::ui::DDV_MinMaxInt(exchange, lower, kMin16, kMax16);
    k52::ui::DDX_Check(exchange, kIdLockedCheck, m_modificationAllowed);
}

// --- Constant ----------------------------------------------------------------

void CIhmParamFbdInConst::LoadParams(ParamBlock params)
{
    const std::int32_t stored = params.Entries[kParamBlockPsBase].Val;
    // In 16 bit mode only the low half counts and its top bit is the sign: a stored 65535 is read
    // as -1.
    value = m_is32Bit ? stored : static_cast<std::int16_t>(stored);
    LoadLockedFlag(params);
}

void CIhmParamFbdInConst::StoreParams(ParamBlock& params)
{
    // An entry whose Nom is not set is left as it is. In 16 bit mode the value is narrowed as in
    // LoadParams, so 40000 would be written as -25536.
    if (params.Entries[kParamBlockPsBase].Nom)
        params.Entries[kParamBlockPsBase].Val = m_is32Bit ? value : static_cast<std::int16_t>(value);
    StoreLockedFlag(params);
}

void CIhmParamFbdInConst::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    AddLabel(34175, LoadShellString(34175));
    AddSpinEdit(kValueEdit, kValueSpin, 1227, m_minimum, m_maximum);
    // textChanged also fires when code sets the text, which is why OnValueChanged needs its
    // guards.
    connect(Item<QLineEdit>(kValueEdit), &QLineEdit::textChanged, this, [this] { OnValueChanged(); });
    AddLockedCheck();
    Column().addStretch();
    UpdateData(false);
}

void CIhmParamFbdInConst::Exchange(k52::ui::DataExchange& exchange)
{
    DDX_IntFormat(exchange, kValueEdit, value);
    // This runs in both directions, after the transfer, so the host's comment follows the value on
    // filling as well as on reading: 5 gives "NUM = 5". The range is not checked here but in
    // OnValueChanged, as the text changes.
    if (GetFonction())
        SetHostAutoComment(QStringLiteral("NUM = %1").arg(value));
    k52::ui::DDX_Check(exchange, kIdLockedCheck, m_modificationAllowed);
}

void CIhmParamFbdInConst::OnClicked(int id)
{
    if (id == kIdLockedCheck)
        UpdateData(true);
}

// Puts a number outside the range back to the nearer bound. With bounds 0 and 100, typing 250
// shows the message and leaves 100, and typing -5 leaves 0. Text that is no number yet is left
// alone.
void CIhmParamFbdInConst::OnValueChanged()
{
    auto* edit = Item<QLineEdit>(kValueEdit);
    long long typed = 0;
    if (m_checkingValue || !edit || !ReadTypedNumber(edit->text(), typed))
        return;
    if (typed >= m_minimum && typed <= m_maximum)
        return;
    m_checkingValue = true;
    {
        // The box takes the focus: the field's end of edit must not read
        // the bad text again and say a second, wrong thing.
        const QSignalBlocker quiet(edit);
        k52::platform::AppMessageBox(RangeMessage(kTextRangeMessage, m_minimum, m_maximum), k52::platform::kMbOk);
        edit->setText(QString::number(typed < m_minimum ? m_minimum : m_maximum));
    }
    // The new text was set with signals blocked, so the member must be read explicitly.
    // m_checkingValue is still set, so a text change caused by this read does not start the check
    // again.
    UpdateData(true);
    m_checkingValue = false;
}

// --- PWM output --------------------------------------------------------------

std::array<ParamFieldSpec, 2> CIhmParamFbdOutPWM::Fields()
{
    // The numerator has no entry, so it is neither loaded nor stored here. m_physicalOutput has no
    // control on this page and passes from load to store unchanged by it.
    return {{{"P1_N0_SORTIE_PHYSIQUE", ParamPlace::Param, ParamEncoding::Signed16, &m_physicalOutput},
             {"P2_GAIN_DEN", ParamPlace::Param, ParamEncoding::Signed16, &denominator}}};
}

void CIhmParamFbdOutPWM::LoadParams(ParamBlock params)
{
    LoadParamFields(Fields(), params);
    LoadLockedFlag(params);
}

void CIhmParamFbdOutPWM::StoreParams(ParamBlock& params)
{
    StoreParamFields(Fields(), params);
    StoreLockedFlag(params);
}

void CIhmParamFbdOutPWM::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    auto* gain = new QGroupBox(LoadShellString(34071), this);
    auto* column = new QVBoxLayout(gain);
    Register(34010, gain);
    AddLabel(34065, LoadShellString(34065), column);
    // The numerator is for display only, whatever the document mode.
    AddEdit(kNumeratorEdit, column)->setEnabled(false);
    AddLabel(1227, QStringLiteral("%"), column);
    AddLabel(34066, LoadShellString(34066), column);
    AddEdit(kDenominatorEdit, column)->setEnabled(GetDocMode() == kModeEdition);
    AddLabel(34035, RangeMessage(kTextRangeLabel, kDenominatorMinimum, kMax16), column);
    AddLabel(34144, LoadShellString(34144), column)->hide();
    Column().addStretch();
    UpdateData(false);
}

void CIhmParamFbdOutPWM::Exchange(k52::ui::DataExchange& exchange)
{
    DDX_IntFormat(exchange, kNumeratorEdit, numerator);
    k52::ui::DDV_MinMaxInt(exchange, numerator, 0, kMax16);
    DDX_IntFormat(exchange, kDenominatorEdit, denominator);
    // The same two bounds are printed by the range label in OnInitDialog; change them together.
    DDV_NonZeroMinMax(exchange, denominator, kDenominatorMinimum, kMax16);
}

/*
 * Asks the user for a value to force, either a whole number within bounds or an on/off state, in
 * two small modal dialogs. The two Ask functions at the end build a dialog on the main window,
 * seed it with the caller's value, run it, and write the answer back only when it ends with OK.
 * Inside a dialog, DoDataExchange moves the value between the controls and a member, and OnOK
 * closes only if that exchange succeeds.
 */
#include "dialogs/IhmDlgForcage.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/BaseRessources.h"
#include "controls/IhmSpinButton.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/DataExchange.h"

namespace {
constexpr std::uint32_t kTextAnalogTitle = 36034;
constexpr std::uint32_t kTextPermanentTitle = 36109;
constexpr std::uint32_t kTextCancel = 36016;

// Keeps the low 16 bits and reads them as signed: 40000 becomes -25536 and 65535 becomes -1.
std::int32_t As16(std::int32_t value)
{
    return static_cast<std::int16_t>(value);
}

// Step 1 at once, 10 after 1 s, 100 after 3 s, 1000 after 5 s.
const std::vector<SpinAccel> kForcingAccel{{0, 1}, {1, 10}, {3, 100}, {5, 1000}};

// Registers both buttons under the standard ids. Cancel gets no text here: each dialog's
// OnInitDialog sets it.
QPushButton* AddButtons(k52::ui::Dialog& dialog, QGridLayout& layout, int row)
{
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    auto* cancel = new QPushButton(&dialog);
    dialog.SetControl(k52::ui::kIdOk, ok);
    dialog.SetControl(k52::ui::kIdCancel, cancel);
    layout.addWidget(ok, row, 0);
    layout.addWidget(cancel, row, 1);
    return cancel;
}
}  // namespace

CIhmDlgForcageAnal::CIhmDlgForcageAnal(std::int32_t minimum, std::int32_t maximum, bool wide, QWidget* parent)
    : CBaseDialog(kTemplate, parent), m_b32Bit(wide ? 1 : 0)
{
    // AsValue reads m_b32Bit, which the initializer list has already set. The bounds are narrowed
    // as the value is, so they are compared on the same terms.
    m_nMax = AsValue(maximum);
    m_nMin = AsValue(minimum);
    m_nValue = m_nMin;
    auto* layout = new QGridLayout(this);
    auto* edit = new QLineEdit(this);
    auto* spin = new CIhmSpinButton(this);
    SetControl(kValue, edit);
    SetControl(kSpin, spin);
    layout->addWidget(edit, 0, 0);
    layout->addWidget(spin, 0, 1);
    AddButtons(*this, *layout, 1);
}

std::int32_t CIhmDlgForcageAnal::AsValue(std::int32_t value) const
{
    return m_b32Bit ? value : As16(value);
}

void CIhmDlgForcageAnal::SetValueType(std::int32_t value)
{
    m_nValue = AsValue(value);
}

void CIhmDlgForcageAnal::GetValue(std::int32_t& value) const
{
    value = AsValue(m_nValue);
}

CIhmSpinButton& CIhmDlgForcageAnal::Spin() const
{
    return *Item<CIhmSpinButton>(kSpin);
}

bool CIhmDlgForcageAnal::OnInitDialog()
{
    setWindowTitle(LoadShellString(kTextAnalogTitle));
    k52::ui::SetControlText(*this, k52::ui::kIdCancel, LoadShellString(kTextCancel));
    m_rcWindow = QRect();
    CIhmSpinButton& spin = Spin();
    // The spin needs its buddy field, steps and range before SetPos gives it a position in that
    // range further down.
    spin.SetBuddy(Item<QLineEdit>(kValue));
    spin.SetAccel(kForcingAccel);
    spin.SetRange32(m_nMin, m_nMax);
    const bool result = CBaseDialog::OnInitDialog();
    spin.SetPos(m_nValue);
    return result;
}

void CIhmDlgForcageAnal::DoDataExchange(k52::ui::DataExchange& exchange)
{
    // A cancelled dialog keeps its last value, and a half-typed or out-of-range text is not
    // checked on the way out.
    if (exchange.IsSaving() && m_bCancelled)
        return;
    k52::ui::DDX_Text(exchange, kValue, m_nValue);
    k52::ui::DDV_MinMaxInt(exchange, m_nValue, m_nMin, m_nMax);
}

void CIhmDlgForcageAnal::OnOK()
{
    if (!UpdateData(true))
        return;
    m_rcWindow = frameGeometry();
    EndDialog(k52::ui::kIdOk);
}

void CIhmDlgForcageAnal::OnCancel()
{
    // Set before the dialog ends, so that a save during closing is already skipped.
    m_bCancelled = 1;
    m_rcWindow = frameGeometry();
    EndDialog(k52::ui::kIdCancel);
}

CIhmDlgForcagePermanent::CIhmDlgForcagePermanent(QWidget* parent) : CBaseDialog(kTemplate, parent)
{
    auto* layout = new QGridLayout(this);
    auto* off = new QRadioButton(this);
    auto* on = new QRadioButton(this);
    SetControl(kOff, off);
    SetControl(kOn, on);
    layout->addWidget(off, 0, 0, 1, 2);
    layout->addWidget(on, 1, 0, 1, 2);
    AddButtons(*this, *layout, 2);
}

bool CIhmDlgForcagePermanent::OnInitDialog()
{
    setWindowTitle(LoadShellString(kTextPermanentTitle));
    k52::ui::SetControlText(*this, k52::ui::kIdCancel, LoadShellString(kTextCancel));
    k52::ui::SetControlText(*this, kOff, LoadShellString(kOff));
    k52::ui::SetControlText(*this, kOn, LoadShellString(kOn));
    m_rcWindow = QRect();
    return CBaseDialog::OnInitDialog();
}

void CIhmDlgForcagePermanent::DoDataExchange(k52::ui::DataExchange& exchange)
{
    // The place in this list is the state: kOff gives 0 and kOn gives 1, so the order matters.
    k52::ui::DDX_Radio(exchange, {kOff, kOn}, m_nState);
}

void CIhmDlgForcagePermanent::OnOK()
{
    if (!UpdateData(true))
        return;
    // Nothing chosen forces ON.
    m_nState = m_nState != 0 ? 1 : 0;
    m_rcWindow = frameGeometry();
    EndDialog(k52::ui::kIdOk);
}

void CIhmDlgForcagePermanent::OnCancel()
{
    m_rcWindow = frameGeometry();
    EndDialog(k52::ui::kIdCancel);
}

// value is both the starting value and the result, and a cancel leaves it untouched.
bool CIhmForcingDialogs::AskAnalogValue(bool wide, std::int32_t minimum, std::int32_t maximum, std::int32_t& value)
{
    CIhmDlgForcageAnal dialog(minimum, maximum, wide, GetAppMainWnd());
    dialog.SetValueType(value);
    if (dialog.DoModal() != k52::ui::kIdOk)
        return false;
    dialog.GetValue(value);
    return true;
}

bool CIhmForcingDialogs::AskOnOffValue(std::int32_t& value)
{
    CIhmDlgForcagePermanent dialog(GetAppMainWnd());
    dialog.m_nState = value;
    if (dialog.DoModal() != k52::ui::kIdOk)
        return false;
    value = dialog.m_nState;
    return true;
}

// The display page's value controls: modification allowed, the number's
// format (digits, decimals, sign) and its extreme values, shown and enabled
// by the kind and the document's mode.
#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "fct/blocks/FctFbdDisplayBase.h"
#include "param/IhmParamFbdDisplay32.h"
#include "platform/MessageBox.h"

namespace {

constexpr int kModifiableCheck = 34081;
constexpr int kSignedCheck = 8704;
constexpr int kDigitsSlider = 2239;
constexpr int kDigitsEdit = 2242;
constexpr int kDecimalsSlider = 2238;
constexpr int kDecimalsEdit = 2244;
constexpr int kMinimumEdit = 8011;
constexpr int kMaximumEdit = 8012;
constexpr std::uint32_t kTextModifiable = 34081;
constexpr std::uint32_t kTextSigned = 41590;
constexpr std::uint32_t kTextRange = 37657;

}  // namespace

void CIhmParamFbdDisplay32::CreateFormatControls(QVBoxLayout& layout)
{
    const auto add = [&](int id, QWidget* control) {
        SetControl(id, control);
        layout.addWidget(control);
    };
    auto* modifiable = new QCheckBox(LoadShellString(kTextModifiable), this);
    auto* numberSigned = new QCheckBox(LoadShellString(kTextSigned), this);
    auto* digitsSlider = new QSlider(Qt::Horizontal, this);
    auto* decimalsSlider = new QSlider(Qt::Horizontal, this);
    auto* digitsEdit = new QLineEdit(this);
    auto* decimalsEdit = new QLineEdit(this);
    digitsEdit->setReadOnly(true);
    decimalsEdit->setReadOnly(true);
    add(kModifiableCheck, modifiable);
    add(kSignedCheck, numberSigned);
    add(kDigitsSlider, digitsSlider);
    add(kDigitsEdit, digitsEdit);
    add(kDecimalsSlider, decimalsSlider);
    add(kDecimalsEdit, decimalsEdit);
    add(kMinimumEdit, new QLineEdit(this));
    add(kMaximumEdit, new QLineEdit(this));

    const auto changedWithReset = [this] {
        UpdateData(true);
        ResetExtremeValues();
        UpdateData(false);
        RefreshScreen();
    };
    connect(modifiable, &QCheckBox::clicked, this, changedWithReset);
    connect(numberSigned, &QCheckBox::clicked, this, changedWithReset);
    connect(digitsSlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_exchanging || value == digits)
            return;
        SetDigits(value);
        UpdateData(false);
        RefreshScreen();
    });
    connect(decimalsSlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_exchanging || value == decimals)
            return;
        decimals = std::clamp(value, 0, digits - 1);
        UpdateData(false);
        RefreshScreen();
    });
    for (const int id : {kMinimumEdit, kMaximumEdit}) {
        connect(Item<QLineEdit>(id), &QLineEdit::editingFinished, this, [this] {
            UpdateData(true);
            if (KeepExtremesInLimits())
                CheckParams();
            RefreshScreen();
        });
    }
}

void CIhmParamFbdDisplay32::ExchangeFormat(bool save)
{
    auto* modifiable = Item<QCheckBox>(kModifiableCheck);
    if (!modifiable)
        return;
    m_exchanging = true;
    auto* numberSigned = Item<QCheckBox>(kSignedCheck);
    if (save) {
        m_modificationAllowed = modifiable->isChecked() ? 1 : 0;
        isSigned = numberSigned->isChecked() ? 1 : 0;
        // Typed extreme values are taken only when they read as numbers.
        bool ok = false;
        const int typedMinimum = Item<QLineEdit>(kMinimumEdit)->text().toInt(&ok);
        if (ok)
            minimum = typedMinimum;
        const int typedMaximum = Item<QLineEdit>(kMaximumEdit)->text().toInt(&ok);
        if (ok)
            maximum = typedMaximum;
    } else {
        modifiable->setChecked(m_modificationAllowed != 0);
        numberSigned->setChecked(isSigned != 0);
        auto* digitsSlider = Item<QSlider>(kDigitsSlider);
        digitsSlider->setRange(1, MaxDigits());
        digitsSlider->setValue(digits);
        auto* decimalsSlider = Item<QSlider>(kDecimalsSlider);
        decimalsSlider->setRange(0, std::max(0, digits - 1));
        decimalsSlider->setValue(decimals);
        Item<QLineEdit>(kDigitsEdit)->setText(QString::number(digits));
        Item<QLineEdit>(kDecimalsEdit)->setText(QString::number(decimals));
        Item<QLineEdit>(kMinimumEdit)->setText(QString::number(minimum));
        Item<QLineEdit>(kMaximumEdit)->setText(QString::number(maximum));
        m_previousMinimum = minimum;
        m_previousMaximum = maximum;
    }
    m_exchanging = false;
}

bool CIhmParamFbdDisplay32::KeepExtremesInLimits()
{
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    if (!GetLimits(lowest, highest))
        return true;
    bool inside = true;
    for (auto [value, previous] : {std::pair{&minimum, m_previousMinimum}, std::pair{&maximum, m_previousMaximum}}) {
        if ((*value < lowest || *value > highest) && *value != previous) {
            *value = previous;
            inside = false;
        }
    }
    if (inside)
        return true;
    UpdateData(false);
    k52::platform::AppMessageBox(RangeMessage(kTextRange, lowest, highest), k52::platform::kMbOk);
    return false;
}

void CIhmParamFbdDisplay32::UpdateFormatControls()
{
    if (!GetDlgItem(kModifiableCheck))
        return;
    const DisplayKindDescriptor* descriptor = GetDisplayKindDescriptor(kind);
    const bool edition = GetDocMode() == kModeEdition;
    const bool modifiableKind = descriptor && descriptor->modifiable;
    if (!modifiableKind)
        m_modificationAllowed = 0;
    GetDlgItem(kModifiableCheck)->setEnabled(edition && modifiableKind);
    const bool numeric = kind == kDisplayItemNumeric;
    if (!numeric)
        isSigned = 0;
    for (const int id : {kSignedCheck, kDigitsSlider, kDigitsEdit, kDecimalsSlider, kDecimalsEdit}) {
        GetDlgItem(id)->setVisible(numeric);
        GetDlgItem(id)->setEnabled(edition);
    }
    GetDlgItem(kDecimalsSlider)->setEnabled(edition && digits > 1);
    const bool extremes = descriptor && descriptor->extremeValues && m_modificationAllowed && edition;
    for (const int id : {kMinimumEdit, kMaximumEdit}) {
        GetDlgItem(id)->setVisible(kind > kDisplayItemCalibration);
        GetDlgItem(id)->setEnabled(extremes);
    }
}

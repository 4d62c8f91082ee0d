// The display page's value controls: modification allowed, the number's
// format (digits, decimals, sign) and its extreme values, shown and enabled
// by the kind and the document's mode.
#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "dialogs/DialogHelpers.h"
#include "fct/blocks/FctFbdDisplayBase.h"
#include "param/IhmParamFbdDisplay32.h"
#include "platform/MessageBox.h"
#include "platform/ui/ControlRegistry.h"
#include "platform/ui/DataExchange.h"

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
constexpr int kBehaviourGroup = 2247;
constexpr int kFormatGroup = 2245;
constexpr int kDigitsLabel = 2241;
constexpr int kDecimalsLabel = 2243;
constexpr int kExtremesGroup = 2240;
constexpr int kMinimumLabel = 34088;
constexpr int kMaximumLabel = 34089;
constexpr int kMinimumShown = 2262;
constexpr int kMaximumShown = 2263;
constexpr std::uint32_t kTextBehaviour = 41993;
constexpr std::uint32_t kTextFormat = 41989;
constexpr std::uint32_t kTextDigits = 41990;
constexpr std::uint32_t kTextDecimals = 41991;
constexpr std::uint32_t kTextExtremes = 41992;
constexpr std::uint32_t kTextMinimum = 41481;
constexpr std::uint32_t kTextMaximum = 41482;

// An extreme value as the controller shows it: with the decimals applied.
QString ShownValue(int value, int decimals)
{
    // Without decimals the integer is printed directly, with no detour through a double.
    if (decimals <= 0)
        return QStringLiteral("(=> %1)").arg(value);
    double scaled = value;
    for (int i = 0; i < decimals; ++i)
        scaled /= 10.0;
    return QStringLiteral("(=> %1)").arg(scaled, 0, 'f', decimals);
}

// The extreme values' edits read back with the check of every whole-number
// field of the dialogs: a text that is no number is refused with its
// message, the edit keeps the focus and the value stays as it was.
class ExtremeEdits final : public k52::ui::ControlRegistry {
public:
    ExtremeEdits(QObject& owner, std::int32_t& minimum, std::int32_t& maximum)
        : k52::ui::ControlRegistry(owner), m_minimum(minimum), m_maximum(maximum)
    {
    }

protected:
    void DoDataExchange(k52::ui::DataExchange& exchange) override
    {
        DDX_IntFormat(exchange, kMinimumEdit, m_minimum);
        DDX_IntFormat(exchange, kMaximumEdit, m_maximum);
    }

private:
    std::int32_t& m_minimum;
    std::int32_t& m_maximum;
};

}  // namespace

// Builds the three groups and connects their signals. The other methods fetch these controls by
// number, so each one they use has to be registered here.
void CIhmParamFbdDisplay32::CreateFormatControls(QVBoxLayout& layout)
{
    const auto group = [&](int id, std::uint32_t title) {
        auto* box = new QGroupBox(LoadShellString(title), this);
        SetControl(id, box);
        layout.addWidget(box);
        return new QVBoxLayout(box);
    };
    // The add helper captures this pointer by reference, so each control lands in the group
    // created last; a group must therefore exist before the first add.
    QVBoxLayout* into = nullptr;
    const auto add = [&](int id, QWidget* control) {
        SetControl(id, control);
        into->addWidget(control);
    };
    into = group(kBehaviourGroup, kTextBehaviour);
    auto* modifiable = new QCheckBox(LoadShellString(kTextModifiable), this);
    add(kModifiableCheck, modifiable);

    into = group(kFormatGroup, kTextFormat);
    auto* numberSigned = new QCheckBox(LoadShellString(kTextSigned), this);
    auto* digitsSlider = new QSlider(Qt::Horizontal, this);
    auto* decimalsSlider = new QSlider(Qt::Horizontal, this);
    auto* digitsEdit = new QLineEdit(this);
    auto* decimalsEdit = new QLineEdit(this);
    // The edits only mirror the sliders: focus given to one goes to its slider.
    digitsEdit->setReadOnly(true);
    decimalsEdit->setReadOnly(true);
    digitsEdit->setFocusProxy(digitsSlider);
    decimalsEdit->setFocusProxy(decimalsSlider);
    add(kSignedCheck, numberSigned);
    add(kDigitsLabel, new QLabel(LoadShellString(kTextDigits), this));
    add(kDigitsSlider, digitsSlider);
    add(kDigitsEdit, digitsEdit);
    add(kDecimalsLabel, new QLabel(LoadShellString(kTextDecimals), this));
    add(kDecimalsSlider, decimalsSlider);
    add(kDecimalsEdit, decimalsEdit);

    into = group(kExtremesGroup, kTextExtremes);
    add(kMinimumLabel, new QLabel(LoadShellString(kTextMinimum), this));
    add(kMinimumEdit, new QLineEdit(this));
    add(kMinimumShown, new QLabel(this));
    add(kMaximumLabel, new QLabel(LoadShellString(kTextMaximum), this));
    add(kMaximumEdit, new QLineEdit(this));
    add(kMaximumShown, new QLabel(this));

    // The boxes are read first because the sign decides the lowest limit, then both extremes are
    // replaced by the limits of the new format. The result of the read can be ignored, since the
    // reset overwrites the extremes anyway.
    const auto changedWithReset = [this] {
        UpdateData(true);
        ResetExtremeValues();
        UpdateData(false);
        RefreshScreen();
    };
    // The clicked signal comes from the user only; setChecked in ExchangeFormat does not raise it,
    // so loading a record does not reset its extremes.
    connect(modifiable, &QCheckBox::clicked, this, changedWithReset);
    connect(numberSigned, &QCheckBox::clicked, this, changedWithReset);
    connect(digitsSlider, &QSlider::valueChanged, this, [this](int value) {
        // ExchangeFormat moves the slider itself, and setRange alone can change its value. Without
        // this test such a move would be taken for a user's choice and reset the extremes.
        if (m_exchanging || value == digits)
            return;
        SetDigits(value);
        UpdateData(false);
        RefreshScreen();
    });
    connect(decimalsSlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_exchanging || value == decimals)
            return;
        // Unlike a change of digits, this keeps the extremes: they are whole numbers, and only
        // their scaled labels change.
        decimals = std::clamp(value, 0, digits - 1);
        UpdateData(false);
        RefreshScreen();
    });
    for (const int id : {kMinimumEdit, kMaximumEdit}) {
        connect(Item<QLineEdit>(id), &QLineEdit::editingFinished, this, [this] {
            // A text that is no number has been refused and stays to be mended.
            if (!UpdateData(true))
                return;
            const bool inside = KeepExtremesInLimits();
            // The labels and the values a refusal goes back to follow what
            // was just accepted, before the minimum and maximum are compared.
            UpdateData(false);
            // Skipped after a refusal, so that one edit does not bring up two messages. The result
            // is not used: a minimum that is not below the maximum is reported here but stays in
            // place.
            if (inside)
                CheckParams();
            RefreshScreen();
        });
    }
}

// Moves values between the page's members and the controls, and returns false only when an
// extreme's text was refused. Digits and decimals are not read back when saving, because the
// slider handlers have already stored them.
bool CIhmParamFbdDisplay32::ExchangeFormat(bool save)
{
    auto* modifiable = Item<QCheckBox>(kModifiableCheck);
    // Before the controls are created there is nothing to exchange, which counts as success. Past
    // this test the others are used without a check, as they are created together.
    if (!modifiable)
        return true;
    m_exchanging = true;
    bool read = true;
    auto* numberSigned = Item<QCheckBox>(kSignedCheck);
    if (save) {
        m_modificationAllowed = modifiable->isChecked() ? 1 : 0;
        isSigned = numberSigned->isChecked() ? 1 : 0;
        // A short-lived registry borrows the page's two edits, so that just these fields go
        // through the whole-number check.
        ExtremeEdits extremes(*this, minimum, maximum);
        for (const int id : {kMinimumEdit, kMaximumEdit})
            extremes.SetControl(id, GetDlgItem(id));
        read = extremes.UpdateData(true);
    } else {
        modifiable->setChecked(m_modificationAllowed != 0);
        numberSigned->setChecked(isSigned != 0);
        auto* digitsSlider = Item<QSlider>(kDigitsSlider);
        // The range has to be set before the value: a slider still limited to 5 would cut a value
        // of 8 down to 5.
        digitsSlider->setRange(1, MaxDigits());
        digitsSlider->setValue(digits);
        auto* decimalsSlider = Item<QSlider>(kDecimalsSlider);
        // One digit leaves the range 0 to 0, so no decimals can be chosen.
        decimalsSlider->setRange(0, std::max(0, digits - 1));
        decimalsSlider->setValue(decimals);
        Item<QLineEdit>(kDigitsEdit)->setText(QString::number(digits));
        Item<QLineEdit>(kDecimalsEdit)->setText(QString::number(decimals));
        Item<QLineEdit>(kMinimumEdit)->setText(QString::number(minimum));
        Item<QLineEdit>(kMaximumEdit)->setText(QString::number(maximum));
        Item<QLabel>(kMinimumShown)->setText(ShownValue(minimum, decimals));
        Item<QLabel>(kMaximumShown)->setText(ShownValue(maximum, decimals));
        // Remembers the extremes now on display as the values KeepExtremesInLimits goes back to.
        m_previousMinimum = minimum;
        m_previousMaximum = maximum;
    }
    m_exchanging = false;
    return read;
}

// Puts back an extreme that was just typed outside the limits and tells the allowed range. With
// limits 0 to 999, a minimum of 1500 typed over 100 becomes 100 again. Returns false when
// something was put back, and true when the kind has no range to check.
bool CIhmParamFbdDisplay32::KeepExtremesInLimits()
{
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    if (!GetLimits(lowest, highest))
        return true;
    const auto refused = [&](std::int32_t& value, std::int32_t previous) {
        // An unchanged value is let through even outside the limits; otherwise a record loaded
        // with such a value would raise the message when only the other extreme was edited.
        if ((value >= lowest && value <= highest) || value == previous)
            return false;
        value = previous;
        return true;
    };
    // The range told is the one the value may take beside the other: a
    // minimum up to the maximum, a maximum down to the minimum.
    QString message;
    // The maximum has not been checked yet at this point and may itself be too high, so the range
    // told is capped at the highest limit.
    if (refused(minimum, m_previousMinimum))
        message = RangeMessage(kTextRange, lowest, std::min(maximum, highest));
    // The call stands before the message test on purpose: the maximum is put back even when the
    // minimum has already supplied the message.
    if (refused(maximum, m_previousMaximum) && message.isEmpty())
        message = RangeMessage(kTextRange, std::max(minimum, lowest), highest);
    if (message.isEmpty())
        return true;
    // The edits show the restored values before the message opens.
    UpdateData(false);
    k52::platform::AppMessageBox(message, k52::platform::kMbOk);
    return false;
}

// Sets visibility and enabling from the kind, the digits and the document's mode. It also changes
// values: a kind that cannot be modified loses its modification flag, and one that is not numeric
// loses its sign.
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
    for (const int id : {kFormatGroup, kSignedCheck, kDigitsLabel, kDigitsSlider, kDigitsEdit, kDecimalsLabel,
                         kDecimalsSlider, kDecimalsEdit}) {
        GetDlgItem(id)->setVisible(numeric);
        GetDlgItem(id)->setEnabled(edition);
    }
    // Has to follow the loop above, which enables these three with the rest of the group; a single
    // digit has no room for decimals.
    for (const int id : {kDecimalsLabel, kDecimalsSlider, kDecimalsEdit})
        GetDlgItem(id)->setEnabled(edition && digits > 1);
    // Extremes can be edited only while modification is allowed, so the flag must already have
    // been corrected for the kind.
    const bool extremes = descriptor && descriptor->extremeValues && m_modificationAllowed && edition;
    for (const int id : {kExtremesGroup, kMinimumLabel, kMaximumLabel, kMinimumEdit, kMaximumEdit}) {
        // Visibility relies on the numeric order of the kinds: the ones up to
        // kDisplayItemCalibration hide the extremes, and later ones show them even when disabled.
        GetDlgItem(id)->setVisible(kind > kDisplayItemCalibration);
        GetDlgItem(id)->setEnabled(extremes);
    }
    for (const int id : {kMinimumShown, kMaximumShown})
        GetDlgItem(id)->setVisible(numeric);
}

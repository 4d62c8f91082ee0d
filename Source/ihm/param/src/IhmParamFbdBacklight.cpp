/*
 * Edits a six-bit key mask and a duration in seconds that can be switched off. LoadParams splits
 * the stored duration into an enabled flag and a value to show, and StoreParams joins them again.
 * While the page is open keyMask is what counts for the keys, and m_keyFlags only mirrors its bits
 * for the check boxes.
 */
#include "param/IhmParamFbdBacklight.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "dialogs/DialogHelpers.h"

namespace {

constexpr int kAllKeys = 0x3F;
constexpr int kDurationLabel = 8519;
constexpr int kSecondsLabel = 36136;
constexpr int kRangeLabel = 1227;
// Stands in the duration field when the stored value is 0, which the 1 to 30 check would refuse.
constexpr int kOffShownAs = 30;
constexpr std::uint32_t kTextSeconds = 38200;  // "s"

}  // namespace

void CIhmParamFbdBacklight::LoadParams(ParamBlock params)
{
    keyMask = GetParamValue("P1_TOUCHES_ACTIVES", params) & kAllKeys;
    const int seconds = GetParamValue("P2_MINUTERIE", params) & 0xFF;
    // A stored 0 means off: it gives enabled 0 and duration 30, whereas 12 gives enabled 1 and
    // duration 12.
    enabled = seconds != 0 ? 1 : 0;
    duration = seconds != 0 ? seconds : kOffShownAs;
}

void CIhmParamFbdBacklight::StoreParams(ParamBlock& params)
{
    SetParamValue("P1_TOUCHES_ACTIVES", keyMask & 0xFF, params);
    // Switched off, the duration is written as 0, so the number in the field is not kept.
    SetParamValue("P2_MINUTERIE", enabled ? duration & 0xFF : 0, params);
}

void CIhmParamFbdBacklight::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    auto* group = new QGroupBox(this);
    auto* column = new QVBoxLayout(group);
    Register(34010, group);
    AddCheck(kEnabledCheck, 36346, column);
    AddLabel(kDurationLabel, LoadShellString(36345), column);
    // The unit on the field's row, after its range.
    QHBoxLayout* durationRow = AddRow(column);
    AddSpinEdit(kDurationEdit, kDurationSpin, kRangeLabel, 1, 30, durationRow);
    AddLabel(kSecondsLabel, LoadShellString(kTextSeconds), durationRow);
    durationRow->addStretch();
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        AddCheck(kKeys[i].check, kKeys[i].text, column);
        // The flags are set from the mask before UpdateData(false) shows them.
        m_keyFlags[i] = (keyMask & kKeys[i].bit) ? 1 : 0;
    }
    Column().addStretch();
    UpdateData(false);
    ApplyEnabling();
}

void CIhmParamFbdBacklight::Exchange(k52::ui::DataExchange& exchange)
{
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        k52::ui::DDX_Check(exchange, kKeys[i].check, m_keyFlags[i]);
    k52::ui::DDX_Check(exchange, kEnabledCheck, enabled);
    DDX_IntFormat(exchange, kDurationEdit, duration);
    k52::ui::DDV_MinMaxInt(exchange, duration, 1, 30);
}

void CIhmParamFbdBacklight::OnClicked(int id)
{
    if (id == kEnabledCheck) {
        UpdateData(true);
        ApplyEnabling();
        return;
    }
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (kKeys[i].check != id)
            continue;
        // A click flips that key's bit and leaves the others: mask 5 with bit 4 becomes 1, and a
        // second click gives 5 again.
        keyMask ^= kKeys[i].bit;
        m_keyFlags[i] = (keyMask & kKeys[i].bit) ? 1 : 0;
        UpdateData(false);
    }
}

void CIhmParamFbdBacklight::ApplyEnabling()
{
    EnableControls({kDurationLabel, kDurationEdit, kDurationSpin, kSecondsLabel, kRangeLabel, 8511, 8513, 8515, 8512,
                    8514, 8516},
                   enabled != 0);
}

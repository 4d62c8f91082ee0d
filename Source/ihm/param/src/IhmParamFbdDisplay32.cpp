/*
 * Turns a display block's parameter record into the page's editable values and back, and keeps
 * those values within what the block's number width can hold. SetFonction has to come before
 * LoadParams and StoreParams, since both work through the block it finds. The kind chosen on
 * loading then decides which entries are written and which limits apply. GetLimits is the common
 * source of those limits for the check on closing and for the reset after a format change.
 */
#include "param/IhmParamFbdDisplay32.h"

#include <algorithm>
#include <limits>

#include "app/BaseRessources.h"
#include "display/DisplayCodes.h"
#include "display/DisplayTexts.h"
#include "fct/blocks/FctFbdDisplayBase.h"
#include "platform/MessageBox.h"

namespace {

constexpr int kLastCell = display::kScreenCells - 1;
constexpr int kFirstCodeEntry = 3;
constexpr int kLastClearedEntry = 11;
constexpr std::int32_t kSettable = 0x02;

// The item code stored for each kind; kind 0 (text) and 4 (number) have none.
constexpr std::int32_t kItemCodes[CFctFbdDisplayBase::kItemCount] = {0, 1, 2, 30, 0, 8, 7, 9, 6, 10, 3, 4, 34, 35, 128};

// Works in 64 bits because ten digits give 10000000000, which does not fit in 32 bits.
std::int64_t PowerOfTen(int exponent)
{
    std::int64_t value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

}  // namespace

CIhmParamFbdDisplay32::CIhmParamFbdDisplay32(QWidget* parent) : CIhmParamPropPage(kTemplate, parent) {}

void CIhmParamFbdDisplay32::SetFonction(CFctBase* block)
{
    CIhmParamPropPage::SetFonction(block);
    // A block of another type gives null here: loading then falls back to kind 0 and StoreParams
    // leaves the record untouched.
    m_display = dynamic_cast<CFctFbdDisplayBase*>(block);
}

int CIhmParamFbdDisplay32::MaxDigits() const
{
    // 2147483647 has ten digits and 32767 has five; without a display block the narrower width
    // applies.
    return m_display && m_display->Is32Bit() ? 10 : 5;
}

void CIhmParamFbdDisplay32::LoadParams(ParamBlock params)
{
    std::copy(std::begin(params.InputConnected), std::end(params.InputConnected), inputConnected);
    // Records come from files and plug-ins: the cell and the kind are bounded.
    startCell = std::clamp(params.Entries[1].Val & 0xFF, 0, kLastCell);
    kind = m_display ? m_display->ClassifyItem(params) : 0;
    // The kind later indexes kItemCodes, so a value outside the table becomes 0.
    if (kind < 0 || kind >= CFctFbdDisplayBase::kItemCount)
        kind = 0;
    m_modificationAllowed = (params.Entries[0].Val & kDisplayModifiable) ? 1 : 0;
    text.clear();
    if (!inputConnected[1] && kind == kDisplayItemText) {
        text = display::DisplayLineToText(params);
        m_modificationAllowed = 0;
    }
    if (m_display && kind == kDisplayItemNumeric) {
        bool numberSigned = false;
        if (m_display->GetNumberFormat(digits, decimals, numberSigned, params))
            isSigned = numberSigned ? 1 : 0;
        // Digits are bounded first: with at least 1, the upper bound for decimals cannot fall
        // below 0, which std::clamp requires.
        digits = std::clamp(digits, 1, MaxDigits());
        decimals = std::clamp(decimals, 0, digits - 1);
    }
    if (kind == kDisplayItemLargeDigits)
        startCell = 0;
    bool modifiable = false;
    // A range found in the record overrides the modification flag taken from entry 0 above.
    if (m_display && m_display->GetRange(minimum, maximum, modifiable, params))
        m_modificationAllowed = modifiable ? 1 : 0;
}

void CIhmParamFbdDisplay32::StoreParams(ParamBlock& params)
{
    const DisplayKindDescriptor* descriptor = GetDisplayKindDescriptor(kind);
    if (!descriptor || !m_display)
        return;
    params.Entries[0].Val = 0;
    // Clears what a longer text or another kind may have left behind, before the current kind
    // fills its own entries.
    for (int i = kFirstCodeEntry; i <= kLastClearedEntry; ++i)
        params.Entries[i].Val = 0;
    std::int32_t flags = kDisplayTextLayout;
    if (kind != kDisplayItemText) {
        flags = kDisplayValueLayout;
        if (descriptor->settable)
            flags |= kSettable;
        if (m_modificationAllowed)
            flags |= kDisplayModifiable;
    }
    params.Entries[0].Val = flags;
    params.Entries[1].Val = startCell;
    if (kind == kDisplayItemText) {
        const int count = std::min<int>(text.size(), display::kScreenCells);
        params.Entries[2].Val = count;
        std::uint16_t codes[display::kScreenCells] = {};
        display::CharsToDisplayCodes(codes, reinterpret_cast<const char16_t*>(text.utf16()), count, true);
        for (int i = 0; i < count; ++i)
            params.Entries[kFirstCodeEntry + i].Val = codes[i];
        // Ends the text with a zero code: four characters fill entries 3 to 6 and the zero goes
        // into 7.
        params.Entries[kFirstCodeEntry + count].Val = 0;
    } else if (kind == kDisplayItemNumeric) {
        m_display->SetNumberFormat(params, digits, decimals, isSigned != 0);
        if (m_modificationAllowed)
            m_display->SetRange(&params, minimum, maximum, true);
    } else {
        params.Entries[2].Val = kItemCodes[kind];
    }
}

// Gives the extreme values allowed for the current kind and returns false when they leave no
// range. Three digits give 0 to 999, or -999 to 999 when signed. Five digits on a 16-bit block
// would give 99999, so the result is cut to 32767 and -32768.
bool CIhmParamFbdDisplay32::GetLimits(std::int32_t& lowest, std::int32_t& highest) const
{
    const DisplayKindDescriptor* descriptor = GetDisplayKindDescriptor(kind);
    if (kind == kDisplayItemNumeric) {
        const bool wide = m_display && m_display->Is32Bit();
        const std::int64_t top = wide ? std::numeric_limits<std::int32_t>::max() : 32767;
        const std::int64_t bottom = wide ? std::numeric_limits<std::int32_t>::min() : -32768;
        const std::int64_t largest = PowerOfTen(std::clamp(digits, 1, MaxDigits())) - 1;
        highest = static_cast<std::int32_t>(std::min(largest, top));
        lowest = isSigned ? static_cast<std::int32_t>(std::max(-largest, bottom)) : 0;
    } else if (descriptor) {
        lowest = descriptor->minimum;
        highest = descriptor->maximum;
    } else {
        lowest = highest = 0;
    }
    return lowest != highest;
}

int CIhmParamFbdDisplay32::CheckParams()
{
    // An extreme value that is no number keeps the dialog open.
    if (!UpdateData(true))
        return 0;
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    // The comparison is strict, so equal extremes are refused too; kinds without a range pass
    // unchecked.
    if (!GetDisplayKindDescriptor(kind) || !GetLimits(lowest, highest) || minimum < maximum)
        return 1;
    k52::platform::AppMessageBox(LoadShellString(kTextMinimumBelowMaximum),
                                 k52::platform::kMbOk | k52::platform::kMbIconStop);
    return 0;
}

// Splits the typed line into a start cell and a text: two blanks, AB and a blank give cell 2 and
// AB. Trailing blanks go first, so an all-blank line ends as cell 0 with an empty text.
void CIhmParamFbdDisplay32::SetScreenText(const QString& screen)
{
    QString typed = screen;
    while (typed.endsWith(u' '))
        typed.chop(1);
    int blanks = 0;
    while (blanks < typed.size() && typed[blanks] == u' ')
        ++blanks;
    startCell = std::min(blanks, kLastCell);
    text = typed.mid(blanks);
}

// Going from 5 digits to 3 with 4 decimals leaves 2 decimals, and the extremes restart at the new
// limits because the old ones may no longer fit.
void CIhmParamFbdDisplay32::SetDigits(int value)
{
    const int bounded = std::clamp(value, 1, MaxDigits());
    const bool changed = bounded != digits;
    digits = bounded;
    decimals = std::clamp(decimals, 0, digits - 1);
    if (changed)
        ResetExtremeValues();
}

void CIhmParamFbdDisplay32::ResetExtremeValues()
{
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    GetLimits(lowest, highest);
    minimum = lowest;
    maximum = highest;
}

// Pages, summaries and captions of the arithmetic and comparison blocks.
#include "fct/blocks/FctFbdArith.h"

#include "base/BaseUserInteraction.h"

#include <limits>
#include <memory>

namespace {

// Serves the 16-bit comparison too, as both come from the same template.
constexpr std::string_view kPageCompare32 = "CIhmParamFbdCompare32";
constexpr std::string_view kPageZoneCmp = "CIhmParamFbdZoneCmp";
constexpr std::string_view kPageGain = "CIhmParamFbdGain";

constexpr std::uint32_t kTextOnInZone = 34021;     // "MARCHE dans la zone"
constexpr std::uint32_t kTextOffInZone = 34022;    // "ARRET dans la zone"
constexpr std::uint32_t kTextGain = 34331;         // "Gain :  y = (%d/%d) x + %d"
constexpr std::uint32_t kTextRange = 34068;        // "Plage"
constexpr std::uint32_t kTextConstantValue = 34175;

// Parameters arrive as 32-bit numbers whose low 16 bits hold the signed value: 65535 becomes -1
// and 65531 becomes -5.
std::int16_t Signed16(std::int32_t value)
{
    return static_cast<std::int16_t>(value);
}

}  // namespace

template <std::uint16_t N, bool Wide>
void CFctFbdCompareT<N, Wide>::ShowParamDialog(std::uint8_t index)
{
    FctPageSettings settings;
    settings.block = this;
    this->RunParamPages(index, {{kPageCompare32, settings}});
}

// The member bodies are in this source file, so each type number in use must be instantiated here
// or its methods will not link.
template class CFctFbdCompareT<4, false>;
template class CFctFbdCompareT<124, true>;

void CFctFbdZoneCmp::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageZoneCmp, {}}});
}

QString CFctFbdZoneCmp::GetParamSummary()
{
    // Only the low byte counts. Code 1 means on inside the zone; any other code reads as off
    // inside the zone.
    return LoadResString((GetEffectiveParamValue(0) & 0xFF) == 1 ? kTextOnInZone : kTextOffInZone);
}

void CFctFbdGain::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageGain, {}}});
}

// Parameters 0 and 1 fill the fraction and 2 the offset, each as a signed 16-bit number. Values 1,
// 2 and 65531 give "y = (1/2) x + -5". The second line holds the limits of y.
QString CFctFbdGain::GetParamSummary()
{
    QString text = FormatText(LoadResString(kTextGain),
                              {QString::number(Signed16(GetEffectiveParamValue(0))),
                               QString::number(Signed16(GetEffectiveParamValue(1))),
                               QString::number(Signed16(GetEffectiveParamValue(2)))});
    text += u'\n' + LoadResString(kTextRange);
    // French spacing before the colon, when the language's texts use it.
    if (text.contains(QStringLiteral(" :")))
        text += u' ';
    // The upper limit is stored before the lower one, so parameter 4 is printed first and 3 last.
    // With 100 in parameter 3 and 0 in parameter 4, the French line reads "Plage :  0 <= y <=
    // 100".
    text += QStringLiteral(":  %1 <= y <= %2")
                .arg(Signed16(GetEffectiveParamValue(4)))
                .arg(Signed16(GetEffectiveParamValue(3)));
    return text;
}

void CFctFbdMinMax::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageRemanence, {}}});
}

void CFctFbdCounter32::ShowParamDialog(std::uint8_t index)
{
    // Uses the page of the up/down counter, not one of its own.
    RunParamPages(index, {{kPageUpDownCounter, {}}});
}

CFctFbdInConst32::CFctFbdInConst32()
{
    SetHasAutoComment(true);
    SetAutoInsert(true);
}

void CFctFbdInConst32::ShowParamDialog(std::uint8_t index)
{
    // The constant page takes its width and limits from these settings; here they span the full
    // signed 32-bit range, -2147483648 to 2147483647.
    FctPageSettings settings;
    settings.block = this;
    settings.is32Bit = true;
    settings.hasRange = true;
    settings.largest = std::numeric_limits<std::int32_t>::max();
    settings.smallest = std::numeric_limits<std::int32_t>::min();
    RunParamPages(index, {{kPageInConst, settings}});
}

// The value is read from the first output parameter slot of the current values, which lie after
// the ordinary parameters in the block. Without current values the caption is empty.
QString CFctFbdInConst32::GetCaption() const
{
    auto values = std::make_unique<ParamBlock>();
    if (!GetCurrentParamValues(values.get()))
        return {};
    return QStringLiteral("NUM = %1").arg(values->Entries[kParamBlockPsBase].Val);
}

// Unlike the caption, this shows the effective value of output parameter 0.
QString CFctFbdInConst32::GetParamSummary()
{
    return LoadResString(kTextConstantValue) + QStringLiteral(" : ") + QString::number(GetEffectivePsValue(0));
}

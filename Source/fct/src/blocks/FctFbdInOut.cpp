// Pages, summaries and caption of the input and output blocks.
#include "fct/blocks/FctFbdInOut.h"

#include "base/BaseUserInteraction.h"

#include <limits>
#include <memory>

namespace {

constexpr std::uint32_t kTextFilteringTime = 34151;   // "Durée de filtrage"
constexpr std::uint32_t kTextBaseCycles = 34152;      // "x cycle de base (ms)"
constexpr std::uint32_t kTextConstantValue = 34175;   // "Valeur de la constante"

const QString kSeparator = QStringLiteral(" : ");

}  // namespace

void CFctFbdInTor::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageInTorF, {}}});
}

QString CFctFbdInTor::GetParamSummary()
{
    // With a parameter value of 3 the two resource texts frame the number: label, separator, 3, a
    // space, then the unit.
    return LoadResString(kTextFilteringTime) + kSeparator + QString::number(GetEffectiveParamValue(1)) +
           u' ' + LoadResString(kTextBaseCycles);
}

CFctFbdInConst::CFctFbdInConst()
{
    SetHasAutoComment(true);
    SetAutoInsert(true);
}

void CFctFbdInConst::ShowParamDialog(std::uint8_t index)
{
    FctPageSettings settings;
    settings.block = this;
    settings.hasRange = true;
    // The limits passed to the page, -32768 to 32767, match the signed 16-bit casts in GetCaption
    // and GetParamSummary; a wider page range would make those two show wrapped numbers.
    settings.largest = std::numeric_limits<std::int16_t>::max();
    settings.smallest = std::numeric_limits<std::int16_t>::min();
    settings.is32Bit = false;
    RunParamPages(index, {{kPageInConst, settings}});
}

QString CFctFbdInConst::GetCaption() const
{
    auto values = std::make_unique<ParamBlock>();
    // When the values cannot be read the caption is empty, which differs from a constant of zero.
    if (!GetCurrentParamValues(values.get()))
        return {};
    // Ps values share the entry array with the parameters and start at kParamBlockPsBase. The low
    // 16 bits are read as signed, so a stored 65535 shows as NUM = -1.
    const auto value = static_cast<std::int16_t>(values->Entries[kParamBlockPsBase].Val);
    return QStringLiteral("NUM = %1").arg(value);
}

QString CFctFbdInConst::GetParamSummary()
{
    const auto value = static_cast<std::int16_t>(GetEffectivePsValue(0));
    return LoadResString(kTextConstantValue) + kSeparator + QString::number(value);
}

void CFctFbdOutPWM::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageOutPWM, {}}});
}

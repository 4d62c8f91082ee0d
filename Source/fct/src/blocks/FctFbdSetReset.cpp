// The set/reset memory: its page and the priority summary.
#include "fct/blocks/FctFbdLogic.h"

#include "base/BaseUserInteraction.h"

namespace {

constexpr std::uint32_t kTextPriority = 34006;       // "Priorité"
constexpr std::uint32_t kTextSetPriority = 34007;    // "SET prioritaire"
constexpr std::uint32_t kTextResetPriority = 34008;  // "RESET prioritaire"

}  // namespace

void CFctFbdSetReset::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageSetReset, {}}});
}

QString CFctFbdSetReset::GetParamSummary()
{
    const bool set = GetEffectiveParamValue(0) != 0;
    return LoadResString(kTextPriority) + QStringLiteral(" : ") +
           LoadResString(set ? kTextSetPriority : kTextResetPriority);
}

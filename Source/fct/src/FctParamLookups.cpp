/*
 * Finds, reads and writes entries of a parameter block by name. Parameters match on the whole
 * name, outputs on its first three characters, and the power-cut parameter on a text it contains.
 * The setters return the index they wrote, or -1 when nothing matched and nothing changed.
 */
#include "fct/FctParamLookups.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kPowerCutName = "RECUP_COUPURE_SECT";
constexpr std::size_t kOutputPatternLength = 3;

// The index of the first parameter entry that `matches`, -1 when none.
template <typename Match>
int ScanParams(const ParamBlock& params, Match matches)
{
    for (int i = 0; i < kInstanceMaxParameters; ++i) {
        const char* name = params.Entries[i].Nom;
        // The first entry without a name ends the search, so named entries must stand without
        // gaps.
        if (!name)
            break;
        if (matches(name))
            return i;
    }
    return -1;
}

}  // namespace

int FindParam(const char* name, const ParamBlock& params)
{
    if (!name)
        return -1;
    return ScanParams(params, [name](const char* entry) { return std::strcmp(entry, name) == 0; });
}

// A missing parameter gives -1, the same as a stored -1; call FindParam to tell them apart.
std::int32_t GetParamValue(const char* name, const ParamBlock& params)
{
    const int index = FindParam(name, params);
    return index < 0 ? -1 : params.Entries[index].Val;
}

int SetParamValue(const char* name, std::int32_t value, ParamBlock& params)
{
    const int index = FindParam(name, params);
    if (index >= 0)
        params.Entries[index].Val = value;
    return index;
}

int FindPowerCutParam(const ParamBlock& params)
{
    return ScanParams(params, [](const char* entry) { return std::string_view(entry).find(kPowerCutName) != std::string_view::npos; });
}

int IsPowerCutRetentionParamOn(const ParamBlock& params)
{
    const int index = FindPowerCutParam(params);
    // The stored value is inverted: 1 means retention is off, any other value means on. A missing
    // parameter counts as off.
    return index >= 0 && params.Entries[index].Val != 1 ? 1 : 0;
}

int SetPowerCutRetentionParam(ParamBlock& params, int flag)
{
    const int index = FindPowerCutParam(params);
    // Only a flag of 1 stores 0 (on); 0, 2 or any other flag stores 1 (off).
    if (index >= 0)
        params.Entries[index].Val = flag == 1 ? 0 : 1;
    return index;
}

int FindOutputParam(const char* name, const ParamBlock& params)
{
    if (!name)
        return -1;
    // A name "ABC7" is compared as "ABC" and so takes the first output whose name starts that way,
    // be it "ABC1" or "ABC". The index returned counts from kParamBlockPsBase.
    const std::size_t length = strnlen(name, kOutputPatternLength);
    for (int i = 0; i < kInstanceMaxPs; ++i) {
        const char* entry = params.Entries[kParamBlockPsBase + i].Nom;
        if (!entry)
            break;
        if (std::strncmp(entry, name, length) == 0)
            return i;
    }
    return -1;
}

std::int32_t GetOutputParamValue(const char* name, const ParamBlock& params)
{
    const int index = FindOutputParam(name, params);
    return index < 0 ? -1 : params.Entries[kParamBlockPsBase + index].Val;
}

int SetOutputParamValue(const char* name, std::int32_t value, ParamBlock& params)
{
    const int index = FindOutputParam(name, params);
    if (index >= 0)
        params.Entries[kParamBlockPsBase + index].Val = value;
    return index;
}

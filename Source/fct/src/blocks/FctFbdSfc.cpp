// Pin places on the pictures of the SFC blocks, in picture units (multiples
// of 12). A bottom exit may stand under a top entry, a right pin at the
// height of a left one: they sit on opposite sides.
#include "fct/blocks/FctFbdSfc.h"

#include <cstring>

namespace {

using Offsets = std::span<const FctSfcPinOffset>;

constexpr FctSfcPinOffset kResetInitStep[] = {
    {"I1L", {0, 12}}, {"I2L", {0, 24}}, {"I1U", {12, 0}}, {"I2U", {24, 0}}, {"O1R", {0, 12}}, {"O1D", {24, 0}},
};
constexpr FctSfcPinOffset kStep[] = {
    {"I1L", {0, 24}}, {"I1U", {12, 0}}, {"I2U", {24, 0}}, {"O1R", {0, 12}}, {"O1D", {24, 0}},
};
constexpr FctSfcPinOffset kStepDivOr[] = {
    {"I1L", {0, 24}}, {"I2L", {0, 36}}, {"I1U", {24, 0}}, {"I2U", {36, 0}},
    {"O1R", {0, 12}}, {"O1D", {24, 0}}, {"O2D", {60, 0}},
};
constexpr FctSfcPinOffset kConvOr2[] = {
    {"I1U", {12, 0}}, {"I2U", {24, 0}}, {"I3U", {48, 0}}, {"I4U", {60, 0}}, {"O1D", {36, 0}},
};
constexpr FctSfcPinOffset kDivAnd2[] = {
    {"I1U", {24, 0}}, {"I2U", {36, 0}}, {"O1D", {24, 0}}, {"O2D", {60, 0}},
};
constexpr FctSfcPinOffset kStepConvAnd[] = {
    {"I1L", {0, 36}}, {"I1U", {12, 0}}, {"I2U", {24, 0}}, {"I3U", {48, 0}},
    {"I4U", {60, 0}}, {"O1R", {0, 12}}, {"O2R", {0, 24}}, {"O1D", {48, 0}},
};

constexpr std::size_t kPrefixLength = 3;

}  // namespace

FctPinPoint FindSfcPinOffset(Offsets table, const char* modelName)
{
    if (!modelName)
        return {};
    const std::string_view prefix(modelName, strnlen(modelName, kPrefixLength));
    for (const FctSfcPinOffset& entry : table) {
        if (entry.prefix == prefix)
            return entry.point;
    }
    return {};
}

Offsets GetSfcPinOffsets(std::uint16_t type)
{
    switch (type) {
    case 42:
        return kResetInitStep;
    case 43:
    case 44:
        return kStep;
    case 45:
        return kStepDivOr;
    case 46:
        return kConvOr2;
    case 47:
        return kDivAnd2;
    case 48:
        return kStepConvAnd;
    default:
        return {};
    }
}

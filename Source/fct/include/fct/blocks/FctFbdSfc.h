// The SFC blocks: steps, initial steps, the resettable initial step and the
// AND / OR divergences and convergences. They have no parameters; they are
// drawn as their picture, and each gives the place of its pins on it.
#pragma once

#include "fct/FctBaseFonction.h"

#include <span>
#include <string_view>

// A pin's offset along its side of the picture: x for top and bottom pins,
// y for left and right pins. Keyed by the three-character pin prefix.
struct FctSfcPinOffset {
    std::string_view prefix;
    FctPinPoint point;
};

// The offset of a model pin name cut to three characters, compared exactly;
// (-1, -1) for any other name (INV, shorter names, lower case).
FctPinPoint FindSfcPinOffset(std::span<const FctSfcPinOffset> table, const char* modelName);

// The offsets of each type; 43 and 44 share one table.
std::span<const FctSfcPinOffset> GetSfcPinOffsets(std::uint16_t type);

#define K52_FCT_SFC_BLOCK(Class, Type)                                                   \
    class Class : public CFctStandardFBD<Type> {                                         \
    public:                                                                              \
        void ShowParamDialog(std::uint8_t index) override { RunParamPages(index, {}); }  \
        FctPinPoint GetPinPosition(const char* modelName) const override                 \
        {                                                                                \
            return FindSfcPinOffset(GetSfcPinOffsets(Type), modelName);                  \
        }                                                                                \
    }

K52_FCT_SFC_BLOCK(CFctFbdSfcResetInitStep, 42);
K52_FCT_SFC_BLOCK(CFctFbdSfcInitStep, 43);
K52_FCT_SFC_BLOCK(CFctFbdSfcStep, 44);
K52_FCT_SFC_BLOCK(CFctFbdSfcStepDivOr, 45);
K52_FCT_SFC_BLOCK(CFctFbdSfcConvOr2, 46);
K52_FCT_SFC_BLOCK(CFctFbdSfcDivAnd2, 47);
K52_FCT_SFC_BLOCK(CFctFbdSfcStepConvAnd, 48);

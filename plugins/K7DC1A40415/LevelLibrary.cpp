// The level block library K7DC1A40415: a level from a measured value with
// four formulas, a fault and a low-level threshold.
#include <string>

#include "LevelPage.h"
#include "LevelSimulation.h"
#include "metier/MetierLibrary.h"

// Declared here because Traits() takes this routine's address for traits.routine.
K52_METIER_EXPORT void K5DC1A_SIMU(void);

namespace {

// The four type names follow one another from 10001 in type order, so kFirstTypeText + type
// selects the name of a type.
constexpr int kTypeTitle = 10000, kFirstTypeText = 10001, kP1Density = 10006, kP1Length = 10008, kThreshold = 10009;

std::u16string Number(std::int32_t value)
{
    const std::string digits = std::to_string(value);
    // Digits and a minus sign are plain ASCII, so widening each char gives valid UTF-16.
    return std::u16string(digits.begin(), digits.end());
}

class CLevelLibrary : public metier::CMetierLibrary {
public:
    CLevelLibrary() : CMetierLibrary(Traits()) {}

private:
    // Static because its result is an argument to the base constructor, which runs before this
    // object exists.
    static metier::MetierLibraryTraits Traits()
    {
        metier::MetierLibraryTraits traits;
        traits.shape.type = 40415;
        traits.shape.versionMinor = 4;
        traits.shape.inputKinds = {kKindBit, kKindWord, kKindWord, kKindWord};
        traits.shape.outputKinds = {kKindBit, kKindBit, kKindWord};
        // The order sets the byte offsets that Simulate reads: type at 0, P1 at 1 and P2 at 3.
        traits.shape.parameterKinds = {kKindByteParam, kKindWordParam, kKindWordParam};  // type, P1, P2
        traits.shape.controllerSlots = 3;
        traits.shape.value = 30;
        traits.index = 4;
        traits.simuSize = 272;
        traits.routine = &K5DC1A_SIMU;
        traits.print = metier::PrintStyle::TableGrown;
        traits.resourcePrefix = "K7DC1A40415";
        return traits;
    }

    CParamPage* CreatePage() override { return new CLevelPage(*this); }

    // Type, P1 and P2, one a line; numbers formatted apart from the texts.
    std::u16string PrintTable() const override
    {
        const std::int32_t type = Params().Entries[0].Val;
        // A type outside 0 to 3 prints the group title in place of a type name.
        const std::u16string typeText = PageText(type >= 0 && type <= 3 ? kFirstTypeText + type : kTypeTitle);
        return PageText(kTypeTitle) + u" : " + typeText + u"\n" +
               PageText(type == 2 || type == 3 ? kP1Length : kP1Density) + u" : " + Number(Params().Entries[1].Val) +
               u"\n" + PageText(kThreshold) + u" : " + Number(Params().Entries[2].Val) + u"\n";
    }
};

}  // namespace

K52_METIER_ENTRIES(CLevelLibrary, level::Simulate)

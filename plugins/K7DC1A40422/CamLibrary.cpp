// The cam block library K7DC1A40422: a weekly time switch of six steps a day.
#include <string>

#include "CamPage.h"
#include "CamSimulation.h"
#include "CamSteps.h"
#include "metier/MetierLibrary.h"

K52_METIER_EXPORT void K5DC1A_SIMU(void);

namespace {

constexpr int kDayNames = 10000;
constexpr int kHourLabel = 10007, kMinuteLabel = 10008, kOnText = 10009, kOffText = 10010, kNaText = 10012;

std::u16string Number(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

class CCamLibrary : public metier::CMetierLibrary {
public:
    CCamLibrary() : CMetierLibrary(Traits()) {}

private:
    static metier::MetierLibraryTraits Traits()
    {
        metier::MetierLibraryTraits traits;
        traits.shape.type = 40422;
        traits.shape.versionMinor = 2;
        traits.shape.inputKinds = {kKindBit, kKindBit, kKindWord, kKindWord, kKindWord, kKindWord, kKindWord, kKindBit};
        traits.shape.outputKinds = {kKindBit, kKindWord, kKindWord, kKindWord, kKindWord, kKindWord,
                                    kKindWord, kKindWord, kKindWord, kKindWord, kKindBit};
        // Shown step, steps A and B, write edge, step number, follow edge, anticipation.
        traits.shape.internalKinds = {kKindByteVar, kKindWordVar, kKindWordVar, kKindBit, kKindByteVar, kKindBit, kKindByteVar};
        traits.shape.parameterKinds.assign(43, kKindWordParam);
        traits.shape.controllerSlots = 14;
        traits.shape.value = 26;
        traits.index = 2;
        traits.simuSize = 310;
        traits.routine = &K5DC1A_SIMU;
        traits.print = metier::PrintStyle::Table;
        traits.resourcePrefix = "K7DC1A40422";
        return traits;
    }
    CParamPage* CreatePage() override { return new CCamPage(*this); }

    // One line a step: day, entry, hour, minute, state. The numbers are
    // formatted apart from the texts, so a "%" in a text prints as written.
    std::u16string PrintTable() const override
    {
        const std::u16string hour = PageText(kHourLabel), minute = PageText(kMinuteLabel);
        std::u16string days[cam::kDays];
        for (int day = 0; day < cam::kDays; ++day)
            days[day] = PageText(kDayNames + day);
        const std::u16string on = PageText(kOnText), off = PageText(kOffText), na = PageText(kNaText);
        std::u16string text;
        for (int e = 0; e < cam::kSteps; ++e) {
            const cam::Step s = cam::Unpack(static_cast<std::uint16_t>(Params().Entries[e].Val));
            const std::u16string& state = s.state == cam::kOn ? on : s.state == cam::kNotUsed ? na : off;
            text += u"   " + days[e / cam::kStepsPerDay] + u"\t " + Number(e) + u"\t" + u"   " + hour + u" : " +
                    Number(s.hour) + u"   " + u"\t" + u"   " + minute + u" : " + Number(s.minute) + u"   " + u"\t" +
                    u"   " + state + u"   " + u"\t\n";
        }
        return text;
    }
};

}  // namespace

K52_METIER_ENTRIES(CCamLibrary, cam::Simulate)

// What the palette offers on each tab of the function bar delivered with the
// program. For a program of the first controller the wizard offers, the
// document takes nothing out: the controller catalogue names no block rule
// for it and the configuration rules concern only the network blocks. So the
// offers come from the tabs and the block families alone, read here with no
// active document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "dev/DevBarreFonctions.h"
#include "fct/FctBlockTypes.h"
#include "fct/FctGestFonction.h"
#include "fct/FctGestModele.h"
#include "fct/FctGestWizard.h"
#include "fct/FctServices.h"
#include "fct/FctWizard.h"
#include "platform/ScriptedMessageHost.h"
#include "toolbars/IhmPaletteSource.h"

namespace {

// Every model the bar asks for is an empty record of its type: the offers
// depend on the tabs and the families, not on the pins.
class AnyModelSource : public IFctModelSource {
public:
    int GetModele(std::uint16_t type, BlockModelRecord* buffer) override
    {
        std::memset(buffer, 0, sizeof(BlockModelRecord));
        buffer->typeCode = type;
        buffer->instanceFlag = 1;
        return 1;
    }
};

struct Offers {
    std::vector<std::int32_t> blocks;
    std::vector<std::int32_t> wizards;
    bool operator==(const Offers&) const = default;
};

void PrintTo(const Offers& offers, std::ostream* out)
{
    *out << "blocks {";
    for (std::int32_t type : offers.blocks)
        *out << ' ' << type;
    *out << " } wizards {";
    for (std::int32_t wizard : offers.wizards)
        *out << ' ' << wizard;
    *out << " }";
}

class DeliveredPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFctModelSource(&models);
        CFctGestFonction::ClearFonctionClasses();
        RegisterStandardBlocks();
        const QString folder = qEnvironmentVariable("K52_PROGRAM_DIR", QStringLiteral(".")) + QStringLiteral("/K7Ctlg/");
        ASSERT_TRUE(GetDevBarreFonctions().Load(folder + QStringLiteral("K7dc31_ctlg.tk7")));
        CFctGestModele::Instance().Build();
    }
    void TearDown() override
    {
        CFctGestModele::Instance().Clear();
        CFctGestModele::Instance().ClearWizardList();
        CFctGestWizard::Instance().RemoveAll();
        GetDevBarreFonctions().DeleteAllOnglets();
        CFctGestFonction::ClearFonctionClasses();
        SetFctModelSource(nullptr);
    }

    // The block types and wizard numbers that the palette shows on the tab.
    static Offers OffersOf(CDevBarreFonctionsOnglet& tab)
    {
        Offers offers;
        for (const sPaletteEntry& entry : GetModelPaletteSource().EntriesOf(tab))
            if (!entry.hidden)
                (entry.wizard ? offers.wizards : offers.blocks).push_back(entry.number);
        std::sort(offers.blocks.begin(), offers.blocks.end());
        return offers;
    }

    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope messages{host};
    AnyModelSource models;
};

// The standard tabs never show the timers and totalisers one by one: the
// timer wizard, on the timers and counters tab, makes them.
TEST_F(DeliveredPalette, EachTabOffersItsBlocksAndTheTimersTabTheTimerWizard)
{
    const std::map<QString, Offers> expected = {
        {QStringLiteral("LOGIQUE"), {{1, 2, 3, 21, 22, 23, 25, 28, 31}, {}}},
        {QStringLiteral("TEMPO"), {{5, 10, 29, 30}, {kTimerWizardId}}},
        {QStringLiteral("CALCUL"), {{4, 7, 9, 27, 32, 80, 81, 82, 83, 84, 85, 86, 88, 89}, {}}},
        {QStringLiteral("ES"), {{33, 35, 37, 38, 39, 40}, {}}},
        {QStringLiteral("SFC"), {{42, 43, 44, 45, 46, 47, 48}, {}}},
        {QStringLiteral("DIVERS"), {{49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61}, {}}},
        {QStringLiteral("RESEAU"),
         {{97,  98,  99,  100, 101, 102, 103, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117,
           118, 119, 120, 121, 122, 123, 124, 125, 133, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144},
          {}}},
        {QStringLiteral("MODELES"), {}},
        {QStringLiteral("MACROS"), {}},
    };
    std::map<QString, Offers> shown;
    for (const auto& tab : GetDevBarreFonctions().Onglets())
        shown[tab->name] = OffersOf(*tab);
    for (const auto& [name, offers] : expected) {
        ASSERT_TRUE(shown.contains(name)) << name.toStdString();
        EXPECT_EQ(shown[name], offers) << name.toStdString();
    }
    EXPECT_EQ(shown.size(), expected.size());
}

}  // namespace

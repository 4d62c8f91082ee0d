// Blocks with pins and links on a sheet: a program list that counts labels,
// texts for the pins' messages and a few lookups.
#pragma once

#include "GfxBlockTestSupport.h"

#include "base/BaseAbonne.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctGestFonction.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxDeferredDelete.h"
#include "gfx/GfxForcingDialogs.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxLien.h"

#include <deque>
#include <functional>
#include <map>
#include <set>

// The texts the pins and links show.
class GfxLinkTexts : public FakeUserInteraction {
public:
    QString LoadResString(std::uint32_t number) override
    {
        static const std::map<std::uint32_t, QString> kTexts = {
            {37019, QStringLiteral("Impossible de modifier le graphe pour prendre en compte le lien !")},
            {38119, QStringLiteral("ON")},
            {38120, QStringLiteral("OFF")},
            {41640, QStringLiteral("Connecter un lien à cette connexion pour créer une nouvelle entrée TOR")},
            {10036, QStringLiteral("Connecter un lien à cette connexion pour créer une nouvelle sortie ANA 32 bits")},
        };
        const auto found = kTexts.find(number);
        return found != kTexts.end() ? found->second : FakeUserInteraction::LoadResString(number);
    }
};

// Forcing dialogs that answer from a script and record what they offered.
class ScriptedForcingDialogs : public IGfxForcingDialogs {
public:
    struct Offer {
        bool analog;
        bool wide;
        int32_t minimum;
        int32_t maximum;
        int32_t initial;
    };
    bool AskAnalogValue(bool wide, int32_t minimum, int32_t maximum, int32_t& value) override
    {
        offers.push_back({true, wide, minimum, maximum, value});
        return Answer(value);
    }
    bool AskOnOffValue(int32_t& value) override
    {
        offers.push_back({false, false, 0, 1, value});
        return Answer(value);
    }
    // An empty optional is Cancel.
    std::deque<std::optional<int32_t>> answers;
    std::vector<Offer> offers;
    // Runs while the dialog is up, before it answers.
    std::function<void()> whileShown;

private:
    bool Answer(int32_t& value)
    {
        if (whileShown)
            whileShown();
        if (answers.empty())
            return false;
        const std::optional<int32_t> answer = answers.front();
        answers.pop_front();
        if (!answer)
            return false;
        value = *answer;
        return true;
    }
};

inline constexpr std::uint16_t kAnalogTestType = 242;
// A timer's outputs stacked on its right side, a pin's pitch apart: Q, then
// four 16-bit values.
inline constexpr std::uint16_t kStackedTestType = 243;

// The program a sheet shows, in the mode the test gives it.
class ShownProgram : public CIhmProjetDoc {
public:
    int GetMode() const override { return mode; }
    int mode = kFctModeEdition;
};

class GfxLinkTest : public GfxBlockTest {
protected:
    void SetUp() override
    {
        GfxBlockTest::SetUp();
        SetBaseUserInteraction(&linkTexts);
        SetGfxForcingDialogs(&dialogs);
        program.SetLabelCounter(1);
        document.blockList = &program;
        analogModel.Input("I1L_A", kKindWord).Output("O1R_V", kKindWord).Output("O2R_W", kKindDword);
        models.Provide(kAnalogTestType, analogModel);
        stackedModel.Output("O1R_Q")
            .Output("O2R_P1", kKindWord)
            .Output("O3R_T1", kKindWord)
            .Output("O4R_P2", kKindWord)
            .Output("O5R_T2", kKindWord);
        models.Provide(kStackedTestType, stackedModel);
        // Graphics here never own their blocks.
        sheet.view.kind = 0x10000000;
        sheet.view.document = &shown;
    }
    void TearDown() override
    {
        for (CGfxObjet* graphic : placed)
            delete graphic;
        placed.clear();
        gfx::FlushDeferredDeletes();
        blocks.clear();
        typedBlocks.clear();
        SetGfxForcingDialogs(nullptr);
        GfxBlockTest::TearDown();
    }
    // A block of the test type placed at the point on the sheet.
    // Blocks of a type share its model: only the first block of a test
    // loads it afresh, later ones keep it (their instances point into it).
    CGfxFonction* Place(BasePoint at)
    {
        if (blocks.empty()) {
            blocks.push_back(NewBlock());
        } else {
            auto block = std::make_unique<PictureBlock<kGfxTestType>>();
            EXPECT_EQ(block->LoadModel(), 1);
            EXPECT_TRUE(block->TryCreateInstance());
            blocks.push_back(std::move(block));
        }
        return Show(*blocks.back(), at);
    }
    CGfxFonction* PlaceAnalog(BasePoint at) { return PlaceOf<kAnalogTestType>(at); }
    // A block of another test type placed at the point, its model loaded
    // afresh for the first block of the type in the test.
    template <std::uint16_t N>
    CGfxFonction* PlaceOf(BasePoint at)
    {
        auto block = std::make_unique<PictureBlock<N>>();
        if (loadedTypes.insert(N).second)
            block->FreeModel();
        EXPECT_EQ(block->LoadModel(), 1);
        EXPECT_TRUE(block->TryCreateInstance());
        typedBlocks.push_back(std::move(block));
        return Show(*typedBlocks.back(), at);
    }
    CGfxFonction* Show(CFctBase& block, BasePoint at)
    {
        CGfxFonction* graphic = GraphicOf(block);
        placed.push_back(graphic);
        sheet.list.Add(graphic);
        graphic->MoveTo(at);
        GetFctGfxFactory()->AddConnexionsToView(graphic);
        return graphic;
    }
    static CGfxConnexion* Pin(CGfxObjet* graphic, int group, int index = 0)
    {
        CBaseGestObjet points;
        CollectAbonnes(graphic, points, 1, BaseKind::kGfxConnexion);
        for (CBaseObjet* object : points.Elements()) {
            CGfxConnexion* pin = AsConnexion(object);
            if (pin->GetGroup() == group && pin->GetIndex() == index)
                return pin;
        }
        return nullptr;
    }
    static CGfxBlockGraphics& GfxBlockGraphicsOf()
    {
        static CGfxBlockGraphics real;
        return real;
    }
    CGfxLien* Link(CGfxConnexion* a, CGfxConnexion* b, bool check = true)
    {
        CGfxLien* link = CreateGfxLien(a, b, check);
        if (link)
            sheet.list.Add(link);
        return link;
    }

    GfxLinkTexts linkTexts;
    ScriptedForcingDialogs dialogs;
    CFctGestFonction program;
    ShownProgram shown;
    GfxSheet sheet;
    TestModel analogModel{"ANA"};
    TestModel stackedModel{"TMR"};
    std::vector<std::unique_ptr<PictureBlock<kGfxTestType>>> blocks;
    std::vector<std::unique_ptr<CFctBase>> typedBlocks;
    std::set<std::uint16_t> loadedTypes;
    std::vector<CGfxObjet*> placed;  // deleted before their blocks
};

// Blocks on sheets for the graphics' tests: a block type with a picture per
// variant, and a fixture with the real graphic factory and a pictogram
// maker whose kept pictures the tests count.
#pragma once

#include "FctTestSupport.h"
#include "GfxTestSupport.h"

#include "controls/GfxPictoMaker.h"
#include "gfx/GfxFactory.h"
#include "gfx/GfxFonction.h"
#include "platform/gfx/QtPicture.h"

#include <cstring>

// Pictures 0 to 3 in their own colours, the active picture in white; tells
// its graphics when its picture index changes, as real blocks do.
template <std::uint16_t N>
class PictureBlock : public TestBlock<N> {
public:
    PictureBlock()
    {
        EnsureGfxTestApp();
        const QRgb colours[] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(200, 200, 0)};
        for (int i = 0; i < 4; ++i) {
            QImage image(43, 43, QImage::Format_RGB32);
            image.fill(colours[i]);
            pictures[i] = k52::platform::MakeQtPicture(image);
        }
        QImage white(43, 43, QImage::Format_RGB32);
        white.fill(Qt::white);
        active = k52::platform::MakeQtPicture(white);
    }
    ~PictureBlock() override
    {
        if (destroyed)
            *destroyed = true;
    }
    k52::platform::PictureHandle GetPicture(int index) override { return pictures[index & 3]; }
    k52::platform::PictureHandle GetActivePicture(int) override { return active; }
    void SetPictureIndex(int index) override
    {
        TestBlock<N>::SetPictureIndex(index);
        CFctBase::SetPictureIndex(index);
    }

    k52::platform::PictureHandle pictures[4];
    k52::platform::PictureHandle active;
    bool* destroyed = nullptr;
};

inline constexpr std::uint16_t kGfxTestType = 241;

class GfxBlockTest : public FctTest {
protected:
    void SetUp() override
    {
        FctTest::SetUp();
        EnsureGfxTestApp();
        InstallGfxFactory();
        SetPaintObjects(nullptr, &maker);
        model.Input("I1L_A").Output("O1R_S").Param("N0_SORTIE_PHYSIQUE");
        models.Provide(kGfxTestType, model);
        ActivateDocument();
    }
    void TearDown() override
    {
        SetFctGfxFactory(nullptr);
        ResetPaintObjects();
        FctTest::TearDown();
    }
    // A block of the test type with its model, instance and the family.
    std::unique_ptr<PictureBlock<kGfxTestType>> NewBlock(std::uint32_t family = kFamilyStandard,
                                                         const char* connection = "TOR")
    {
        std::strncpy(model.Record().physicalConnection, connection, sizeof(model.Record().physicalConnection));
        models.Provide(kGfxTestType, model);
        auto block = std::make_unique<PictureBlock<kGfxTestType>>();
        block->FreeModel();
        block->SetFamily(family);
        EXPECT_EQ(block->LoadModel(), 1);
        EXPECT_TRUE(block->TryCreateInstance());
        return block;
    }
    static CGfxFonction* GraphicOf(CFctBase& block)
    {
        return dynamic_cast<CGfxFonction*>(block.CreateGfxFonction());
    }
    static std::int32_t PhysicalNumber(const CFctBase& block)
    {
        const int param = block.FindParam("N0_SORTIE_PHYSIQUE");
        return param >= 0 ? block.GetParamValue(param) : -1;
    }

    CGfxPictoMaker maker;
    TestModel model{"BLK"};
};

// The graphic of one block on one sheet: it shows the block's picture for
// its variant, takes the block's place in the routing mask and learns about
// the block through subscription events. Pins, number label and comment are
// graphics of their own that follow it.
#pragma once

#include "fct/FctBaseFonction.h"
#include "fct/FctWizard.h"
#include "gfx/GfxFctObject.h"
#include "gfx/GfxForme.h"
#include "platform/Picture.h"

#include <QRect>

#include <vector>

class CFctBase;

class CGfxFonction : public TGfxFctObject<CGfxForme>, public IFctBlockGraphic, public IFctGfxPictureIndex {
public:
    static constexpr uint8_t kCustomPicture = 255;
    static constexpr int kHighlightGrowth = 22;
    static constexpr uint32_t kDependencyFill = 0xFF0000;
    static constexpr uint32_t kRenderFlags = 0xB0000;
    static constexpr uint32_t kRenderFlagsPhysicalOutput = 0xB0006;

    CGfxFonction();  // kind 0x40000020: no outline, hollow
    // In the edit and macro views the block goes with its graphic; pins,
    // number label and comment always do.
    ~CGfxFonction() override;

    // The graphic part and the variant; on a memory stream (clipboard, drag)
    // the block's own record follows.
    bool Serialize(CBaseBuffer& stream) override;
    // A custom-picture variant without a custom picture falls back to 0.
    void PostLoad(CBaseBuffer& stream) override;
    void CopyFrom(const CBaseObjet& source) override;
    // In an edit view a block without terminal drives no physical output.
    void OnAddedTo(CBaseGestObjet* list) override;
    int Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size) override;
    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;
    // The block's choice name for the variant; null without a block.
    const QString* GetText() override;
    uint32_t GetMaskKind() const override;
    void NotifyChanged(int depth, uint32_t value) override;
    // A click on an input block in simulation or monitoring forces its first
    // pin; its twin inside or outside the macro takes the values.
    void ApplyValueChange(int32_t ignored, int mode) override;
    bool HasPhysicalOutputBlock() const override;

    CFctBase* GetGraphicBlock() const override { return m_block; }
    std::uint8_t GetPictureIndexByte() const override { return m_variant; }
    uint8_t GetPartIndex() const { return m_variant; }
    void SetPicture(const k52::platform::PictureHandle& picture) { m_picture = picture; }
    const k52::platform::PictureHandle& GetPicture() const { return m_picture; }
    CGfxObjet* GetTerminal() const { return m_terminal; }
    bool IsIoBlock() const;
    // Clicks take the block's value: an input block without parameter
    // outputs, outside edition (mode 3).
    bool CanApplyValue(int mode) const;
    // kWithDialog opens the block's parameter dialog first; in every mode
    // the block then registers its physical input or output and refreshes
    // its graphics. 0 without block. (The mode says whether to ask the user,
    // not which working mode the document is in.)
    static constexpr int kWithoutDialog = 0;
    static constexpr int kWithDialog = 1;
    int EditParameters(int mode);
    BaseRect GetHighlightRect() const;
    // The red cross over the block while on; off brings the block's picture
    // back.
    void SetCrossedOut(bool on);
    bool IsCrossedOut() const { return m_crossedOut; }

    // Every block shows its execution order (command-line option R).
    static void SetShowExecutionOrder(bool show);
    // Releases every rendered picture of the caches from the pictogram
    // maker and empties them.
    static void ClearPictureCaches();

private:
    void Invalidate();
    void TakePicture(bool active);
    // The block shows its active picture in `view`: active, and not an
    // output during a power cut.
    bool ShowsActive(IGfxDiagramView* view) const;
    // The boxes the labels of the block's pins are written in, relative to
    // the block's client rectangle.
    std::vector<QRect> LabelBoxes(k52::platform::IDrawSurface& surface, IGfxDiagramView* view,
                                  const k52::platform::SurfaceRect& client);
    void DrawPicture(k52::platform::IDrawSurface& surface, IGfxDiagramView* view,
                     const k52::platform::SurfaceRect& client);
    void DrawExecutionOrder(k52::platform::IDrawSurface& surface, IGfxDiagramView* view,
                            const k52::platform::SurfaceRect& client);

    CGfxObjet* m_terminal = nullptr;
    CFctBase* m_block = nullptr;
    uint8_t m_variant = 0;
    k52::platform::PictureHandle m_picture;
    // The block's value, last told, and whether the picture taken is the
    // active one.
    bool m_active = false;
    bool m_pictureActive = false;
    bool m_crossedOut = false;
};

CGfxFonction* CreateGfxFonction(BasePoint topLeft);

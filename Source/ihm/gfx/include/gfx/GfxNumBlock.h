// The block number label: a transparent note that follows a block graphic,
// right of its top edge for a block with a kind-3 input, else just under
// its bottom-left corner. Its text comes from the block, never from a file.
#pragma once

#include "gfx/GfxFctObject.h"
#include "gfx/GfxNote.h"

class CFctBase;

class CGfxNumBlock : public TGfxFctObject<CGfxNote> {
public:
    static constexpr int kRightGap = 11;

    CGfxNumBlock();  // kind 0x40000200, "BXX", transparent, no frame
    ~CGfxNumBlock() override;
    // The note part; read back transparent with a white fill.
    bool Serialize(CBaseBuffer& stream) override;
    // From the block: its number label; from the block graphic: the graphic
    // followed. Event 9: the label of the block that sends it.
    int Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size) override;
    uint32_t GetMaskKind() const override { return 0; }
    // The text's size + 2 each way, whatever the auto-size bits; placed
    // with flag 1.
    void AutoSize(k52::platform::IDrawSurface* surface, IGfxDiagramView* view, int flag) override;
    // The point is ignored: the label goes beside its block graphic.
    void MoveTo(BasePoint point) override;
    // Where a label of that size stands beside a block graphic at `block`:
    // right of its top edge for a block with a kind-3 input, else under its
    // bottom-left corner.
    static BaseRect PlaceBeside(const BaseRect& block, bool kind3Input, BasePoint size);

    CGfxObjet* GetFollowedGraphic() const { return m_followed; }

private:
    void TakeNumberOf(const CFctBase& block);

    CGfxObjet* m_followed = nullptr;
};

// The block of a block graphic, or null.
CFctBase* BlockOfGraphic(const CBaseObjet* graphic);

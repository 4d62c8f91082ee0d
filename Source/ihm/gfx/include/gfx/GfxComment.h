// The foldable comment under a block: a fold icon and, unfolded, the
// block's caption and comment between two dark lines. The fold state is the
// block's, so that it is saved with the block; the comment stays visible.
#pragma once

#include "gfx/GfxFctObject.h"
#include "gfx/GfxNote.h"
#include "platform/Picture.h"

class CFctBase;

class CGfxComment : public TGfxFctObject<CGfxNote> {
public:
    static constexpr uint32_t kIconUnfolded = 4060;
    static constexpr uint32_t kIconFolded = 4061;
    static constexpr uint32_t kTerminalCommentMask = 0x20000;
    static constexpr k52::platform::SurfaceColour kLineColour = 0x2F2D2C;

    CGfxComment();  // kind 0x40000080: no frame, transparent, vertically centred
    ~CGfxComment() override;

    // The graphic part, then font face, size, format and colour, applied on
    // reading (no shape attributes).
    bool Serialize(CBaseBuffer& stream) override;
    int Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size) override;
    // Nothing when hidden; never sizes itself here.
    void GetBoundingRect(BaseRect& rect, int depth) override;
    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;
    uint32_t GetMaskKind() const override { return m_maskKind; }
    // Under the block (or its number label), right of it for a block with a
    // kind-3 input; the point's x only for another followed graphic.
    void MoveTo(BasePoint point) override;
    // Folds or unfolds the block's comment; the comment stays visible.
    void SetVisible(bool visible) override;

    // The icon and text layout in client units; false without a followed
    // block graphic.
    virtual bool MeasureLayout(k52::platform::IDrawSurface* surface, k52::platform::SurfaceRect& rect,
                               IGfxDiagramView* view);
    // Measures, sizes and, with the flag, places the comment.
    void Layout(k52::platform::IDrawSurface* surface, IGfxDiagramView* view, bool place);
    bool IsUnfolded() const;
    void SetUnfolded(bool unfolded);
    bool IsCommentEmpty() const;
    // Whether the point (window coordinates) is on the fold icon.
    bool HitToggle(BasePoint point, IGfxDiagramView* view);

    CGfxObjet* GetFollowedGraphic() const { return m_followed; }

private:
    CFctBase* Block() const;
    void TakeCommentOf(const CFctBase& block);
    const k52::platform::PictureHandle& Icon(bool unfolded);

    uint32_t m_maskKind = 0;
    CGfxObjet* m_followed = nullptr;
    k52::platform::PictureHandle m_unfoldedIcon;
    k52::platform::PictureHandle m_foldedIcon;
    k52::platform::SurfaceRect m_iconRect;
    k52::platform::SurfaceRect m_textRect;
};

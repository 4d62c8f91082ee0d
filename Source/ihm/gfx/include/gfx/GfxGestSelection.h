// A list of selection frames: the selected graphics follow their frames, and
// the list moves, measures, draws and stores them as a group.
#pragma once

#include "gfx/GfxGestObjet.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGfxSelection;
class CGfxTexte;
class CIhmDragRect;
class CIhmGrille;

class CGfxGestSelection : public CGfxGestObjet {
public:
    CGfxGestSelection();  // kind 0x80000002
    // Deletes the placeholder texts and the frames they replaced.
    ~CGfxGestSelection() override;

    // Kind and id, a frame count (ignored on reading), the anchor, the kind
    // of the first follower, the permanent flag, two dropped bytes before
    // archive 40 (reading) and the member list (writing only).
    bool Serialize(CBaseBuffer& stream) override;
    // The list, plus anchor, content kind and permanent flag.
    void CopyFrom(const CBaseObjet& source) override;
    // The user's selection first lets go of its pinned frames (they stay in
    // the permanent list); the rest, or on the permanent list everything, is
    // deleted.
    void DeleteAll() override;
    // Orphan frames of the other list (no follower left) are taken out of it
    // and deleted; the others are added, to the permanent list only pinned.
    void AppendList(const CBaseGestObjet& other) override;
    // With two frames or more the first is drawn highlighted, even hidden.
    void DrawAll(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;

    void SetAnchor(BasePoint anchor) { m_anchor = anchor; }
    BasePoint GetAnchor() const { return m_anchor; }
    uint32_t GetContentKind() const { return m_contentKind; }
    bool IsPermanent() const { return m_permanent; }
    void SetPermanent(bool permanent) { m_permanent = permanent; }

    // For the clipboard and drag and drop: the list, its frames, then each
    // direct follower with its subscriber list and subscribers. 0 on a
    // reading stream, else 1.
    int WriteWithFollowers(CBaseBuffer& stream);
    // Removes and deletes every frame that has no follower left.
    void PurgeOrphanFrames();

    // Every frame moves by point - anchor, its position snapped to the grid
    // (when given) before and after.
    void MoveFramesTo(BasePoint point, const CIhmGrille* grid);
    // Paste: steps the point by 12 until the selection fits on the sheet
    // within the visible area, then moves the frames there. A point outside
    // the area starts again once at the area's top-left + 12.
    void PlaceOnSheet(BasePoint& point, const CIhmGrille* grid, const BaseRect& visible);
    // The frames with their followers into the rectangle; one drag record a
    // frame when a drag list is given.
    void CollectDragRects(BaseRect& rect, CIhmDragRect* drags, int depth);
    // The frame, from the tail, whose handle is under the point; null and
    // code 0 when none.
    CGfxSelection* FindHandleAt(BasePoint point, int& code);
    // A block graphic attached to a terminal follows one of the frames.
    bool HasBlockOnTerminal();
    // With the macros locked, the frame of each macro block graphic gives
    // way to a framed "*SYW*" text of the block's size, so that what is
    // written hides the macro's inside.
    void MaskLockedMacros(bool macrosLocked);
    // After the record is written and the frames are back: the frames the
    // masking took out belong to their list again and the placeholder texts
    // are deleted (their frames must be gone already).
    void EndMasking();

private:
    std::vector<std::unique_ptr<CGfxTexte>> m_ownedTexts;
    std::vector<std::unique_ptr<CGfxSelection>> m_maskedFrames;
    BasePoint m_anchor;
    uint32_t m_contentKind = 0;
    bool m_permanent = false;
};

/*
 * Manages the frames that mark selected objects: it stores, draws, moves and places them, and
 * swaps locked macros for placeholders. A frame is tied to its object by subscription, and one
 * without a follower is an orphan to be deleted. Moving and placing act on the frames, with
 * m_anchor as the reference point for MoveFramesTo. The m_permanent flag changes which frames
 * DeleteAll spares and which AppendList accepts. MaskLockedMacros parks frames and placeholder
 * texts in two member lists that EndMasking later empties.
 */
#include "gfx/GfxGestSelection.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "fct/FctBase.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxNumBlock.h"
#include "gfx/GfxObjet.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"
#include "gfx/IhmDragRect.h"
#include "gfx/IhmGrille.h"

#include <vector>

namespace {

constexpr uint8_t kSelectionFirstArchiveWithoutPadding = 40;
constexpr int kPasteStep = 12;
constexpr int kWholeDepth = 0xFFFF;

// Returns a separate vector, so callers may unlink or add frames while they walk it. Members of
// other classes are left out.
std::vector<CGfxSelection*> Frames(const CBaseGestObjet& list)
{
    std::vector<CGfxSelection*> frames;
    for (CBaseObjet* element : list.Elements())
        if (auto* frame = dynamic_cast<CGfxSelection*>(element))
            frames.push_back(frame);
    return frames;
}

bool IsOrphan(CBaseObjet* frame)
{
    return GetFirstAbonne(frame) == nullptr;
}

bool IsPinnedFrame(CBaseObjet* frame)
{
    const CGfxObjet* graphic = AsGfx(frame);
    return graphic && graphic->IsPinned();
}

}  // namespace

CGfxGestSelection::CGfxGestSelection() : CGfxGestObjet(BaseKind::kGfxGestSelection) {}

CGfxGestSelection::~CGfxGestSelection() = default;

bool CGfxGestSelection::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteWord(static_cast<uint16_t>(GetCount()));
        stream.WriteDword(static_cast<uint32_t>(m_anchor.x));
        stream.WriteDword(static_cast<uint32_t>(m_anchor.y));
        // The content kind is worked out again from the followers at each save, so a value loaded
        // or copied earlier is replaced.
        m_contentKind = GetFirstFollowerKind();
        stream.WriteDword(m_contentKind);
        stream.WriteByte(m_permanent ? 1 : 0);
        CBaseSerialiseList members(*this, GetId());
        members.Serialize(stream);
        return true;
    }
    const bool padded = stream.GetFormatVersion() < kSelectionFirstArchiveWithoutPadding;
    // Two bytes of count, three 32-bit values and one flag make 15 bytes. Formats below 40 have
    // two more bytes after the flag, 17 in total, which must be skipped to keep the stream aligned
    // for the next record.
    stream.RequireBytes(2 + 3 * 4 + 1 + (padded ? 2 : 0));
    uint16_t count = 0;
    stream.ReadWord(count);  // the frames come back through the member-list record
    stream.ReadDword(m_anchor.x);
    stream.ReadDword(m_anchor.y);
    stream.ReadDword(m_contentKind);
    uint8_t permanent = 0;
    stream.ReadByte(permanent);
    m_permanent = permanent != 0;
    if (padded)
        stream.Skip(2);
    return true;
}

void CGfxGestSelection::CopyFrom(const CBaseObjet& source)
{
    CGfxGestObjet::CopyFrom(source);
    if (const auto* other = dynamic_cast<const CGfxGestSelection*>(&source)) {
        m_anchor = other->m_anchor;
        m_contentKind = other->m_contentKind;
        m_permanent = other->m_permanent;
    }
}

void CGfxGestSelection::DeleteAll()
{
    // In a selection that is not permanent, pinned frames are unlinked first and so escape the
    // deletion below. A permanent selection deletes them with the rest.
    if (!m_permanent) {
        const std::vector<CBaseObjet*> frames(Elements().begin(), Elements().end());
        for (CBaseObjet* frame : frames)
            if (IsPinnedFrame(frame))
                Unlink(frame);
    }
    CGfxGestObjet::DeleteAll();
}

void CGfxGestSelection::AppendList(const CBaseGestObjet& other)
{
    // Taking an orphan out of the other list changes that list: the source is
    // a list of frames that the caller hands over.
    auto& source = const_cast<CBaseGestObjet&>(other);
    const std::vector<CBaseObjet*> frames(other.Elements().begin(), other.Elements().end());
    for (CBaseObjet* frame : frames) {
        if (IsOrphan(frame)) {
            source.CBaseGestObjet::Remove(frame);
            // The orphan is out of the source list before it is deleted, so that list keeps no
            // dangling pointer. Frames that are accepted, or refused by a permanent selection, are
            // not removed from the source.
            delete frame;
        } else if (!m_permanent || IsPinnedFrame(frame)) {
            Add(frame);
        }
    }
}

// Walks a copy because Remove changes the list, and removes a frame before deleting it, since
// Remove still reads the object.
void CGfxGestSelection::PurgeOrphanFrames()
{
    const std::vector<CBaseObjet*> frames(Elements().begin(), Elements().end());
    for (CBaseObjet* frame : frames) {
        if (IsOrphan(frame)) {
            Remove(frame);
            delete frame;
        }
    }
}

void CGfxGestSelection::DrawAll(k52::platform::IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!view)
        return;
    const std::vector<CBaseObjet*> frames(Elements().begin(), Elements().end());
    // The highlight singles out the first of several frames; a lone frame is drawn normally.
    const bool highlightFirst = frames.size() >= 2;
    for (size_t i = 0; i < frames.size(); ++i) {
        CGfxObjet* frame = AsGfx(frames[i]);
        if (!frame)
            continue;
        if (i == 0 && highlightFirst) {
            // The highlight is set for this one drawing and cleared straight after. This branch
            // does not test IsVisible, so the first frame of a multiple selection is drawn even
            // when hidden.
            frame->SetHighlighted(true);
            frame->Draw(surface, view);
            frame->SetHighlighted(false);
        } else if (frame->IsVisible()) {
            frame->Draw(surface, view);
        }
    }
}

// Writes the selection, then its frames, then the objects they follow with their own
// subscriptions. Returns 0 and writes nothing if the stream is loading.
int CGfxGestSelection::WriteWithFollowers(CBaseBuffer& stream)
{
    if (!stream.IsStoring())
        return 0;
    Serialize(stream);
    SerializeElements(stream, 0);
    CBaseGestObjet followers;
    CollectSubscribers(followers, 1, 0);
    for (CBaseObjet* follower : followers.Elements()) {
        follower->Serialize(stream);
        SerializeListAbonne(stream, follower, 1);
        SerializeAbonnes(stream, follower, 1);
    }
    return 1;
}

// Shifts the frames by the distance from m_anchor to the point. With no grid, anchor (100, 100)
// and point (130, 110), a frame at (105, 100) goes to (135, 110). The anchor is not updated here,
// so a second call with the same point shifts them again.
void CGfxGestSelection::MoveFramesTo(BasePoint point, const CIhmGrille* grid)
{
    for (CGfxSelection* frame : Frames(*this)) {
        BasePoint p = frame->GetTopLeft();
        // Snapping happens before and after the shift: first to start from a grid position, then
        // because the shift itself need not be a whole number of grid steps.
        if (grid)
            grid->SnapPoint(p);
        p.x += point.x - m_anchor.x;
        p.y += point.y - m_anchor.y;
        if (grid)
            grid->SnapPoint(p);
        frame->MoveTo(p);
    }
}

void CGfxGestSelection::CollectDragRects(BaseRect& rect, CIhmDragRect* drags, int depth)
{
    for (CGfxSelection* frame : Frames(*this)) {
        // Without a drag list the method just measures: the frames receive a null record and their
        // rectangles are merged into rect.
        CIhmRect* record = drags ? drags->AddRecord() : nullptr;
        BaseRect own{};
        frame->FrameBoundingRect(own, record, depth);
        rect = gfx::UnionRect(rect, own);
    }
}

// Looks for a free offset position for pasted frames and moves them there as a block. The point is
// also an output: a caller that passes the result in again starts the next paste one step further
// on.
void CGfxGestSelection::PlaceOnSheet(BasePoint& point, const CIhmGrille* grid, const BaseRect& visible)
{
    if (GetCount() == 0 || !grid)
        return;
    const BaseRect sheet = grid->GetRect();
    BaseRect bounds{};
    CollectDragRects(bounds, nullptr, kWholeDepth);
    // Origin and size are saved now because bounds is reused below for the candidate position.
    const BasePoint origin{bounds.left, bounds.top};
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    for (;;) {
        point.x += kPasteStep;
        point.y += kPasteStep;
        BaseRect area = gfx::IntersectRect(visible, sheet);
        // If the visible part of the sheet is too small for the selection in either direction, the
        // whole sheet is used instead.
        if (area.bottom - area.top < height || area.right - area.left < width)
            area = sheet;
        bool lastPass = false;
        // A point that has stepped outside the area restarts near its top left corner, and that
        // position is accepted without the sheet test. Suppose (100, 100) with a width of 50 and
        // snapping that changes nothing: (112, 112) is tried with a right edge of 162, and if that
        // exceeds the sheet, (124, 124) follows.
        if (!gfx::PointInRect(area, point)) {
            point = {area.left + kPasteStep, area.top + kPasteStep};
            lastPass = true;
        }
        grid->SnapPoint(point);
        bounds = {point.x, point.y, point.x + width, point.y + height};
        if (lastPass || !grid->ExceedsSheet(bounds))
            break;
    }
    for (CGfxSelection* frame : Frames(*this)) {
        const BasePoint at = frame->GetTopLeft();
        // The same offset goes to each frame, so the layout is kept: a frame 20 to the right of
        // the origin lands 20 to the right of the point.
        frame->MoveTo({at.x + point.x - origin.x, at.y + point.y - origin.y});
    }
}

CGfxSelection* CGfxGestSelection::FindHandleAt(BasePoint point, int& code)
{
    const std::vector<CGfxSelection*> frames = Frames(*this);
    // Walks from the last frame back, so where handles overlap the frame later in the list wins. A
    // code of 0 means no handle was hit.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (const int hit = (*it)->HitTestHandle(point)) {
            code = hit;
            return *it;
        }
    }
    code = 0;
    return nullptr;
}

bool CGfxGestSelection::HasBlockOnTerminal()
{
    for (CGfxSelection* frame : Frames(*this)) {
        CBaseGestObjet graphics;
        // The block is reached through the frame's direct subscribers, filtered to function
        // graphics.
        CollectAbonnes(frame, graphics, 1, BaseKind::kGfxFonction);
        for (CBaseObjet* graphic : graphics.Elements())
            if (const auto* block = dynamic_cast<const CGfxFonction*>(graphic); block && block->GetTerminal())
                return true;
    }
    return false;
}

void CGfxGestSelection::EndMasking()
{
    for (auto& frame : m_maskedFrames)
        (void)frame.release();
    m_maskedFrames.clear();
    m_ownedTexts.clear();
}

void CGfxGestSelection::MaskLockedMacros(bool macrosLocked)
{
    static const QString kPlaceholder = QStringLiteral("*SYW*");
    if (!macrosLocked)
        return;
    for (CGfxSelection* frame : Frames(*this)) {
        // The graphic is not used directly until its block has been found, so a frame with no
        // macro block behind it is left in the selection.
        CGfxObjet* graphic = frame->GetFollower();
        CFctBase* block = BlockOfGraphic(graphic);
        if (!block || !IsMacroTypeNumber(block->GetType()))
            continue;
        // The frame moves from the selection to m_maskedFrames, which holds it until EndMasking.
        // The text that replaces it takes the graphic's top left corner and the block's size, so
        // it covers the same place.
        Unlink(frame);
        m_maskedFrames.emplace_back(frame);
        const k52::platform::SurfaceSize size = block->GetSize();
        auto& text = m_ownedTexts.emplace_back(
            CreateGfxTexte(graphic->GetTopLeft(), {size.cx, size.cy}, kPlaceholder, false, true, 1, 0x000000, 0xFFFFFF));
        GfxDrawAttributes attributes;
        text->GetDrawAttributes(attributes);
        CGfxSelection* placeholderFrame = NewGfxSelection(&attributes, 0);
        // The text stays owned by m_ownedTexts; the new frame merely refers to it, so the text
        // must outlive that use.
        placeholderFrame->AttachTo(text.get());
        Add(placeholderFrame);
    }
}

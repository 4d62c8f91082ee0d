/*
 * Keeps a label with a block's number next to the block's graphic. It is driven by notifications:
 * a block that publishes supplies the text, and a function graphic becomes m_followed, the object
 * whose rectangle fixes the place. A change of text runs through AutoSize with flag 1, which
 * measures, sets the size and then calls MoveTo. The label cannot be put elsewhere through MoveTo,
 * as the point passed in is ignored.
 */
#include "gfx/GfxNumBlock.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctWizard.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxEvents.h"
#include "gfx/IhmZoomMapping.h"

using namespace k52::platform;

// Gives null for a null graphic as well as for one that is not a block graphic, since dynamic_cast
// passes null through.
CFctBase* BlockOfGraphic(const CBaseObjet* graphic)
{
    const auto* owner = dynamic_cast<const IFctBlockGraphic*>(graphic);
    return owner ? owner->GetGraphicBlock() : nullptr;
}

CGfxNumBlock::CGfxNumBlock() : TGfxFctObject(BaseKind::kGfxNumBlock)
{
    m_text = QStringLiteral("BXX");
    m_hollow = true;
    m_penVisible = false;
    m_fillColour = 0xFFFFFF;
}

CGfxNumBlock::~CGfxNumBlock()
{
    LeaveOwner();
}

bool CGfxNumBlock::Serialize(CBaseBuffer& stream)
{
    CGfxNote::Serialize(stream);
    // The label is hollow on white whatever the record held.
    if (!stream.IsStoring()) {
        m_hollow = true;
        m_fillColour = 0xFFFFFF;
    }
    return true;
}

void CGfxNumBlock::TakeNumberOf(const CFctBase& block)
{
    // Copied first because AutoSize changes both size and place, and InvalidateChange needs the
    // old area.
    const BaseRect before = m_rect;
    m_text = block.FormatNumber();
    AutoSize(nullptr, nullptr, 1);
    InvalidateChange(before);
}

int CGfxNumBlock::Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size)
{
    const bool fromRecord = payload && size == kBasePublisherRecordSize;
    if (event == kAbonneEventSubscribed && fromRecord && publisher) {
        // The two subscriptions may come in either order. If the block comes first, the label gets
        // its text and size but stays put, because MoveTo has nothing to follow yet; taking the
        // graphic does not move it either.
        if (publisher->GetKind() == kKindBlock)
            if (const CFctBase* block = AsBlock(publisher))
                TakeNumberOf(*block);
        if (publisher->GetKind() == BaseKind::kGfxFonction)
            m_followed = AsGfx(publisher);
    } else if (event == kAbonneEventUnsubscribed && fromRecord && publisher == m_followed) {
        // A label whose block graphic is gone stays where it is.
        m_followed = nullptr;
    } else if (event == gfx::kEventNumber) {
        if (size == gfx::kValueSize)
            if (const CFctBase* block = AsBlock(publisher))
                TakeNumberOf(*block);
        return 1;
    } else if (event == gfx::kEventVisibility) {
        // A label kept hidden since its block was made was never sized nor
        // placed: shown, it comes under its block.
        const int handled = CGfxNote::Notify(publisher, event, payload, size);
        // Tested after the base call, which has applied the new visibility by then.
        if (m_visible) {
            const BaseRect before = m_rect;
            AutoSize(nullptr, nullptr, 1);
            InvalidateChange(before);
        }
        return handled;
    }
    return CGfxNote::Notify(publisher, event, payload, size);
}

// Sizes both sides whatever m_autoSize says, and adds 2 document units to each: 30 by 12 becomes
// 32 by 14. Flag 1 also places the label; the 0 that Draw passes leaves it where it is.
void CGfxNumBlock::AutoSize(IDrawSurface* surface, IGfxDiagramView* view, int flag)
{
    view = ViewOr(view);
    if (!view)
        return;
    SurfaceRect measured;
    if (!MeasureText(surface, measured, view))
        return;
    const BasePoint doc = view->GetZoomMapping().ClientToDocSize({measured.Width(), measured.Height()});
    SetSize({doc.x + 2, doc.y + 2});
    if (flag == 1)
        MoveTo({});
}

void CGfxNumBlock::MoveTo(BasePoint)
{
    if (!m_followed)
        return;
    const CFctBase* owner = BlockOfGraphic(m_followed);
    const BaseRect place = PlaceBeside(m_followed->Rect(), owner && owner->HasInputKind3(),
                                       {m_rect.right - m_rect.left, m_rect.bottom - m_rect.top});
    CGfxObjet::MoveTo({place.left, place.top});
}

// For a block at (100, 100, 160, 180) and a label of 20 by 10, the usual place is (101, 181, 121,
// 191), just under the block. With a kind 3 input it stands to the right, from 90 to 100, its
// lower edge level with the block's top.
BaseRect CGfxNumBlock::PlaceBeside(const BaseRect& block, bool kind3Input, BasePoint size)
{
    const BasePoint at = kind3Input ? BasePoint{block.right + kRightGap, block.top - size.y}
                                    : BasePoint{block.left + 1, block.bottom + 1};
    return {at.x, at.y, at.x + size.x, at.y + size.y};
}

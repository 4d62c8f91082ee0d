/*
 * Shows a function block on a diagram and keeps its picture in step with the block's state. The
 * block arrives through a subscription event, which sets m_block; until then most methods do
 * nothing. Later events from the block choose the variant and the active or inactive picture, and
 * Draw renders that picture through a cache shared by the graphics, laid out around the labels of
 * the pins. In the other direction, a value change goes to the first pin, then to the block's twin
 * when the block lies in a macro.
 */
#include "gfx/GfxFonction.h"

#include "gfx/GfxConnexion.h"

#include "BlockInstance.h"
#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "controls/GfxPictoMaker.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctPictures.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxDrawPrimitives.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxPlotES.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxViewAtZoom.h"
#include "gfx/IhmMasque.h"
#include "gfx/IhmZoomMapping.h"
#include "platform/gfx/QtPicture.h"

#include <cstring>
#include <map>
#include <optional>
#include <vector>

using namespace k52::platform;

namespace {

constexpr uint32_t kEditView = 0x10000001;
constexpr uint32_t kCloneView = 0x10001000;
constexpr uint32_t kMacroView = 0x10004000;
constexpr uint32_t kOverallStateChanged = 3;
constexpr uint32_t kBoundInputOnTerminal = gfxmask::kBoundInputOnTerminal;
constexpr uint32_t kBoundOutputOnTerminal = gfxmask::kBoundOutputOnTerminal;
constexpr char kNotConnected[] = "NON_CONNECTEE";
constexpr int kEditionMode = 3;

// A rendered picture, the client size it was rendered at, the label boxes
// it keeps clear and those it was laid out by; the source is kept so that
// its key stays the same picture.
struct CachedPicture {
    PictureHandle source;
    PictureHandle rendered;
    SurfaceSize size;
    std::vector<QRect> labels;
    std::vector<QRect> layout;
};
using PictureCache = std::map<const IPictureData*, CachedPicture>;

// The same picture is rendered with other flags for a block with a physical output, so each case
// has its own cache; a single one would mix the two renderings.
PictureCache& Cache(bool physicalOutput)
{
    static PictureCache plain;
    static PictureCache withOutput;
    return physicalOutput ? withOutput : plain;
}

// One switch for the graphics of all views.
bool g_showExecutionOrder = false;

}  // namespace

void CGfxFonction::SetShowExecutionOrder(bool show)
{
    g_showExecutionOrder = show;
}

// Each rendered bitmap is handed back to the maker before its entry goes; clearing alone would
// only drop the handles. The next drawing renders what it needs again.
void CGfxFonction::ClearPictureCaches()
{
    CGfxPictoMaker* maker = GetPictoMaker();
    for (const bool physical : {false, true}) {
        PictureCache& cache = Cache(physical);
        if (maker)
            for (auto& [key, entry] : cache)
                maker->DeleteBitmap(entry.rendered);
        cache.clear();
    }
}

CGfxFonction::CGfxFonction() : TGfxFctObject(BaseKind::kGfxFonction)
{
    m_penWidth = 0;
    m_hollow = true;
}

CGfxFonction::~CGfxFonction()
{
    // The caches are shared, so the other graphics also render their pictures again at their next
    // drawing.
    ClearPictureCaches();
    m_picture = {};
    const IGfxDiagramView* view = GetView();
    const uint32_t viewKind = view ? view->GetViewKind() : 0;
    // Only in these two kinds of view is the block asked to remove the graphic. In other views the
    // block is left as it is.
    if (m_block && (viewKind == kEditView || viewKind == kMacroView)) {
        CFctBase* block = m_block;
        block->RemoveGfxAndDelete(this);
        // The steps below must not reach the block any more.
        m_block = nullptr;
    }
    DeleteAbonnes(this, gfx::kDirectFollowers, 0);
    LeaveOwner();
}

bool CGfxFonction::Serialize(CBaseBuffer& stream)
{
    CGfxObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteByte(m_variant);
        // A file receives the base part and the variant alone; on other media the block follows
        // them.
        if (stream.GetMedium() != kBaseMediumFile && m_block)
            m_block->Serialize(stream);
        return true;
    }
    stream.RequireBytes(1);
    stream.ReadByte(m_variant);
    // Archives older than the sheet origin hold positions that differ by a fixed horizontal shift,
    // which is applied once, on reading.
    if (stream.GetFormatVersion() < kFirstArchiveWithSheetOrigin)
        m_rect = gfx::OffsetRect(m_rect, {kOldArchiveShift, 0});
    return true;
}

// A custom variant needs a picture to show. When the block has neither a custom picture nor a
// picture entry, it goes back to picture index 0; macros are left out of this.
void CGfxFonction::PostLoad(CBaseBuffer&)
{
    if (m_block && m_block->GetFamily() != kFamilyMacro && m_variant == kCustomPicture &&
        m_block->GetCustomPicture().IsNull() && !m_block->GetPictureEntry())
        m_block->SetPictureIndex(0);
}

void CGfxFonction::CopyFrom(const CBaseObjet& source)
{
    CGfxForme::CopyFrom(source);
}

void CGfxFonction::OnAddedTo(CBaseGestObjet* list)
{
    // The test on the kind is what allows the static_cast below.
    if (!list || list->GetKind() != BaseKind::kGfxGestVue || !m_block)
        return;
    const IGfxDiagramView* view = static_cast<CGfxGestVue*>(list)->GetView();
    // A block placed in the edit view without a terminal starts with no physical output number.
    if (view && view->GetViewKind() == kEditView && !m_terminal)
        m_block->SetPhysicalOutputNumber(0, 0);
}

// m_active keeps the state asked for, m_pictureActive the one really shown, which a power cut can
// hold inactive; Draw compares the two to know when to choose again. A crossed-out block keeps its
// picture and both flags.
void CGfxFonction::TakePicture(bool active)
{
    if (!m_block || m_crossedOut)
        return;
    m_active = active;
    m_pictureActive = ShowsActive(GetView());
    m_picture = m_pictureActive ? m_block->GetActivePicture(m_variant) : m_block->GetPicture(m_variant);
}

// The power cut counts only for a block that drives a controller output; other blocks show their
// state as it is.
bool CGfxFonction::ShowsActive(IGfxDiagramView* view) const
{
    return m_active && !(m_block && DrivesControllerOutput(*m_block) && ShowsPowerCut(view));
}

void CGfxFonction::Invalidate()
{
    if (CGfxGestVue* list = GetGestVue())
        list->InvalidateDocRect(m_rect);
}

int CGfxFonction::Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size)
{
    // The payload is read as a publisher record only when its size matches and a publisher is
    // given.
    const bool fromRecord = payload && size == kBasePublisherRecordSize && publisher;
    switch (event) {
    case kAbonneEventSubscribed:
        if (fromRecord && publisher->GetKind() == kKindBlock) {
            m_block = AsBlock(static_cast<const BasePublisherRecord*>(payload)->publisher);
            if (m_block) {
                const SurfaceSize blockSize = m_block->GetSize();
                // The graphic takes its size from the block, and starts with the inactive picture.
                SetSize({blockSize.cx, blockSize.cy});
                TakePicture(false);
            }
        } else if (fromRecord && publisher->GetKind() == gfxkind::kPlotES) {
            m_terminal = AsGfx(publisher);
            // The number is the terminal's index plus one, since 0 is used for no terminal: index
            // 0 gives 1. A terminal that arrives before the block records nothing.
            if (const auto* terminal = dynamic_cast<const CGfxPlotES*>(publisher); terminal && m_block)
                m_block->SetPhysicalOutputNumber((terminal->GetIndex() + 1) & 0xFF, terminal->GetOwner() & 0xFF);
        }
        break;
    case kAbonneEventUnsubscribed:
        if (fromRecord && publisher == m_block) {
            // A plugin's picture is let go together with its block; blocks of other families leave
            // their last picture in place.
            if (m_block->GetFamily() == kFamilyPlugin)
                m_picture = {};
            m_block = nullptr;
        } else if (fromRecord && publisher == m_terminal) {
            m_terminal = nullptr;
            if (m_block)
                m_block->SetPhysicalOutputNumber(0, 0);
        }
        break;
    case gfx::kEventPicture:
        if (size == 1 && payload && publisher == m_block && m_block) {
            if (!m_crossedOut) {
                m_variant = *static_cast<const uint8_t*>(payload);
                // A new variant starts with its inactive picture, until an active event says
                // otherwise.
                TakePicture(false);
            }
            Invalidate();
        }
        // The event counts as handled even when its payload or publisher did not fit, so the base
        // class does not see it.
        return 1;
    case gfx::kEventActive:
        if (size == 1 && payload && publisher == m_block && m_block)
            TakePicture(*static_cast<const uint8_t*>(payload) != 0);
        return 1;
    default:
        break;
    }
    return CGfxForme::Notify(publisher, event, payload, size);
}

// The pointer leads into m_textCache and its text changes at the next call, so a caller that keeps
// it must copy it. Without a block the result is null. A custom picture takes the name of choice
// 0.
const QString* CGfxFonction::GetText()
{
    if (!m_block)
        return nullptr;
    m_textCache = m_block->GetChoiceName(m_variant == kCustomPicture ? 0 : m_variant);
    return &m_textCache;
}

// A block without a connection, its text empty or NON_CONNECTEE, keeps the plain kind. With one,
// the family chooses between bound input and bound output, and a terminal selects the second mask
// of that pair.
uint32_t CGfxFonction::GetMaskKind() const
{
    if (!m_block)
        return 0;
    const auto* connection = reinterpret_cast<const char*>(m_block->GetModelExtra());
    // The length is bounded at 32, so a field filled to the end without a terminating zero is not
    // read past.
    const size_t length = connection ? strnlen(connection, 32) : 0;
    if (length == 0 || (length == sizeof(kNotConnected) - 1 && std::memcmp(connection, kNotConnected, length) == 0))
        return BaseKind::kGfxFonction;
    switch (m_block->GetFamily()) {
    case kFamilyStandard:
        return m_terminal ? kBoundInputOnTerminal : gfxmask::kBoundInput;
    case kFamilyStandardPictures:
        return m_terminal ? kBoundOutputOnTerminal : gfxmask::kBoundOutput;
    default:
        return BaseKind::kGfxFonction;
    }
}

bool CGfxFonction::HasPhysicalOutputBlock() const
{
    return m_block && m_block->HasPhysicalOutput();
}

void CGfxFonction::NotifyChanged(int depth, uint32_t value)
{
    if (!m_block)
        return;
    // The picture follows the value even while the block counts as changed
    // anyway (a value forced or left stale by a session): asked first, the
    // state would keep a picture that no longer matches the value.
    const bool activeChanged = m_block->HasActivePicture(m_variant) && m_block->UpdateActiveState() != 0;
    const bool changed = m_block->GetOverallState() == kOverallStateChanged || activeChanged;
    // An unchanged block stops here: it is not drawn again and the base class passes nothing on.
    if (!changed)
        return;
    Invalidate();
    CGfxObjet::NotifyChanged(depth, value);
}

bool CGfxFonction::IsIoBlock() const
{
    if (!m_block)
        return false;
    const uint32_t family = m_block->GetFamily();
    return family == kFamilyStandard || family == kFamilyStandardPictures;
}

// Holds for a standard block with no Ps, and outside edition mode.
bool CGfxFonction::CanApplyValue(int mode) const
{
    return m_block && m_block->GetFamily() == kFamilyStandard && mode != kEditionMode && m_block->GetPsCount() == 0;
}

void CGfxFonction::ApplyValueChange(int32_t, int mode)
{
    if (!CanApplyValue(mode))
        return;
    CBaseGestObjet points;
    CollectAbonnes(this, points, 1, BaseKind::kGfxConnexion);
    // Only the first pin takes the value; a graphic without pins has nothing to change.
    CGfxConnexion* first = points.GetCount() ? AsConnexion(points.GetHead()) : nullptr;
    if (!first)
        return;
    constexpr uint32_t kStateUpdating = 3;
    constexpr uint32_t kStateSettled = 4;
    // With mode 2 and no dialog, a logic pin switches to its inverse at once; an analog pin still
    // opens its dialog.
    first->ForceValue(2, mode, true);
    // The block stays in the updating state while its views and its twin are served, and is set to
    // settled as the last step.
    m_block->SetStateWord(kStateUpdating);
    m_block->NotifyViews(2, 1);
    if (m_block->IsInMacro() && m_block->GetFamily() != kFamilyMacro) {
        CFctBase* twin = nullptr;
        IFctDocument* document = GetActiveProjetDoc();
        IFctBlockList* program = document ? document->GetBlockList() : nullptr;
        const IGfxDiagramView* view = GetView();
        const uint16_t number = m_block->GetNumber();
        // The twin lies in the macro's inner list when the change comes from a supervision view,
        // and in the program under the full number otherwise.
        if (view && view->GetViewKind() == BaseKind::kSupervisionView) {
            CFctBase* macro = program ? program->FindFonction(number, 0xFF00) : nullptr;
            IFctBlockList* inner = macro && macro->GetFamily() == kFamilyMacro ? macro->GetInnerBlockList() : nullptr;
            twin = inner ? inner->FindFonction(number & 0xFF, 0xFF) : nullptr;
        } else if (program) {
            twin = program->FindFonction(number, 0xFFFF);
        }
        if (twin && twin != m_block) {
            // The values are copied before the twin's views are told, so that these find the new
            // ones.
            twin->CopyInstanceValues(*m_block);
            twin->NotifyViews(2, 1);
        }
    }
    m_block->SetStateWord(kStateSettled);
}

// Returns 0 without a block, 2 when the dialog was cancelled and 1 when the change went through.
// Modes other than kWithDialog skip the dialog and go straight to the registration.
int CGfxFonction::EditParameters(int mode)
{
    if (!m_block)
        return 0;
    // A cancelled dialog changed nothing: the caller drops its undo step.
    if (mode == kWithDialog && m_block->EditParams(m_variant) == 2)
        return 2;
    m_block->RegisterPhysicalIo();
    m_block->NotifyGfxChanged();
    return 1;
}

BaseRect CGfxFonction::GetHighlightRect() const
{
    return {m_rect.left - kHighlightGrowth, m_rect.top - kHighlightGrowth, m_rect.right + kHighlightGrowth,
            m_rect.bottom + kHighlightGrowth};
}

void CGfxFonction::SetCrossedOut(bool on)
{
    if (!m_block)
        return;
    if (on) {
        IFctResources* resources = GetFctResources();
        // Without resources the picture stays null and DrawPicture paints nothing.
        m_picture = resources ? resources->LoadBitmapResource(kBitmapMissingPicture) : PictureHandle{};
        m_crossedOut = true;
    } else {
        // Cleared before the block is given its own index again: while the flag is set, a picture
        // event does not replace m_picture.
        m_crossedOut = false;
        m_block->SetPictureIndex(m_block->GetPictureIndex());
    }
    Invalidate();
}

void CGfxFonction::Draw(IDrawSurface& surface, IGfxDiagramView* view)
{
    if (!view)
        return;
    const CIhmZoomMapping& mapping = view->GetZoomMapping();
    const BaseRect r = mapping.DocToClientRectNoScroll(m_rect);
    const SurfaceRect client{r.left, r.top, r.right, r.bottom};
    // The test covers the block's own rectangle; the wider highlight is not part of it.
    if (!surface.IsRectVisible(client))
        return;
    const uint32_t viewKind = view->GetViewKind();
    if ((viewKind == kEditView || viewKind == kCloneView || viewKind == kMacroView) &&
        view->IsDependencyHighlighted(this)) {
        // Painted first, so the picture covers its middle and the part that sticks out shows as a
        // rim.
        const BaseRect h = mapping.DocToClientRectNoScroll(GetHighlightRect());
        SurfaceBrushScope brush(surface, {SurfaceBrush::kSolid, kDependencyFill, {}});
        surface.DrawRectangle({h.left, h.top, h.right, h.bottom});
    }
    // A power cut starts and ends with no value changing: the picture
    // follows when the view is drawn again.
    if (m_block && !m_crossedOut && ShowsActive(view) != m_pictureActive)
        TakePicture(m_active);
    DrawPicture(surface, view, client);
    // The number comes last, over the picture.
    DrawExecutionOrder(surface, view, client);
}

// Collects the boxes of the labels that really show, relative to the corner of the block: a label
// at 130 in a block at 100 is kept as 30. This lets blocks at different places compare equal.
// Asking a pin for its box also lays out its label for the given view, so the last call decides
// how the labels stand.
std::vector<QRect> CGfxFonction::LabelBoxes(IDrawSurface& surface, IGfxDiagramView* view,
                                            const SurfaceRect& client)
{
    std::vector<QRect> boxes;
    CBaseGestObjet pins;
    CollectAbonnes(this, pins, 1, BaseKind::kGfxConnexion);
    for (CBaseObjet* element : pins.Elements()) {
        CGfxConnexion* pin = AsConnexion(element);
        if (const std::optional<SurfaceRect> box = pin ? pin->LabelTextBox(surface, view) : std::nullopt)
            boxes.emplace_back(box->left - client.left, box->top - client.top, box->Width(), box->Height());
    }
    return boxes;
}

void CGfxFonction::DrawPicture(IDrawSurface& surface, IGfxDiagramView* view, const SurfaceRect& client)
{
    CGfxPictoMaker* maker = GetPictoMaker();
    if (!maker || m_picture.IsNull())
        return;
    // The labels do not scale with the zoom (their font steps, their margins
    // are pixels, a label that does not fit is left out), so the picture is
    // laid out by where they lie at 1:1, its own size, and keeps that layout
    // at every zoom. The pins are laid out last at the view's zoom, as they
    // are drawn.
    CGfxViewAtZoom ownSize(*view, CIhmZoom::kUnitLevel);
    const SurfaceRect own = gfx::ToSurfaceRect(ownSize.GetZoomMapping().DocToClientRectNoScroll(m_rect));
    std::vector<QRect> layout = LabelBoxes(surface, &ownSize, own);
    std::vector<QRect> labels = LabelBoxes(surface, view, client);
    const bool physical = HasPhysicalOutputBlock();
    PictureCache& cache = Cache(physical);
    const SurfaceSize size{client.Width(), client.Height()};
    // Blocks with the same picture share one entry. If their sizes or labels differ, each drawing
    // replaces the entry of the other.
    auto found = cache.find(m_picture.Data());
    if (found != cache.end() &&
        (found->second.size != size || found->second.labels != labels || found->second.layout != layout)) {
        // The bitmap has to be given back before the entry that holds its handle is erased.
        maker->DeleteBitmap(found->second.rendered);
        cache.erase(found);
        found = cache.end();
    }
    if (found == cache.end()) {
        // The maker is shared, so its style is saved here and set back before the return for a
        // failed rendering.
        const int style = maker->GetStyle();
        maker->SetStyle(0);
        const PictoRect rect{0, 0, size.cx, size.cy};
        const std::uint32_t flags = physical ? kRenderFlagsPhysicalOutput : kRenderFlags;
        // A block whose pins write their labels over it has its picture laid
        // out around them, so that they read on plain light ground; a
        // picture that cannot be (a picture file) is drawn as any other.
        const PictureTexts texts{labels, QSize(own.Width(), own.Height()), layout};
        PictureHandle rendered =
            texts.IsEmpty() ? PictureHandle() : maker->MakeBitmapUnderTexts(m_picture, rect, texts, flags);
        if (rendered.IsNull())
            rendered = maker->MakeBitmapFromHandle(m_picture, rect, 1, flags, 0);
        maker->SetStyle(style);
        if (rendered.IsNull())
            return;  // the next drawing tries again
        // The two lists are moved into the entry and must not be read after this line.
        CachedPicture entry{m_picture, rendered, size, std::move(labels), std::move(layout)};
        found = cache.emplace(m_picture.Data(), std::move(entry)).first;
    }
    // The cached bitmap already has the size of the client rectangle, so it is drawn as it is.
    gfx::DrawPictoInRect(found->second.rendered, surface, client, false, false, false, false);
}

void CGfxFonction::DrawExecutionOrder(IDrawSurface& surface, IGfxDiagramView* view, const SurfaceRect& client)
{
    // A block without an instance has no order number to show.
    if (!g_showExecutionOrder || !m_block || !m_block->GetInstance())
        return;
    const QString text = QString::number(m_block->GetInstance()->Rang_gene);
    surface.SetFontTenths(view->GetTextFont());
    // An opaque white ground keeps the number readable on the picture; it is switched off again at
    // the end because other drawings share the surface.
    surface.SetBackgroundMode(true);
    surface.SetBackColour(0xFFFFFF);
    surface.SetColour(0x000000);
    SurfaceRect box{client.left + 2, client.top + 1, client.right, client.bottom};
    surface.DrawTextInRect(gfx::TextView(text),
                           box, 0);
    surface.SetBackgroundMode(false);
}

// Gives a graphic with a position but no block yet; its size and picture come when it subscribes
// to one.
CGfxFonction* CreateGfxFonction(BasePoint topLeft)
{
    auto* graphic = new CGfxFonction;
    graphic->MoveTo(topLeft);
    return graphic;
}

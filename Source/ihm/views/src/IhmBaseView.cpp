// The diagram view's state: construction, the sheet, fonts, invalidation,
// the selection helpers, the view record and the document's refresh timer.
#include "views/IhmBaseView.h"
#include "views/IhmEditPanes.h"
#include "views/IhmViewRecord.h"

#include "IhmViewInPlaceEdit.h"
#include "app/QtShellServices.h"
#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseLoader.h"
#include "controls/IhmZone.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctServices.h"
#include "frame/IhmMainFrame.h"
#include "fct/FctBase.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxConnexionValue.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxObjFound.h"
#include "gfx/GfxObjet.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"
#include "platform/ui/MessageEntry.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <list>
#include <map>
#include <utility>

namespace {

// The colour around the sheet (COLORREF): the workspace grey.
constexpr k52::platform::SurfaceColour kOutsideColour = 0xA0A0A0;
constexpr int kPlacementSize = 44;
constexpr std::uint8_t kLastOldViewFormat = 39;
constexpr int kWholeDepth = 0xFFFF;

// Every live diagram view by its window id, for records that name a window.
std::map<std::uint32_t, CIhmBaseView*>& ViewsById()
{
    static std::map<std::uint32_t, CIhmBaseView*> views;
    return views;
}

// The drag source's view: the record's source kind and document.
class SourceView : public IIhmDragSourceView {
public:
    explicit SourceView(CIhmBaseView& view) : m_view(view) {}
    std::uint32_t GetSourceKind() const override { return m_view.GetKind(); }
    IFctDocument* GetSourceDocument() override { return m_view.GetActiveDocument(); }

private:
    CIhmBaseView& m_view;
};

std::map<const CIhmBaseView*, std::unique_ptr<SourceView>>& SourceViews()
{
    static std::map<const CIhmBaseView*, std::unique_ptr<SourceView>> adapters;
    return adapters;
}

void WritePlacement(CBaseBuffer& stream, const WindowPlacement& p)
{
    for (std::int32_t value : {p.length, p.flags, p.showCommand, p.minX, p.minY, p.maxX, p.maxY, p.left, p.top,
                               p.right, p.bottom})
        stream.WriteDword(static_cast<std::uint32_t>(value));
}

void ReadPlacement(CBaseBuffer& stream, WindowPlacement& p)
{
    for (std::int32_t* value : {&p.length, &p.flags, &p.showCommand, &p.minX, &p.minY, &p.maxX, &p.maxY, &p.left,
                                &p.top, &p.right, &p.bottom}) {
        std::uint32_t raw = 0;
        stream.ReadDword(raw);
        *value = static_cast<std::int32_t>(raw);
    }
}

// In the views that own their blocks a block graphic deletes its block with
// it: the program lets go of those blocks first, so that it keeps none that
// is gone. Macros stay until they are deleted, which takes them out: the
// program destroys a definition as its last macro leaves, and macros taken
// out ahead would live on bound to it while their links disconnect.
void ReleaseOwnedBlocks(CGfxGestVue& objects, std::uint32_t viewKind)
{
    if (viewKind != kViewEdit && viewKind != kViewMacro)
        return;
    for (CBaseObjet* element : objects.Elements())
        if (auto* graphic = dynamic_cast<CGfxFonction*>(element))
            if (CFctBase* block = graphic->GetGraphicBlock(); block && block->GetFamily() != kFamilyMacro)
                if (IFctBlockList* list = block->GetGestFonction())
                    list->RemoveFonction(block);
}

}  // namespace

CIhmBaseView* FindViewByWindowId(std::uint32_t id)
{
    auto found = ViewsById().find(id);
    return found == ViewsById().end() ? nullptr : found->second;
}

CIhmBaseView::CIhmBaseView(QWidget* parent)
    : CIhmPrintView(parent),
      m_outsideColour(kOutsideColour),
      m_textFont{u"Arial", 80, k52::platform::kFontWeightNormal},
      m_windowId(AllocateTransferWindowId()),
      m_overlay(Viewport()),
      m_inPlaceEdit(std::make_unique<CIhmViewInPlaceEdit>(*this))
{
    SetKind(kViewNone);
    InstallViewSelectionTransfer();
    ViewsById()[m_windowId] = this;
    Objects().SetView(this);
    Objects().GetMasque().SetZone(std::make_unique<CIhmZone>());
    m_grille.SetZone(std::make_unique<CIhmZone>());
    // The group list keeps group frames only, and outlives the selection's.
    m_groups.SetPermanent(true);
    auto& adapter = SourceViews()[this];
    adapter = std::make_unique<SourceView>(*this);
    GetDragSource()->SetSourceView(adapter.get());
    m_dropTarget.Register(Viewport(), this);
    Viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_viewTimer.setInterval(kViewTimerMs);
    connect(&m_viewTimer, &QTimer::timeout, this, [this] { OnViewTimerTick(); });
    InstallEditCommands();
    ResetEditState();
}

CIhmBaseView::~CIhmBaseView()
{
    // An open editor ends first: its text goes back to its object, and none
    // of its later focus or key events may reach this view.
    if (CIhmCtrlColorEdit* editor = GetEditCtrl()) {
        m_inPlaceEdit->SetEditor(nullptr);
        editor->EndEdit();
        delete editor;
    }
    m_viewTimer.stop();
    m_dropTarget.Revoke();
    GetDragSource()->SetSourceView(nullptr);
    SourceViews().erase(this);
    ViewsById().erase(m_windowId);
    m_drawEnabled = false;
    m_groups.SetOwnsChildren(true);
    Selection().RemoveList(m_groups);
    m_groups.DeleteAll();
    Selection().SetOwnsChildren(true);
    Selection().DeleteAll();
    Objects().SetRedrawFlag(false);
    // The view goes whole: the mask is not kept for the objects that stay a
    // moment longer, as keeping it reads them, and a pin may then still
    // name a block that its function took along.
    Objects().SetMaskFlag(false);
    ReleaseOwnedBlocks(Objects(), GetKind());
    DeleteViewGraphics(Objects());
    Objects().SetView(nullptr);
}

// --- identity --------------------------------------------------------------------------

IFctDocument* CIhmBaseView::GetActiveDocument()
{
    return GetProjetDoc();
}

CIhmProjetDoc* CIhmBaseView::GetProjetDoc()
{
    if (auto* own = dynamic_cast<CIhmProjetDoc*>(GetDocument()))
        return own;
    return dynamic_cast<CIhmProjetDoc*>(GetActiveProjetDoc());
}

CIhmMainFrame* CIhmBaseView::MainFrame() const
{
    return GetMainFrame();
}

int CIhmBaseView::Mode()
{
    CIhmProjetDoc* document = GetProjetDoc();
    return document ? document->GetMode() : kDocModeEdition;
}

int CIhmBaseView::BeginUndo(std::uint32_t name)
{
    CIhmProjetDoc* document = GetProjetDoc();
    return document ? document->BeginUndoStep(name) : -1;
}

void CIhmBaseView::EndUndo(int position, bool cancel)
{
    if (CIhmProjetDoc* document = GetProjetDoc())
        document->EndUndoStep(position, cancel);
}

BasePoint CIhmBaseView::ToDoc(QPoint client) const
{
    return ClientToDocPoint({client.x(), client.y()}, 1);
}

// --- state -------------------------------------------------------------------------------

void CIhmBaseView::SetEditState(int state)
{
    Gesture().editState = state;
    if (CIhmProjetDoc* document = GetProjetDoc())
        document->SetInteractionInProgress(state != kEditIdle);
}

void CIhmBaseView::ResetEditState()
{
    *GetDragPoint() = {0, 0};
    Gesture().anchorPoint = {0, 0};
    Gesture().trackRect = {};
    Gesture().segmentFirstMove = false;
    SetEditState(kEditIdle);
    Gesture().currentLink = nullptr;
    // The links keep their mark: only the list forgets them.
    Gesture().markedLinks.clear();
    Gesture().arrowRepeat = false;
    Gesture().resizeZone = 0;
    // A resize cut short keeps the size reached, as its own step.
    if (Gesture().resizeUndo >= 0)
        EndUndo(std::exchange(Gesture().resizeUndo, -1), false);
    m_overlay.Clear();
}

std::vector<CGfxLien*> CIhmBaseView::GetMarkedLinks()
{
    // A link deleted with its block has left the view: it is forgotten.
    std::vector<CGfxLien*> alive;
    for (CGfxLien* link : Gesture().markedLinks)
        if (Objects().Find(link))
            alive.push_back(link);
    Gesture().markedLinks = alive;
    if (Gesture().currentLink && !Objects().Find(Gesture().currentLink))
        Gesture().currentLink = nullptr;
    return alive;
}

void CIhmBaseView::MarkLink(CGfxLien* link)
{
    if (!link)
        return;
    link->SetSelected(true);
    Gesture().markedLinks.erase(std::remove(Gesture().markedLinks.begin(), Gesture().markedLinks.end(), link), Gesture().markedLinks.end());
    Gesture().markedLinks.insert(Gesture().markedLinks.begin(), link);
    InvalidateObject(link);
}

void CIhmBaseView::UnmarkLinks(BaseRect* area, CGfxLien* link)
{
    for (CGfxLien* marked : GetMarkedLinks()) {
        if (link && marked != link)
            continue;
        marked->SetSelected(false);
        BaseRect bounds = marked->GetBoundsWithTexts();
        if (area)
            *area = gfx::UnionRect(*area, bounds);
        InvalidateDocRect(bounds, true);
        Gesture().markedLinks.erase(std::remove(Gesture().markedLinks.begin(), Gesture().markedLinks.end(), marked), Gesture().markedLinks.end());
    }
}

void CIhmBaseView::UpdateJunctionPoints()
{
    for (CBaseObjet* element : Objects().Elements()) {
        const std::uint32_t kind = element->GetKind();
        if (kind != BaseKind::kGfxConnexion && kind != BaseKind::kGfxMacroConnexion)
            continue;
        auto* pin = dynamic_cast<CGfxConnexion*>(element);
        if (!pin || (pin->GetGroup() != 0 && pin->GetGroup() != 2))
            continue;
        if (CGfxGestLien* links = pin->GetLinkList()) {
            links->UpdateJunctionPoints();
            links->UpdateLinkJunctions();
        }
    }
}

// --- the sheet -------------------------------------------------------------------------

bool CIhmBaseView::HasLiveWindow() const
{
    return m_initialUpdateDone;
}

void CIhmBaseView::InvalidateDocRect(const BaseRect& rect, bool /*erase*/)
{
    if (!m_drawEnabled || !HasLiveWindow())
        return;
    const BaseRect client = gfx::NormalizeRect(DocToClientRect(rect, 1));
    Viewport()->update(QRect(QPoint(client.left - 1, client.top - 1), QPoint(client.right + 1, client.bottom + 1)));
    CIhmBaseView* twin = GetTwinView();
    if (twin && twin != this && twin->IsDrawEnabled()) {
        const BaseRect other = gfx::NormalizeRect(twin->DocToClientRect(rect, 1));
        twin->Viewport()->update(
            QRect(QPoint(other.left - 1, other.top - 1), QPoint(other.right + 1, other.bottom + 1)));
    }
}

CIhmBaseView* CIhmBaseView::GetTwinView()
{
    // Only the panes of a split edit frame show the same sheet twice; any other
    // view is its own twin, and the ladder parameter view has none at all.
    if (GetKind() == kViewLadderParameters)
        return nullptr;
    const IIhmEditPanes* panes = FindEditPanes(this);
    return panes ? TwinPaneOf(*panes, this) : this;
}

void CIhmBaseView::UpdateWithTwin()
{
    CIhmBaseView* twin = GetTwinView();
    if (twin && twin != this)
        twin->Viewport()->repaint();
    Viewport()->repaint();
}

void CIhmBaseView::ActivateViewFrame()
{
    if (auto* child = qobject_cast<QMdiSubWindow*>(GetParentFrame()); child && child->mdiArea())
        child->mdiArea()->setActiveSubWindow(child);
}

BasePoint CIhmBaseView::GetSheetSize() const
{
    const BaseRect& sheet = m_grille.GetRect();
    return {sheet.right - sheet.left + kMarginLeft + kMarginRight, sheet.bottom - sheet.top + kMarginTop + kMarginBottom};
}

void CIhmBaseView::UpdateScrollSizes()
{
    const BasePoint size = DocToClientSize(GetSheetSize());
    const QSize page = Viewport()->size();
    const QSize total(std::max(size.x, page.width()), std::max(size.y, page.height()));
    if (total != GetTotalSize() || page != GetPageSize())
        SetScrollSizes(total, page);
}

void CIhmBaseView::UpdateScrollLayout()
{
    EndInPlaceEdit();
    UpdateScrollSizes();
    UpdateFontsForZoom();
    Viewport()->update();
}

void CIhmBaseView::SetSheetRect(const BaseRect& requested, bool scrollToEdge)
{
    const BaseRect old = m_grille.GetRect();
    BaseRect rect = requested;
    bool widthChanged = rect.right - rect.left != old.right - old.left;
    bool heightChanged = rect.bottom - rect.top != old.bottom - old.top;
    const int width = rect.right - rect.left;
    if (width > kMaxWidth || width < kMinWidth) {
        rect.right = rect.left + std::clamp(width, kMinWidth, kMaxWidth);
        widthChanged = false;
    }
    const int height = rect.bottom - rect.top;
    if (height > kMaxHeight || height < kMinHeight) {
        rect.bottom = rect.top + std::clamp(height, kMinHeight, kMaxHeight);
        heightChanged = false;
    }
    m_grille.SetRect(rect);
    if (!m_initialUpdateDone)
        return;
    UpdateScrollSizes();
    if (scrollToEdge && (widthChanged || heightChanged)) {
        QPoint position = GetScrollPosition();
        if (widthChanged)
            position.setX(GetTotalSize().width());
        if (heightChanged && Viewport()->height() < GetTotalSize().height())
            position.setY(GetTotalSize().height());
        ScrollToPosition(position);
    }
    Viewport()->update();
}

void CIhmBaseView::FitSheetToWindow()
{
    const int width = ClientToDocSize({Viewport()->width(), 0}).x - kMarginLeft - kMarginRight;
    SetSheetRect({kMarginLeft, kMarginTop, kMarginLeft + std::max(width, kMinWidth), kMarginTop + kMinHeight}, false);
}

k52::platform::SurfaceFont CIhmBaseView::GetTextFontAt(const CIhmZoom& zoom) const
{
    int tenths = 0;
    switch (zoom.GetPercent()) {
    case 25:
        tenths = 24;
        break;
    case 50:
        tenths = 48;
        break;
    case 66:
        tenths = 56;
        break;
    default:
        tenths = zoom.Scale(80);
    }
    return {u"Arial", tenths, k52::platform::kFontWeightNormal};
}

void CIhmBaseView::UpdateFontsForZoom()
{
    m_textFont = GetTextFontAt(Zoom());
}

QFont CIhmBaseView::GetFixedFont() const
{
    QFont font(QStringLiteral("Vav1"));
    font.setPixelSize(15);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    font.setWeight(QFont::Normal);
    return font;
}

void CIhmBaseView::OnZoomChanged()
{
    UpdateScrollLayout();
}

bool CIhmBaseView::IsDependencyHighlighted(const CGfxObjet* graphic) const
{
    return std::find(Gesture().dependencies.begin(), Gesture().dependencies.end(), graphic) != Gesture().dependencies.end();
}

BaseRect CIhmBaseView::VisibleDocRect() const
{
    return ClientToDocRect({0, 0, Viewport()->width(), Viewport()->height()}, 1);
}

void CIhmBaseView::RefreshAll(bool rebuildMask)
{
    if (!m_drawEnabled)
        return;
    if (rebuildMask)
        Objects().RebuildMasque();
    for (CGfxSelection* frame : SelectedFrames()) {
        InvalidateDocRect(frame->Rect(), true);
        frame->Refit();
        InvalidateDocRect(frame->Rect(), true);
    }
    BaseRect all{};
    Objects().GetBoundingRect(all, kWholeDepth);
    InvalidateDocRect(gfx::UnionRect(all, SelectionArea()), true);
}

void CIhmBaseView::UpdateForMode(int mode)
{
    if (mode == kDocModeEdition) {
        RefreshAll(false);
        UpdateWithTwin();
        return;
    }
    Objects().BringInputPinsToFront();
    ClearSelection(true, nullptr);
}

void CIhmBaseView::OnInitialUpdate()
{
    CIhmPrintView::OnInitialUpdate();
    m_initialUpdateDone = true;
    // The junction dots are not stored: a view shown over links read back
    // draws them only once computed.
    UpdateJunctionPoints();
    if (gfx::IsRectEmpty(m_grille.GetRect()))
        FitSheetToWindow();
    else
        SetSheetRect(m_grille.GetRect(), false);
    UpdateScrollLayout();
    setCursor(Qt::ArrowCursor);
}

void CIhmBaseView::resizeEvent(QResizeEvent* event)
{
    CIhmPrintView::resizeEvent(event);
    if (m_initialUpdateDone)
        UpdateScrollSizes();
}

void CIhmBaseView::focusInEvent(QFocusEvent* event)
{
    // The zoom box shows this view's zoom.
    if (CIhmMainFrame* frame = MainFrame())
        frame->Messages().Post(kMsgZoomDisplay);
    CIhmPrintView::focusInEvent(event);
}

void CIhmBaseView::OnFrameMessage(unsigned message, std::uintptr_t, std::intptr_t)
{
    if (message != kMsgRefreshViews)
        return;
    // Frames that lost their object leave the selection.
    for (CGfxSelection* frame : SelectedFrames())
        InvalidateDocRect(frame->Rect(), true);
    Selection().PurgeOrphanFrames();
    Groups().PurgeOrphanFrames();
}

// --- objects and selection ---------------------------------------------------------------

std::vector<CGfxSelection*> CIhmBaseView::SelectedFrames()
{
    std::vector<CGfxSelection*> frames;
    for (CBaseObjet* element : Selection().Elements())
        if (auto* frame = dynamic_cast<CGfxSelection*>(element))
            frames.push_back(frame);
    return frames;
}

std::vector<CGfxObjet*> CIhmBaseView::WatchedObjects(CGfxSelection* frame, int depth)
{
    std::vector<CGfxObjet*> watched;
    if (!frame)
        return watched;
    CBaseGestObjet followers;
    CollectAbonnes(frame, followers, depth, 0);
    for (CBaseObjet* follower : followers.Elements())
        if (CGfxObjet* graphic = AsGfx(follower))
            watched.push_back(graphic);
    return watched;
}

CGfxObjet* CIhmBaseView::ValueBoxAt(BasePoint point)
{
    if (!ShowsLiveValues(this))
        return nullptr;
    // Where the boxes of two pins overlap, the one drawn last is on top.
    const std::list<CBaseObjet*>& elements = Objects().Elements();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (CGfxConnexion* pin = AsConnexion(*it))
            if (CGfxObjet* box = pin->ValueBoxAt(point, this))
                return box;
    return nullptr;
}

CGfxObjet* CIhmBaseView::TopObjectAt(BasePoint point)
{
    CGfxObjet* object = Objects().FindObjectAt(point);
    // A value box is no element of the list: it takes the point where
    // nothing of the list does, the link it lies on keeping its line.
    if (!object)
        return ValueBoxAt(point);
    // A drawing comes earlier in the list than what was put over it later,
    // which the list draws on top: the person points at what is on top.
    if (object && gfxkind::IsFreeDrawing(object->GetKind()))
        object = Objects().FindTopObjectAt(point);
    // A terminal lies under the input or output block placed on it, and a
    // link's hit bounds may reach over the block it starts from: both yield
    // to a block there. Anything else yields to a block drawn over it, as a
    // pasted block lies over the blocks and pins pasted before it. Where
    // blocks overlap, the person points at the one drawn on top.
    const bool yieldsToAnyBlock = object->GetKind() == gfxkind::kPlotES || object->GetKind() == BaseKind::kGfxLien;
    if (CGfxObjet* block =
            Objects().FindTopObjectAtOfKind(point, BaseKind::kGfxFonction, yieldsToAnyBlock ? nullptr : object))
        return block;
    return object;
}

CGfxObjet* CIhmBaseView::HitObjectAt(BasePoint point)
{
    EndInPlaceEdit();
    // The found markers under the point go with the click, wherever the
    // list keeps them (one drawn over a block comes after it); the object
    // hit is then never one of them.
    std::vector<CGfxObjet*> markers;
    for (CBaseObjet* element : Objects().Elements())
        if (CGfxObjet* graphic = AsGfx(element);
            graphic && graphic->GetKind() == gfxkind::kObjFound && graphic->HitTest(point))
            markers.push_back(graphic);
    for (CGfxObjet* marker : markers)
        RemoveFoundMarks(marker);
    return TopObjectAt(point);
}

int CIhmBaseView::RemoveFoundMarks(CGfxObjet* object)
{
    const auto removeOne = [this](CGfxObjet* marker) {
        BaseRect area = marker->Rect();
        area = {area.left - 1, area.top - 1, area.right + 1, area.bottom + 1};
        Objects().Remove(marker);
        if (Gesture().foundObject == marker)
            Gesture().foundObject = nullptr;
        delete marker;
        InvalidateDocRect(area, true);
    };
    if (object && object->GetKind() == gfxkind::kObjFound) {
        removeOne(object);
        return 1;
    }
    std::vector<CGfxObjet*> markers;
    for (CBaseObjet* element : Objects().Elements())
        if (element->GetKind() == gfxkind::kObjFound)
            markers.push_back(AsGfx(element));
    for (CGfxObjet* marker : markers)
        removeOne(marker);
    return 0;
}

CGfxSelection* CIhmBaseView::AddSelectionMark(CGfxObjet* object)
{
    CGfxSelection* frame = NewFrameAround(*object);
    Selection().Add(frame);
    InvalidateDocRect(frame->Rect(), true);
    return frame;
}

void CIhmBaseView::InvalidateObject(CGfxObjet* object)
{
    if (!object)
        return;
    BaseRect area{};
    object->GetBoundingRect(area, kWholeDepth);
    InvalidateDocRect(gfx::UnionRect(area, object->Rect()), true);
}

CGfxSelection* CIhmBaseView::FindGroupOf(const CGfxObjet* object)
{
    for (CBaseObjet* element : Groups().Elements())
        if (auto* group = dynamic_cast<CGfxSelection*>(element)) {
            const auto watched = WatchedObjects(group);
            if (std::find(watched.begin(), watched.end(), object) != watched.end())
                return group;
        }
    return nullptr;
}

void CIhmBaseView::RefitFrameOf(CGfxObjet& graphic)
{
    // Measured as when the graphic was selected: with its pins.
    for (CGfxSelection* frame : SelectedFrames())
        if (frame->GetFollower() == &graphic) {
            InvalidateDocRect(frame->Rect(), true);
            frame->Refit();
            InvalidateDocRect(frame->Rect(), true);
        }
}

void CIhmBaseView::OnGraphicLeft(CGfxObjet& graphic)
{
    // The context object outlives the gesture that set it: a later command
    // or menu update reads it, whatever was erased, cut or undone meanwhile.
    CGfxObjet*& context = Gesture().contextObject;
    if (!context)
        return;
    const CGfxConnexion* pin = AsConnexion(&graphic);
    if (context == &graphic || (pin && context == pin->GetValueDisplay()))
        context = nullptr;
}

CGfxSelection* CIhmBaseView::FindFrameOf(const CGfxObjet* object)
{
    for (CGfxSelection* frame : SelectedFrames()) {
        const auto watched = WatchedObjects(frame);
        if (std::find(watched.begin(), watched.end(), object) != watched.end())
            return frame;
    }
    return nullptr;
}

bool CIhmBaseView::IsTerminalSelection()
{
    for (CGfxSelection* frame : SelectedFrames())
        if (CGfxObjet* follower = frame->GetFollower(); follower && follower->GetKind() == gfxkind::kPlotES)
            return true;
    return false;
}

BaseRect CIhmBaseView::SelectionArea()
{
    BaseRect area{};
    for (CGfxSelection* frame : SelectedFrames())
        area = gfx::UnionRect(area, frame->Rect());
    return area;
}

void CIhmBaseView::ClearSelection(bool unmarkLinks, BaseRect* area)
{
    BaseRect collected{};
    if (unmarkLinks)
        UnmarkLinks(&collected);
    for (CGfxSelection* frame : SelectedFrames()) {
        collected = gfx::UnionRect(collected, frame->Rect());
        InvalidateDocRect(frame->Rect(), true);
    }
    // Group frames stay in the group list; the others go.
    for (CGfxSelection* frame : SelectedFrames()) {
        Selection().Remove(frame);
        if (!Groups().Find(frame))
            delete frame;
    }
    if (area)
        *area = gfx::UnionRect(*area, collected);
}

void CIhmBaseView::ClearView()
{
    ClearSelection(true, nullptr);
    Groups().SetOwnsChildren(true);
    Groups().DeleteAll();
    Groups().SetOwnsChildren(false);
    Gesture().dependencies.clear();
    Gesture().markedLinks.clear();
    Gesture().currentLink = nullptr;
    Gesture().linkStart = Gesture().movedFixedEnd = Gesture().movedMovedEnd = nullptr;
    Gesture().movedLink = nullptr;
    Gesture().foundObject = nullptr;
    Gesture().contextObject = nullptr;
    ReleaseOwnedBlocks(Objects(), GetKind());
    DeleteViewGraphics(Objects());
    Objects().GetMasque().Clear();
    ResetEditState();
    Viewport()->update();
}

void CIhmBaseView::AddToGestVue(CBaseGestObjet& list)
{
    for (CBaseObjet* element : std::vector<CBaseObjet*>(list.Elements().begin(), list.Elements().end()))
        Objects().Add(element);
}

// --- the view record -----------------------------------------------------------------------

bool CIhmBaseView::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        QWidget* frame = GetParentFrame();
        if (!frame)
            return false;
        CBaseObjet::Serialize(stream);
        stream.WriteDword(kPlacementSize);
        WritePlacement(stream, ReadWindowPlacement(*frame, m_savedPlacement));
        stream.WriteDword(Objects().GetId());
        stream.WriteDword(Selection().GetId());
        stream.WriteDword(Groups().GetId());
        stream.WriteByte(Gesture().wiringMode ? 1 : 0);
        m_grille.Serialize(stream);
        SaveObjects(stream);
        return true;
    }
    std::uint32_t length = 0;
    stream.ReadDword(length);
    if (length == kPlacementSize) {
        ReadPlacement(stream, m_savedPlacement);
        m_hasPlacement = true;
    } else {
        stream.Skip(length);
    }
    if (stream.GetFormatVersion() <= kLastOldViewFormat)
        stream.Skip(2);
    for (std::uint32_t& id : m_loadedIds)
        stream.ReadDword(id);
    std::uint8_t wiring = 0;
    stream.ReadByte(wiring);
    Gesture().wiringMode = wiring == 1;
    UpdateFontsForZoom();
    m_grille.Serialize(stream);
    return true;
}

void CIhmBaseView::SaveObjects(CBaseBuffer& stream)
{
    if (!stream.IsStoring())
        return;
    Objects().SetRedrawFlag(false);
    Objects().SetMaskFlag(false);
    WriteViewGraphics(stream, Objects(), Selection(), Groups());
    Objects().SetRedrawFlag(true);
    Objects().SetMaskFlag(true);
}

void CIhmBaseView::PostLoad(CBaseBuffer&)
{
    TakeLoadedViewLists(m_loadedIds, Objects(), Selection(), Groups());
    Objects().RebuildMasque();
    UpdateFontsForZoom();
}

// --- the document's refresh timer -------------------------------------------------------------

bool CIhmBaseView::StartViewTimer()
{
    m_viewTimer.start();
    return true;
}

void CIhmBaseView::StopViewTimer()
{
    m_viewTimer.stop();
}

void CIhmBaseView::OnViewTimerTick()
{
    if (CIhmProjetDoc* document = GetProjetDoc())
        document->OnViewTimer();
}

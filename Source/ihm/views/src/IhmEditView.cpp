// The program edit view: construction, life, the terminal list and the
// diagram questions of the program model.
#include "views/IhmEditView.h"

#include "base/BaseAbonne.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctServices.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxFactory.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmGrille.h"
#include "platform/ui/Documents.h"
#include "views/IhmEditViewFeedback.h"

#include <QPainter>
#include <QResizeEvent>

namespace {
constexpr std::uint32_t kMacroViewKind = 0x10004000;
}  // namespace

CIhmEditView::CIhmEditView(QWidget* parent)
    : CIhmFormeView(parent),
      m_feedback(std::make_unique<CIhmEditFeedback>(*this))
{
    // Inside this constructor, calls reach this class's versions and not those of a derived one. A
    // clone pane therefore sets up its own grid here, before it has a master to forward to.
    SetKind(kKind);
    SetOutsideColour(kOutsideColour);
    SetWiringMode(true);
    // The smallest sheet inside its margins.
    GetGrille()->SetRect({kMarginLeft, kMarginTop, kMarginLeft + kMinWidth, kMarginTop + kMinHeight});
    GetGrille()->SetBackColour(kGridBackground);
    InstallEditViewCommands();
}

CIhmEditView::~CIhmEditView()
{
    // The highlighted block is kept once for all edit views, not per view, so it is dropped when
    // any of them is destroyed.
    if (CIhmEditFeedback::HighlightedBlock())
        m_feedback->ForgetHighlight();
}

CGfxGestObjet* CIhmEditView::GetPlotList()
{
    return &m_plotLayout.Plots();
}

int* CIhmEditView::GetCursorOnPinFlag()
{
    return &m_cursorOnPin;
}

void CIhmEditView::OnInitialUpdate()
{
    // Only the first update counts.
    if (IsDrawEnabled())
        return;
    CIhmFormeView::OnInitialUpdate();
    // Also opens the way for resizeEvent, which leaves the scroll layout alone until drawing is
    // enabled.
    SetDrawEnabled(true);
}

void CIhmEditView::PostLoad(CBaseBuffer& stream)
{
    CIhmFormeView::PostLoad(stream);
    // The base call has to read the view's contents first, because the layout then takes over the
    // terminals that were loaded.
    m_plotLayout.AdoptLoadedPlots();
}

void CIhmEditView::ClearView()
{
    // The highlighted block goes with the view's objects: a block read back
    // later at its address is another one.
    if (CIhmEditFeedback::HighlightedBlock())
        m_feedback->ForgetHighlight();
    CIhmFormeView::ClearView();
    m_plotLayout.Clear();
}

void CIhmEditView::SetSheetRect(const BaseRect& rect, bool scrollToEdge)
{
    // Copied by value, because a reference to the grid's rectangle would already show the new
    // edges after the base call. If the right edge goes from 800 to 900 the terminals are laid out
    // again; if only the bottom moves they are not.
    const BaseRect before = GetGrille()->GetRect();
    CIhmFormeView::SetSheetRect(rect, scrollToEdge);
    // Output terminals follow the right edge.
    if (rect.right != before.right)
        m_plotLayout.AfterSheetRectChange(before);
}

CGfxPlotES* CIhmEditView::FindPlotByIdentity(int index, std::uint32_t owner, bool input)
{
    return m_plotLayout.FindPlotES(index, static_cast<int>(owner), input);
}

// --- the program model's questions -----------------------------------------------------

CBaseObjet* CIhmEditView::CreateBlockGraphic(CFctBase* block, int x, int y)
{
    // A null block, or a graphic of another class, gives null. The new graphic is placed but is
    // not yet among the view's objects; AddGraphic puts it there.
    auto* graphic = block ? dynamic_cast<CGfxFonction*>(block->CreateGfxFonction()) : nullptr;
    if (graphic)
        graphic->MoveTo({x, y});
    return graphic;
}

std::uint32_t CIhmEditView::GetRoutingKind(CBaseObjet* graphic)
{
    const auto* object = dynamic_cast<CGfxObjet*>(graphic);
    // Anything that is not a graphic object answers 0.
    return object ? object->GetMaskKind() : 0;
}

CBaseObjet* CIhmEditView::FindPlotES(int bank, int index, bool input)
{
    // The first two arguments change places: bank 2 and index 5 become index 5 of owner 2.
    return FindPlotByIdentity(index, static_cast<std::uint32_t>(bank), input);
}

void CIhmEditView::AlignBlockGraphic(CBaseObjet* graphic, CBaseObjet* terminal)
{
    auto* object = dynamic_cast<CGfxObjet*>(graphic);
    auto* plot = dynamic_cast<CGfxPlotES*>(terminal);
    if (!object || !plot)
        return;
    plot->AlignBlockGraphic(object);
    // Aligning may be repeated for the same pair, so the block is subscribed only if it does not
    // follow the terminal already.
    if (!IsAbonne(plot, object))
        SubscribeAbonne(plot, object);
}

void CIhmEditView::AddGraphic(CBaseObjet* graphic)
{
    auto* object = dynamic_cast<CGfxObjet*>(graphic);
    if (!object)
        return;
    // The object goes in before its connexions and labels, which are added on its account.
    // Anything that is not a graphic object has already been turned away.
    Objects().Add(object);
    if (IFctGfxFactory* factory = GetFctGfxFactory())
        factory->AddConnexionsToView(object);
    // The block's number and comment labels come with it.
    CBaseGestObjet labels;
    CollectAbonnes(object, labels, 1, BaseKind::kGfxNumBlock);
    CollectAbonnes(object, labels, 1, BaseKind::kGfxComment);
    // A label that is already in the view is not entered twice.
    for (CBaseObjet* label : labels.Elements())
        if (!Objects().Find(label))
            Objects().Add(label);
    // Made outside any view, the labels could not measure their text: now
    // in the view, they take their size and their place under the block.
    if (auto* blockGraphic = dynamic_cast<CGfxFonction*>(object))
        if (CFctBase* block = blockGraphic->GetGraphicBlock())
            block->NotifyGfxChanged();
}

int CIhmEditView::AddLinkGraphic(CFctBase* source, int group, int pin, CFctBase* destination, int input)
{
    return AddLinkBetweenBlocks(Objects(), source, group, pin, destination, input) ? 1 : 0;
}

// --- painting and window ------------------------------------------------------------------

void CIhmEditView::OnPaintViewport(QPaintEvent& event)
{
    // The base paints first so that the highlight lies on top. Its painter must also have ended by
    // then, since Qt allows only one active painter on a widget.
    CIhmFormeView::OnPaintViewport(event);
    QPainter painter(Viewport());
    m_feedback->PaintHighlight(painter);
}

void CIhmEditView::resizeEvent(QResizeEvent* event)
{
    CIhmFormeView::resizeEvent(event);
    if (IsDrawEnabled())
        UpdateScrollLayout();
}

// --- finding edit views ----------------------------------------------------------------------

CIhmEditView* AsEditView(QObject* object)
{
    return qobject_cast<CIhmEditView*>(object);
}

CIhmEditView* FindMainEditView(k52::ui::Document& document)
{
    // Macro views are edit views too, so they are told apart by their kind. The first view of any
    // other kind is taken.
    for (k52::ui::View* view : document.GetViews())
        if (CIhmEditView* edit = AsEditView(view); edit && edit->GetViewKind() != kMacroViewKind)
            return edit;
    return nullptr;
}

// --- the mouse -------------------------------------------------------------------------------

void CIhmEditView::OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint client)
{
    const int state = GetEditState();
    if ((state == kEditDrawingShape || state == kEditResizingShapes) && QWidget::mouseGrabber() == Viewport())
        AutoScroll(client);
    if (GetProjetDoc()) {
        const BasePoint point = ToDoc(client);
        // A shape being drawn or resized takes the move for itself.
        if (OnMouseMoveShape(point, modifiers))
            return;
        // In edition the feedback object answers the move; in other modes only the monitoring
        // cursor is set. The base handler then runs in both cases, and also when there is no
        // project document.
        if (Mode() == kDocModeEdition)
            m_feedback->OnEditMouseMove(modifiers, client, point);
        else
            SetMonitorCursor(point);
    }
    CIhmBaseView::OnMouseMove(buttons, modifiers, client);
}

void CIhmEditView::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint client)
{
    if (!GetProjetDoc())
        return;
    // The order decides who gets the click. A comment under the cursor may take it in any mode,
    // shape editing comes next and only in edition, and what neither takes goes on to the base
    // view.
    if (ToggleCommentAt(TopObjectAt(ToDoc(client)), client))
        return;
    if (Mode() == kDocModeEdition && OnLButtonDownShape(ToDoc(client), modifiers))
        return;
    CIhmBaseView::OnLButtonDown(modifiers, client);
}

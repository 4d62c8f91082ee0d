// The edit view's side of the automatic construction of a read diagram.
#include "views/IhmEditViewDiagramAuto.h"

#include <algorithm>

#include "gfx/GfxGestSelection.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxNumBlock.h"
#include "gfx/IhmGrille.h"
#include "gfx/IhmMasque.h"
#include "platform/ui/Documents.h"
#include "views/IhmEditView.h"
#include "views/IhmEditViewMacroCreate.h"

// The view is looked up from the document at each call and may be null, so the methods that work
// on it test it first.
CIhmEditView* CEditViewDiagramAutoHost::View()
{
    return FindMainEditView(m_document);
}

IFctDiagramView* CEditViewDiagramAutoHost::GetDiagramView()
{
    return View();
}

// Without a view the sheet is an empty rectangle, and the grid step below is 0.
BaseRect CEditViewDiagramAutoHost::GetSheetRect()
{
    CIhmEditView* view = View();
    return view ? view->GetGrille()->GetRect() : BaseRect{};
}

int CEditViewDiagramAutoHost::GetGridStep()
{
    CIhmEditView* view = View();
    return view ? view->GetGrille()->GetStep() : 0;
}

// The point comes by value and the copy is snapped; without a view it goes back unchanged.
BasePoint CEditViewDiagramAutoHost::SnapPoint(BasePoint point)
{
    if (CIhmEditView* view = View())
        view->GetGrille()->SnapPoint(point);
    return point;
}

// Only the extent counts, not the position, and a sheet of exactly the maximum width or height
// still passes.
bool SheetWithinViewLimits(const BaseRect& sheet)
{
    return sheet.right - sheet.left <= CIhmBaseView::kMaxWidth && sheet.bottom - sheet.top <= CIhmBaseView::kMaxHeight;
}

bool CEditViewDiagramAutoHost::IsSheetAcceptable(const BaseRect& sheet)
{
    return SheetWithinViewLimits(sheet);
}

// Without a view no obstacle is reported. The search also gives the place of the obstacle, which
// is dropped here, as callers get only yes or no.
bool CEditViewDiagramAutoHost::FindObstacleOnSegment(BasePoint from, BasePoint to)
{
    CIhmEditView* view = View();
    if (!view)
        return false;
    BasePoint at{};
    return view->Objects().GetMasque().FindObstacleOnSegment(from, to, at, 0) != 0;
}

// A temporary label is sized with the view and never added to it. Only its size is used: one
// measured from 10 to 50 across and 5 to 17 down is placed as 40 by 12.
BaseRect CEditViewDiagramAutoHost::GetNumberLabelRect(const QString& text, const BaseRect& block, bool kind3Input)
{
    CIhmEditView* view = View();
    if (!view)
        return {};
    CGfxNumBlock label;
    label.SetText(text);
    label.AutoSize(nullptr, view, 0);
    const BaseRect& measured = label.Rect();
    return CGfxNumBlock::PlaceBeside(block, kind3Input,
                                     {measured.right - measured.left, measured.bottom - measured.top});
}

void CEditViewDiagramAutoHost::AddSelectionMark(CBaseObjet* graphic)
{
    CIhmEditView* view = View();
    if (CGfxObjet* object = AsGfx(graphic); view && object)
        view->AddSelectionMark(object);
}

bool CEditViewDiagramAutoHost::HasSelection()
{
    CIhmEditView* view = View();
    return view && view->Selection().GetCount() > 0;
}

void CEditViewDiagramAutoHost::ClearSelectionMarks()
{
    if (CIhmEditView* view = View())
        view->ClearSelection(true, nullptr);
}

bool CEditViewDiagramAutoHost::CreateMacroFromSelection(int number)
{
    CIhmEditView* view = View();
    // The range is tested before the cast to 16 bits, where 65536 would turn into 0 and number
    // another macro.
    if (!view || number < 0 || number > 0xFFFF)
        return false;
    // The leading :: reaches the free function; without it the name would find this method, which
    // hides it.
    return ::CreateMacroFromSelection(*view, true, static_cast<std::uint16_t>(number)) != nullptr;
}

// The blocks come in the order of the view's objects, and without a view the list is empty.
std::vector<IDocDiagramAutoHost::BlockGraphic> CEditViewDiagramAutoHost::GetBlockGraphics()
{
    std::vector<BlockGraphic> blocks;
    CIhmEditView* view = View();
    if (!view)
        return blocks;
    for (CBaseObjet* element : view->Objects().Elements()) {
        CGfxObjet* graphic = AsGfx(element);
        if (graphic && graphic->GetKind() == BaseKind::kGfxFonction)
            blocks.push_back({graphic, graphic->Rect(), graphic->HasPhysicalOutputBlock()});
    }
    return blocks;
}

void CEditViewDiagramAutoHost::OffsetGraphic(CBaseObjet* graphic, BasePoint delta)
{
    CIhmEditView* view = View();
    CGfxObjet* object = AsGfx(graphic);
    if (!view || !object)
        return;
    // Invalidated before and after the move, so that both the place left and the place reached are
    // repainted.
    view->InvalidateObject(object);
    object->Offset(delta);  // the mask follows, and so do the pins and links
    view->InvalidateObject(object);
}

void CEditViewDiagramAutoHost::ResetRoutes()
{
    CIhmEditView* view = View();
    if (!view)
        return;
    for (CBaseObjet* element : view->Objects().Elements())
        if (CGfxLien* link = AsLien(element))
            link->ResetRoute(1);
    // The junction points depend on the routes, so they are updated once, after the last link is
    // reset.
    view->UpdateJunctionPoints();
}

// Only the bottom edge can change here, and only downwards; the other three are taken as given.
void CEditViewDiagramAutoHost::SetSheetRect(const BaseRect& sheet)
{
    CIhmEditView* view = View();
    if (!view)
        return;
    // The sheet fitted to the blocks keeps the terminals' columns on it, with
    // a terminal's height below the lowest, as their layout leaves them:
    // below the sheet they are out of reach of the scroll bars and of print.
    BaseRect rect = sheet;
    if (CGfxGestObjet* terminals = view->GetPlotList())
        for (CBaseObjet* element : terminals->Elements())
            if (const auto* terminal = dynamic_cast<const CGfxObjet*>(element)) {
                const BaseRect& box = terminal->Rect();
                // A terminal from 300 to 320 asks for a bottom of 340: a sheet ending at 330 grows
                // to 340, one ending at 400 stays.
                rect.bottom = std::max(rect.bottom, box.bottom + (box.bottom - box.top));
            }
    view->SetSheetRect(rect, false);
}

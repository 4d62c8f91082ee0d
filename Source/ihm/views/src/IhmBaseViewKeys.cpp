// Keyboard editing: the arrows move the selection in steps that grow while
// a key is held; Delete and Backspace erase it.
#include "views/IhmBaseView.h"

#include "doc/IhmProjetDoc.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxLinkCrossing.h"
#include "gfx/GfxPlotES.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"
#include "views/IhmPlotLayout.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <cmath>
#include <set>

namespace {

// How many arrow presses in a row, shared by every view.
int g_arrowRepeat = 1;
// The arrows held now, so that two of them move diagonally.
std::set<int>& HeldArrows()
{
    static std::set<int> held;
    return held;
}

bool IsArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// What moving a frame moves: its graphic and what follows the graphic
// (a block's pins); links only reroute.
constexpr int kMovedDepth = 2;

constexpr std::uint32_t kBoundBlockBits = 0x40000 | 0x80000;
constexpr std::uint32_t kLinkBits = 0x40004000;

// What a moved strip may cover: nothing, or links only.
bool IsFreeForMove(std::uint32_t mask)
{
    return mask == 0 || (mask & ~kLinkBits) == 0;
}

// The part of `moved` not covered by `rect`, for a move along one axis.
BaseRect NewStrip(const BaseRect& rect, int dx, int dy)
{
    if (dx > 0)
        return {std::max(rect.right, rect.left + dx), rect.top, rect.right + dx, rect.bottom};
    if (dx < 0)
        return {rect.left + dx, rect.top, std::min(rect.left, rect.right + dx), rect.bottom};
    if (dy > 0)
        return {rect.left, std::max(rect.bottom, rect.top + dy), rect.right, rect.bottom + dy};
    if (dy < 0)
        return {rect.left, rect.top + dy, rect.right, std::min(rect.top, rect.bottom + dy)};
    return {};
}

}  // namespace

int CIhmBaseView::ArrowStep(int n)
{
    return 2 * static_cast<int>(std::trunc(std::log(static_cast<double>(n) * n))) + 2;
}

void CIhmBaseView::keyPressEvent(QKeyEvent* event)
{
    if (IsArrow(event->key()))
        HeldArrows().insert(event->key());
    OnKeyDown(event->key());
}

void CIhmBaseView::keyReleaseEvent(QKeyEvent* event)
{
    // A held key sends releases with its repeats: only a real release counts.
    if (!event->isAutoRepeat() && IsArrow(event->key()))
        HeldArrows().erase(event->key());
    if (!event->isAutoRepeat())
        OnKeyUp(event->key());
}

void CIhmBaseView::OnKeyDown(int key)
{
    CIhmProjetDoc* document = GetProjetDoc();
    ActionManuelle manual(document);
    if (!MainFrame() || !document)
        return;
    if (!Gesture().arrowRepeat)
        g_arrowRepeat = 1;
    const int step = ArrowStep(g_arrowRepeat);
    const bool edition = Mode() == kDocModeEdition;
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (edition)
            EraseSelection();
        return;
    }
    if (!IsArrow(key) || !edition || Selection().GetCount() == 0)
        return;
    Gesture().arrowRepeat = true;
    ++g_arrowRepeat;
    const std::set<int>& held = HeldArrows();
    const auto isHeld = [&held, key](int arrow) { return arrow == key || held.count(arrow) != 0; };
    int dx = 0;
    int dy = 0;
    if (isHeld(Qt::Key_Left))
        dx = -step;
    if (isHeld(Qt::Key_Right))
        dx = step;
    if (isHeld(Qt::Key_Up))
        dy = -step;
    if (isHeld(Qt::Key_Down))
        dy = step;
    const int position = BeginUndo(viewtext::kUndoMove);
    bool moved = false;
    {
        SelectionMoving moving(document);
        moved = MoveSelectionBy(dx, dy);
    }
    UpdateJunctionPoints();
    // Frames that may not move (a block on its terminal, the sheet's edge, a
    // neighbour) leave no step to undo.
    EndUndo(position, !moved);
}

void CIhmBaseView::OnKeyUp(int key)
{
    ActionManuelle manual(GetProjetDoc());
    if (IsArrow(key))
        Gesture().arrowRepeat = false;
}

bool CIhmBaseView::CanStepFrame(CGfxSelection* frame, const BaseRect& rect, int dx, int dy, bool terminal)
{
    const BaseRect& sheet = m_grille.GetRect();
    const BaseRect strips[2] = {NewStrip(rect, 0, dy), NewStrip(rect, dx, 0)};
    if (terminal) {
        if (rect.top + dy < sheet.top || rect.bottom + dy > sheet.bottom)
            return false;
    } else {
        for (const BaseRect& strip : strips)
            if (!gfx::IsRectEmpty(strip) && m_grille.ExceedsSheet(strip))
                return false;
    }
    // The moved objects' own cells do not block them: the graphic and its
    // pins, which share the cells at its edges with the strips, leave the
    // mask while the strips are tested.
    std::vector<CGfxObjet*> movedGraphics;
    for (CGfxObjet* graphic : WatchedObjects(frame, kMovedDepth))
        if (graphic->GetMaskKind() != 0 && Objects().Find(graphic))
            movedGraphics.push_back(graphic);
    Objects().RemoveGraphicsFromMasque(movedGraphics);
    CGfxObjet* moved = frame->GetFollower();
    bool free = true;
    for (const BaseRect& strip : strips) {
        if (gfx::IsRectEmpty(strip))
            continue;
        if ((moved && AnyForeignLinkCrosses(Objects(), strip, moved->GetId()))
            || !IsFreeForMove(Objects().QueryMasque(strip))) {
            free = false;
            break;
        }
    }
    for (CGfxObjet* graphic : movedGraphics)
        Objects().AddObjectToMasque(graphic);
    return free;
}

bool CIhmBaseView::MoveSelectionBy(int dx, int dy)
{
    const bool terminals = IsTerminalSelection();
    if (terminals)
        dx = 0;
    if (dx == 0 && dy == 0)
        return false;
    bool any = false;
    for (CGfxSelection* frame : SelectedFrames()) {
        if (frame->GetFollowersMaskKinds() & kBoundBlockBits)
            continue;
        // A terminal steps along its edge as its edge keeps it.
        int step = dy;
        if (const auto* plot = terminals ? dynamic_cast<const CGfxPlotES*>(frame->GetFollower()) : nullptr)
            step = CIhmPlotLayout::StepAlongEdge(m_grille, *plot, dy);
        if (dx == 0 && step == 0)
            continue;
        BaseRect rect{};
        frame->GetFollowersRect(rect, kMovedDepth);
        if (gfx::IsRectEmpty(rect) || !CanStepFrame(frame, rect, dx, step, terminals))
            continue;
        BaseRect before{};
        frame->FrameBoundingRect(before, nullptr, CGfxSelection::kFollowersAndNext);
        InvalidateDocRect(before, true);
        frame->Offset({dx, step});
        BaseRect after{};
        frame->FrameBoundingRect(after, nullptr, CGfxSelection::kFollowersAndNext);
        InvalidateDocRect(after, true);
        any = true;
    }
    return any;
}

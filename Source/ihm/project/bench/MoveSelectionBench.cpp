// Moving a whole selection of linked blocks as a person does it: Ctrl+A, a
// press on a block, a drag of 40 pixels and the drop, through the view's own
// drag and drop (the moves, the links' new routes, the undo step "Déplacer")
// and the repaint of the view that follows; then Undo and Redo of that move.
// A person waits for each of these, so they are to stay well under a second:
//   MoveSelection/program/255   255 AND gates chained by links, on the
//                               program's sheet
//   MoveSelection/macro/192     192 of them made a macro, in its view
//   UndoRedoMove/...            one Undo then one Redo of the move
// Run by hand, never by CTest:
//   QT_QPA_PLATFORM=offscreen build/bin/move_selection_bench
#include <benchmark/benchmark.h>

#include <QTest>

#include "DropOnEditView.h"
#include "MacroWorkshop.h"
#include "ViewChecksum.h"

#include "doc/IhmProjetDoc.h"
#include "dnd/IhmDragSource.h"
#include "views/IhmEditViewMacroCreate.h"

namespace {

// The tests' workshop, set up outside a test's run.
struct BenchWorkshop : MacroWorkshop {
    void TestBody() override {}
};

constexpr int kColumns = 16;

// `count` AND gates in rows, each one's output linked to the next one's
// first input, on a sheet wide enough for them.
std::vector<CGfxObjet*> PlaceLinkedGates(BenchWorkshop& workshop, int count)
{
    CIhmEditView& view = *workshop.view;
    const BaseRect sheet = view.GetGrille()->GetRect();
    view.SetSheetRect({sheet.left, sheet.top, sheet.left + 200 + kColumns * 120, sheet.top + 200 + (count / kColumns + 1) * 100},
                      false);
    std::vector<CGfxObjet*> gates;
    for (int i = 0; i < count; ++i)
        gates.push_back(workshop.Place(MacroWorkshop::kAnd, sheet.left + 100 + (i % kColumns) * 120,
                                       sheet.top + 60 + (i / kColumns) * 100));
    for (int i = 0; i + 1 < count; ++i)
        workshop.Link(gates[i], gates[i + 1]);
    return gates;
}

// The view to move in: the program's, or the view of a macro made of the
// gates; null when it could not be made.
CIhmEditView* ViewToMoveIn(BenchWorkshop& workshop, bool inMacro, int count)
{
    if (!workshop.libraries || !workshop.view)
        return nullptr;
    std::vector<CGfxObjet*> gates = PlaceLinkedGates(workshop, count);
    if (!inMacro)
        return workshop.view;
    workshop.view->ClearSelection(false, nullptr);
    for (CGfxObjet* gate : gates)
        workshop.view->AddSelectionMark(gate);
    if (!CreateMacroFromSelection(*workshop.view, true, 0) || workshop.viewHost->views.empty())
        return nullptr;
    CIhmMacroView* macroView = workshop.viewHost->views.back();
    workshop.Frame().MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(macroView->parentWidget()));
    return macroView;
}

// A block of the view near its top-left corner, to grab the selection by.
CGfxObjet* FirstGate(CIhmEditView& view)
{
    for (CBaseObjet* element : view.Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction)
            return static_cast<CGfxObjet*>(element);
    return nullptr;
}

QPoint Client(CIhmEditView& view, const CGfxObjet& object)
{
    const BaseRect& r = object.Rect();
    const BasePoint c = view.DocToClientPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 1);
    return {c.x, c.y};
}

// Ctrl+A, then the selection dragged by `dx` pixels and dropped; true when
// it moved.
bool DragEverything(CIhmEditView& view, int dx)
{
    view.OnSelectAll();
    CGfxObjet* grabbed = FirstGate(view);
    if (!grabbed)
        return false;
    DropOnEditView runner;
    runner.target = &view;
    const QPoint from = Client(view, *grabbed);
    runner.at = from + QPoint(dx, 0);
    SetDragRunner(&runner);
    QTest::mousePress(view.Viewport(), Qt::LeftButton, Qt::NoModifier, from);
    view.OnMouseMove(Qt::LeftButton, Qt::NoModifier, runner.at);
    QTest::mouseRelease(view.Viewport(), Qt::LeftButton, Qt::NoModifier, runner.at);
    SetDragRunner(nullptr);
    return runner.dropped;
}

// A checksum of what a move gives: equal figures before and after a change
// of the code say that the move gives the same result.
double LayoutChecksum(CIhmEditView& view)
{
    std::vector<int> values;
    AppendLayout(view, values);
    return ChecksumOf(values);
}

void Repaint(CIhmEditView& view)
{
    view.Viewport()->repaint();
    QCoreApplication::processEvents();
}

void MoveSelection(benchmark::State& state, bool inMacro, int count)
{
    BenchWorkshop workshop;
    CIhmEditView* view = ViewToMoveIn(workshop, inMacro, count);
    if (!view) {
        state.SkipWithError("no view of linked gates");
        return;
    }
    Repaint(*view);
    // The first move, whose result is the one to keep.
    if (!DragEverything(*view, 40)) {
        state.SkipWithError("the selection did not move");
        return;
    }
    state.counters["moved_checksum"] = LayoutChecksum(*view);
    int direction = -1;
    for (auto _ : state) {
        if (!DragEverything(*view, 40 * direction)) {
            state.SkipWithError("the selection did not move");
            break;
        }
        Repaint(*view);
        direction = -direction;
    }
}

void UndoRedoMove(benchmark::State& state, bool inMacro, int count)
{
    BenchWorkshop workshop;
    CIhmEditView* view = ViewToMoveIn(workshop, inMacro, count);
    if (!view || !DragEverything(*view, 40)) {
        state.SkipWithError("no moved selection of linked gates");
        return;
    }
    Repaint(*view);
    for (auto _ : state) {
        workshop.document->Undo();
        Repaint(*view);
        workshop.document->Redo();
        Repaint(*view);
    }
}

const bool registered = [] {
    for (const bool inMacro : {false, true}) {
        const int count = inMacro ? 192 : 255;
        const std::string where = std::string(inMacro ? "macro/" : "program/") + std::to_string(count);
        benchmark::RegisterBenchmark(("MoveSelection/" + where).c_str(), MoveSelection, inMacro, count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("UndoRedoMove/" + where).c_str(), UndoRedoMove, inMacro, count)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

// Making a macro of a whole program as a person does it in the workshop's
// window: Edit > Select all, then Ctrl+M (command 42000), the macro
// configuration dialog answered with OK. The program is 255 cam blocks, the
// most a macro takes, in rows on the program's sheet, with the plug-in
// library the program ships. The time runs from Ctrl+M to the dialog's OK
// and the frame's repaint after it; the new program is built outside it.
// A person waits for this: it is to stay well under a second.
// `checksum` sums up what the creation gives (the blocks and links of the
// program and of the macro, and where each graphic and each bend of a link
// stands in both views): equal figures before and after a change of the
// code say that the macro made is the same.
// Run by hand, never by CTest:
//   QT_QPA_PLATFORM=offscreen build/bin/make_macro_bench
#include <benchmark/benchmark.h>

#include "ConfigMacroAnswers.h"
#include "ShippedPluginsWorkshop.h"
#include "ViewChecksum.h"

#include "doc/IhmProjetDoc.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctGraphe.h"
#include "fct/FctLien.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "frame/IhmMainFrame.h"
#include "project/FrameEditCommands.h"
#include "views/IhmEditFrame.h"
#include "views/IhmEditView.h"
#include "views/IhmMacroFrame.h"
#include "views/IhmMacroView.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

constexpr std::uint16_t kCamType = 40422;
constexpr unsigned kCmdCreateMacro = 42000;
constexpr int kBlocks = 255;
constexpr int kColumns = 16;

// The tests' workshop with the shipped plug-in libraries, set up outside a
// test's run.
struct BenchWorkshop : ShippedPluginsWorkshop {
    void TestBody() override {}
};

// A new program of `count` cam blocks in rows on a sheet wide enough for
// them, in the shown window; the program's view, or null.
CIhmEditView* NewProgramOfCams(BenchWorkshop& workshop, int count)
{
    CIhmFrameProjetDoc* project = workshop.NewProject();
    CIhmEditView* view = project ? FindMainEditView(*project) : nullptr;
    if (!view)
        return nullptr;
    const BaseRect sheet = view->GetGrille()->GetRect();
    view->SetSheetRect({sheet.left, sheet.top, sheet.left + 200 + kColumns * 120,
                        sheet.top + 200 + (count / kColumns + 1) * 120},
                       false);
    for (int i = 0; i < count; ++i) {
        CFctBase* block = BenchWorkshop::PlaceBlock(*project, kCamType);
        CBaseObjet* graphic = block ? view->CreateBlockGraphic(block, sheet.left + 100 + (i % kColumns) * 120,
                                                               sheet.top + 60 + (i / kColumns) * 120)
                                    : nullptr;
        if (!graphic)
            return nullptr;
        block->LayoutConnexions(static_cast<CBaseAbonne*>(graphic));
        view->AddGraphic(graphic);
    }
    workshop.Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
    QCoreApplication::processEvents();
    return view;
}

// Closes the program without a question.
void CloseProgram(BenchWorkshop& workshop)
{
    for (k52::ui::Document* document : workshop.Documents())
        document->SetModifiedFlag(false);
    workshop.workshop->FileCommands().CloseDocumentsForOpen();
    QCoreApplication::processEvents();
}

// What the creation gave: the program's blocks and the macro's, and the
// places in the program's view and in the macro's.
double Checksum(CIhmFrameProjetDoc& project, CIhmEditView& view)
{
    std::vector<int> values;
    auto* graph = dynamic_cast<CFctGraphe*>(project.GetGraphe());
    if (!graph)
        return 0;
    for (CFctMacro* macro : graph->Macros()) {
        values.push_back(macro->GetNumber());
        if (CFctMacroDef* definition = macro->GetMacroDef()) {
            values.push_back(definition->GetCount());
            for (CFctLienExterne* pin : definition->Pins())
                values.insert(values.end(), {int{pin->m_innerNumber}, int{pin->m_innerPin}, int{pin->m_pinGroup},
                                             int{pin->m_macroPin}});
            if (auto* macroView = dynamic_cast<CIhmEditView*>(definition->GetMacroView()))
                AppendLayout(*macroView, values);
        }
    }
    values.push_back(static_cast<int>(BlocksOf(*graph).size()));
    AppendLayout(view, values);
    return ChecksumOf(values);
}

void MakeMacroOfEverything(benchmark::State& state)
{
    BenchWorkshop workshop;
    workshop.SetUp();
    if (!workshop.loaded || !workshop.installed || (!workshop.workshop->Frame() && !workshop.workshop->Create())) {
        state.SkipWithError("no catalogue, plug-in libraries or window");
        return;
    }
    k52::ui::ModalHookScope answers{AnswerConfigMacroWithOk};
    workshop.Frame().resize(1024, 768);
    workshop.Frame().show();
    double checksum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CIhmEditView* view = NewProgramOfCams(workshop, kBlocks);
        CIhmFrameProjetDoc* project = workshop.Only();
        if (!view || !project) {
            state.SkipWithError("no program of cam blocks");
            break;
        }
        state.ResumeTiming();
        workshop.Run(kCmdEditSelectAll);
        const bool made = workshop.Run(kCmdCreateMacro);
        QCoreApplication::processEvents();
        state.PauseTiming();
        auto* graph = dynamic_cast<CFctGraphe*>(project->GetGraphe());
        if (!made || !graph || graph->Macros().size() != 1) {
            state.SkipWithError("no macro made");
            break;
        }
        checksum = Checksum(*project, *view);
        CloseProgram(workshop);
        state.ResumeTiming();
    }
    state.counters["checksum"] = checksum;
}

const bool registered = [] {
    benchmark::RegisterBenchmark("MakeMacro/cams/255", MakeMacroOfEverything)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

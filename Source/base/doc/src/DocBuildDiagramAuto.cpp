// The automatic construction of a readable diagram from a program read back
// from a controller: the blocks come as instance records without drawing.
// A compile gives each its execution rank; the blocks are placed in columns
// by rank, the macros are rebuilt from the block numbers, wide empty
// corridors are closed up and the links routed.
#include "doc/IhmProjetDoc.h"

#include "doc/DiagramAutoPlacement.h"
#include "doc/DocDiagramAuto.h"
#include "doc/DocFctGraph.h"
#include "dll/DllDC42.h"
#include "dll/DllWait.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/FctGestModele.h"
#include "fct/FctGraphe.h"
#include "fct/blocks/FctReseau.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

constexpr int kLastMacroNumber = 127;

// The program model's graph as the construction fills it.
class FctGraphForDiagram : public IDocDiagramAutoGraph {
public:
    explicit FctGraphForDiagram(CFctGraphe& graph) : m_graph(graph) {}
    BasePoint GetModelBlockSize(std::uint16_t type) override { return Model(type).size; }
    bool HasKind3Input(std::uint16_t type) override { return Model(type).kind3Input; }
    int CreateBlocksFromInstances(BlockInstance** records, const int (*points)[2], IFctDiagramView& view) override
    {
        return m_graph.CreateBlocksFromInstances(records, points, view);
    }
    int DrawLinksFromInstances(IFctDiagramView& view) override { return m_graph.DrawLinksFromInstances(view); }
    void SetBlockNumber(IDocBlock& block, std::uint16_t number) override
    {
        if (auto* fct = dynamic_cast<CFctBase*>(block.GetObject()))
            fct->SetNumber(number);
    }

private:
    struct ModelBlock {
        BasePoint size{4, 4};
        bool kind3Input = false;
    };
    // The palette's model when it has one with its record; else a block of
    // the type made for the measure, as the graph will make it (a palette
    // not built yet would otherwise give every block 4 x 4 and pile them up).
    const ModelBlock& Model(std::uint16_t type)
    {
        if (const auto known = m_models.find(type); known != m_models.end())
            return known->second;
        ModelBlock found;
        std::unique_ptr<CFctBase> made;
        CFctBase* model = CFctGestModele::Instance().FindByType(type);
        if (!model || !model->GetModel()) {
            made.reset(CFctGestFonction::CreateFonction(type));
            model = made.get();
            if (model)
                model->LoadModel();
        }
        if (model) {
            const k52::platform::SurfaceSize size = model->GetSize();
            found = {{size.cx, size.cy}, model->HasInputKind3()};
        }
        return m_models[type] = found;
    }

    CFctGraphe& m_graph;
    std::map<std::uint16_t, ModelBlock> m_models;
};

// Network and Modbus client blocks made from a record take the picture of
// their range.
void InstallNetworkCompletion()
{
    SetNetworkCompletion([](CFctBase* block) {
        if (auto* network = dynamic_cast<CFctBaseReseau*>(block))
            network->UpdatePicture();
    });
}

// Sets the document's busy flag for a scope and puts back what it was.
class BusyScope {
public:
    explicit BusyScope(CIhmProjetDoc& document) : m_document(document), m_previous(document.IsBusy())
    {
        m_document.SetBusy(true);
    }
    ~BusyScope() { m_document.SetBusy(m_previous); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CIhmProjetDoc& m_document;
    bool m_previous;
};

// The records of the table up to its terminator (at most the table's size).
std::vector<BlockInstance*> TableRecords(ProgramTable& table)
{
    std::vector<BlockInstance*> records;
    for (int i = 0; i < kProgramTableSlots && table.Instances[i]; ++i)
        records.push_back(table.Instances[i]);
    return records;
}

// Blocks numbered with a macro number in their high byte go back into
// macros of that number, keeping the low byte as their own number.
void RebuildMacros(CIhmProjetDoc& document, IDocGraph& graph, IDocDiagramAutoGraph& fill, IDocDiagramAutoHost& host)
{
    std::set<int> macroNumbers;
    for (IDocBlock* block : graph.GetBlocks()) {
        const int macro = block->GetNumber() >> 8;
        if (macro >= 1 && macro <= kLastMacroNumber)
            macroNumbers.insert(macro);
    }
    for (const int macro : macroNumbers) {
        bool marked = false;
        for (IDocBlock* block : graph.GetBlocks()) {
            if ((block->GetNumber() >> 8) != macro)
                continue;
            fill.SetBlockNumber(*block, static_cast<std::uint16_t>(block->GetNumber() & 0xFF));
            for (CBaseObjet* graphic : block->GetBlockGraphics()) {
                host.AddSelectionMark(graphic);
                marked = true;
            }
        }
        if (host.HasSelection()) {
            BusyScope busy(document);
            host.CreateMacroFromSelection(macro);
        }
        if (marked || host.HasSelection())
            host.ClearSelectionMarks();
    }
}

// The room the number label of the record's block takes right of the
// block, with a grid step beside it so that a link coming down into the next
// column passes the label rather than through it, and how far above the
// block; nothing for a label under the block.
BasePoint LabelRoom(IDocDiagramAutoHost& host, IDocDiagramAutoGraph& graph, const BlockInstance& record,
                    BasePoint size, int gridStep)
{
    const BaseRect block{0, 0, size.x, size.y};
    const BaseRect label = host.GetNumberLabelRect(CFctBase::FormatNumber(record.Id_IHM, false), block,
                                                   graph.HasKind3Input(record.NumGene));
    if (label.top >= block.top)
        return {};
    return {std::max(label.right + gridStep - block.right, 0), block.top - label.top};
}

// Closes the corridors; the bounding rectangle of the block graphics after.
BaseRect CloseCorridors(IDocDiagramAutoHost& host, const diagramauto::Placement& placement)
{
    const std::vector<IDocDiagramAutoHost::BlockGraphic> blocks = host.GetBlockGraphics();
    std::vector<diagramauto::CorridorGraphic> graphics;
    graphics.reserve(blocks.size());
    for (const IDocDiagramAutoHost::BlockGraphic& block : blocks)
        graphics.push_back({block.rect, block.drivesPhysicalOutput});
    const BaseRect& sheet = placement.sheet;
    diagramauto::CorridorHooks hooks;
    hooks.lineOccupied = [&](int x) { return host.FindObstacleOnSegment({x, sheet.top}, {x, sheet.bottom}); };
    hooks.snap = [&](int length) { return host.SnapPoint({length, 0}).x; };
    hooks.move = [&](std::size_t index, int dx) { host.OffsetGraphic(blocks[index].graphic, {dx, 0}); };
    diagramauto::CloseCorridors(graphics, sheet.left, placement.horizontalGap, hooks);

    BaseRect bounds{};
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        const BaseRect& rect = graphics[i].rect;
        if (i == 0) {
            bounds = rect;
            continue;
        }
        bounds.left = std::min(bounds.left, rect.left);
        bounds.top = std::min(bounds.top, rect.top);
        bounds.right = std::max(bounds.right, rect.right);
        bounds.bottom = std::max(bounds.bottom, rect.bottom);
    }
    return bounds;
}

}  // namespace

bool CIhmProjetDoc::BuildDiagramAuto()
{
    auto* host = dynamic_cast<IDocDiagramAutoHost*>(m_views);
    IFctDiagramView* view = host ? host->GetDiagramView() : nullptr;
    std::unique_ptr<IDocDiagramAutoGraph> adapter;
    auto* fill = dynamic_cast<IDocDiagramAutoGraph*>(m_graph.get());
    if (!fill) {
        if (auto* fctGraph = dynamic_cast<CDocFctGraph*>(m_graph.get()))
            fill = (adapter = std::make_unique<FctGraphForDiagram>(fctGraph->Graph())).get();
    }
    if (!view || !fill)
        return false;
    InstallNetworkCompletion();

    // Released on every way out, in the reverse order.
    CDllWaitScope wait(kTextWorkInProgress);
    FreezeToolbarWorkInProgress freeze;  // the function bars, the wait cursor and the toolbar-freeze flag
    std::optional<ConstructionAutoInProgress> construction(std::in_place, this);

    int result = 0;
    if (!CompileToImage(false, result, false, 0, true, CompileRequest::kAnswerAsk) || CDllDC42::IsFatalError(result))
        return false;
    ProgramTable* table = GetProgramTable();
    if (!table)
        return false;

    const std::vector<BlockInstance*> records = TableRecords(*table);
    std::vector<diagramauto::PlacementRecord> ranks;
    ranks.reserve(records.size());
    const int gridStep = host->GetGridStep();
    for (const BlockInstance* record : records) {
        const BasePoint size = fill->GetModelBlockSize(record->NumGene);
        ranks.push_back({record->Rang_gene, size, LabelRoom(*host, *fill, *record, size, gridStep)});
    }
    const diagramauto::Placement placement = diagramauto::PlaceByRank(
        ranks, host->GetSheetRect(), gridStep,
        [host](const BaseRect& sheet) { return host->IsSheetAcceptable(sheet); });

    auto points = std::make_unique<int[][2]>(std::max<std::size_t>(records.size(), 1));
    for (std::size_t i = 0; i < records.size(); ++i) {
        points[i][0] = placement.positions[i].x;
        points[i][1] = placement.positions[i].y;
    }
    fill->CreateBlocksFromInstances(table->Instances, points.get(), *view);
    fill->DrawLinksFromInstances(*view);

    if (m_programType == kDocProgramFbd)
        RebuildMacros(*this, *m_graph, *fill, *host);

    const BaseRect bounds = CloseCorridors(*host, placement);
    const BaseRect& sheet = placement.sheet;
    const BaseRect size{sheet.left, sheet.top,
                        std::max(bounds.right + 2 * placement.horizontalGap, sheet.left + placement.extent.x),
                        std::max(bounds.bottom + placement.horizontalGap, sheet.top + placement.extent.y)};

    construction.reset();  // links simplify their routes again
    host->ResetRoutes();
    host->SetSheetRect(size);
    UpdateMacroState();
    OnProgramChanged();
    return true;
}

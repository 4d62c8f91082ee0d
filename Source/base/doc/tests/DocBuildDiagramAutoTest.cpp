// The automatic construction of a diagram after a read: the placement by
// rank and the corridor removal as tables over the pure functions, then the
// document's construction over a fake compile, graph and edit view: the
// points handed to the graph, the macros rebuilt from the block numbers, and
// the guards released on every path.
#include "DocTargetTestSupport.h"

#include "dll/DllWait.h"
#include "doc/DiagramAutoPlacement.h"
#include "doc/DocDiagramAuto.h"
#include "fct/FctGraphe.h"

#include <map>

namespace {

using diagramauto::CorridorGraphic;
using diagramauto::Placement;
using diagramauto::PlacementRecord;

// Width and height of each block in these tests; the expected coordinates below are built on them.
constexpr BasePoint kBlock{44, 22};

// The label room is left at zero, so the positions depend only on ranks, gaps and the sheet's
// origin.
std::vector<PlacementRecord> Ranks(std::initializer_list<std::int32_t> ranks)
{
    std::vector<PlacementRecord> records;
    for (const std::int32_t rank : ranks)
        records.push_back({rank, kBlock, {}});
    return records;
}

// With a grid step of 11 the first block sits 66 right of the sheet's left edge and 22 below its
// top. Blocks in a column follow every 44, the block's height of 22 plus the gap of 22, and
// columns start 66 apart, measured from left edge to left edge.
TEST(DiagramAutoPlacement, ColumnsByRank)
{
    struct Case {
        const char* name;
        std::vector<PlacementRecord> records;
        BaseRect sheet;
        std::vector<BasePoint> positions;
    };
    // For ranks 5, 3, 5 the last block opens a third column at 198, because its rank differs from
    // the one just before it. Its row still continues the count of rank 5, hence y 66 and not 22.
    const Case cases[] = {
        {"one rank: one column at sheet left + 66", Ranks({7, 7, 7}), {41, 0, 2000, 2000},
         {{107, 22}, {107, 66}, {107, 110}}},
        {"rank 0 first is column 1 too", Ranks({0, 0}), {0, 0, 2000, 2000}, {{66, 22}, {66, 66}}},
        {"several ranks: one column each, a rank stacked", Ranks({9, 9, 5, 3, 3}), {0, 10, 2000, 2000},
         {{66, 32}, {66, 76}, {132, 32}, {198, 32}, {198, 76}}},
        {"a rank seen again stacks under its first blocks", Ranks({5, 3, 5}), {0, 0, 2000, 2000},
         {{66, 22}, {132, 22}, {198, 66}}},
        {"nothing to place", {}, {0, 0, 100, 100}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        const Placement placement = diagramauto::PlaceByRank(c.records, c.sheet, 11, [&](const BaseRect&) {
            ++asked;
            return true;
        });
        EXPECT_EQ(placement.positions, c.positions);
        EXPECT_EQ(placement.horizontalGap, 66);
        EXPECT_EQ(placement.verticalGap, 22);
        // A sheet accepted at the first try is asked about once, even when there is nothing to
        // place.
        EXPECT_EQ(asked, 1);
    }
}

TEST(DiagramAutoPlacement, ALabelBesideItsBlockKeepsItsRoomAboveAndToTheRight)
{
    struct Case {
        const char* name;
        std::vector<PlacementRecord> records;
        std::vector<BasePoint> positions;
        int extentX;
    };
    constexpr BasePoint kStepLabel{33, 15};  // 11 + 22 right of the block, 15 above it
    // In the second case the first step lies at 22 + 15 = 37, and the next column starts at 66 +
    // 66 + 33 = 165. The last block has no label room, so it returns to y 22. In the fourth case
    // the column's widest room, 33 and not 5, sets the next column, while each block is lowered
    // only by its own label's height.
    const Case cases[] = {
        {"a label under its block changes nothing",
         {{1, kBlock, {}}, {2, kBlock, {}}},
         {{66, 22}, {132, 22}},
         132 + 44 + 66},
        {"the next column starts as much further right, the block as much lower",
         {{1, kBlock, kStepLabel}, {2, kBlock, kStepLabel}, {3, kBlock, {}}},
         {{66, 37}, {165, 37}, {264, 22}},
         264 + 44 + 66},
        {"a block stacked under another keeps its label's room too",
         {{1, kBlock, kStepLabel}, {1, kBlock, kStepLabel}},
         {{66, 37}, {66, 37 + 22 + 22 + 15}},
         66 + 44 + 33 + 66},
        {"the furthest label of a column counts",
         {{1, kBlock, {5, 0}}, {1, kBlock, kStepLabel}, {1, kBlock, {}}, {2, kBlock, {}}},
         {{66, 22}, {66, 66 + 15}, {66, 66 + 15 + 22 + 22}, {165, 22}},
         165 + 44 + 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Placement placement =
            diagramauto::PlaceByRank(c.records, {0, 0, 2000, 2000}, 11, [](const BaseRect&) { return true; });
        EXPECT_EQ(placement.positions, c.positions);
        // The extent runs to the last column's left edge plus the block's width, that column's
        // label room and one more horizontal gap.
        EXPECT_EQ(placement.extent.x, c.extentX);
    }
}

// Each refusal halves both gaps in whole numbers, with 11 as the floor: 66, 33, 16, then 11
// because 8 would be too small. The vertical gap starts at twice the grid step, so with a step of
// 11 it reaches the floor after one halving.
TEST(DiagramAutoPlacement, GapsHalveUntilTheSheetAcceptsOrBothAreEleven)
{
    struct Case {
        const char* name;
        int acceptedRight;  // the sheet is accepted up to this right edge
        std::vector<int> askedRights;
        int horizontalGap;
        int verticalGap;
    };
    // One block of 44 from a sheet of 10: right = 2 x gap + 44.
    const Case cases[] = {
        {"fits at once", 1000, {176}, 66, 22},
        {"fits at 33", 120, {176, 110}, 33, 11},
        {"never fits: 66, 33, 16, 11 and the last kept", 0, {176, 110, 76, 66}, 11, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> asked;
        const Placement placement =
            diagramauto::PlaceByRank(Ranks({4}), {0, 0, 10, 10}, 11, [&](const BaseRect& sheet) {
                // Recording the right edge of every proposal shows both the number of tries and
                // the gap used in each: 2 x 33 + 44 = 110 for the second.
                asked.push_back(sheet.right);
                return sheet.right <= c.acceptedRight;
            });
        EXPECT_EQ(asked, c.askedRights);
        EXPECT_EQ(placement.horizontalGap, c.horizontalGap);
        EXPECT_EQ(placement.verticalGap, c.verticalGap);
        EXPECT_EQ(placement.positions.at(0), (BasePoint{c.horizontalGap, c.verticalGap}));
        // The sheet returned is the last one proposed, also when it was refused.
        EXPECT_EQ(placement.sheet.right, c.askedRights.back());
    }
    // A larger grid step keeps halving the vertical gap after the
    // horizontal one reached 11.
    int passes = 0;
    // A step of 88 starts the vertical gap at 176 while the horizontal one still starts at 66.
    // Refusing every sheet shows that the search ends only once both gaps are down to 11.
    const Placement wide = diagramauto::PlaceByRank(Ranks({1}), {0, 0, 10, 10}, 88, [&](const BaseRect&) {
        ++passes;
        return false;
    });
    EXPECT_EQ(passes, 5);  // (66, 176) (33, 88) (16, 44) (11, 22) (11, 11)
    EXPECT_EQ(wide.horizontalGap, 11);
    EXPECT_EQ(wide.verticalGap, 11);
}

// A corridor is a vertical band free of graphics. One wider than 1.5 times the gap is narrowed to
// a single gap by moving what lies to its right, and the return value counts the corridors closed.
TEST(DiagramAutoPlacement, CorridorsWiderThanOneAndAHalfGapsClose)
{
    struct Case {
        const char* name;
        std::vector<CorridorGraphic> graphics;
        int gap;
        std::vector<int> lefts;  // after
        int closed;
    };
    // With a gap of 66 the limit is 99. The corridor from 44 to 143 is exactly that wide and
    // stays; the one from 44 to 154 is 110 wide, so the second block moves to 44 + 66 = 110. With
    // two corridors the third block shifts twice, from 330 to 286 and then to 220. With a gap of
    // 33 a width of 55 is already too much, and the block lands at 77.
    const Case cases[] = {
        {"exactly 1.5 x gap kept", {{{0, 0, 44, 22}}, {{143, 0, 187, 22}}}, 66, {0, 143}, 0},
        {"wider: one gap left", {{{0, 0, 44, 22}}, {{154, 0, 198, 22}}}, 66, {0, 110}, 1},
        {"a physical output keeps its x",
         {{{0, 0, 44, 22}}, {{154, 0, 198, 22}}, {{220, 30, 264, 52}, true}},
         66,
         {0, 110, 220},
         1},
        {"two corridors", {{{0, 0, 44, 22}}, {{154, 0, 198, 22}}, {{330, 0, 374, 22}}}, 66, {0, 110, 220}, 2},
        {"a shrunk gap", {{{0, 0, 44, 22}}, {{99, 0, 143, 22}}}, 33, {0, 77}, 1},
        {"a wide free left edge closes to one gap", {{{132, 0, 176, 22}}}, 66, {66}, 1},
        {"one gap from the left edge stays", {{{66, 0, 110, 22}}}, 66, {66}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CorridorGraphic> graphics = c.graphics;
        std::vector<std::pair<std::size_t, int>> moves;
        diagramauto::CorridorHooks hooks;
        // Reads the same vector that CloseCorridors updates, so it answers for the graphics where
        // they stand now. The right edge is exclusive: a block from 0 to 44 leaves x 44 free.
        hooks.lineOccupied = [&](int x) {
            for (const CorridorGraphic& g : graphics)
                if (x >= g.rect.left && x < g.rect.right)
                    return true;
            return false;
        };
        // Rounds a non-negative length to the nearest multiple of 11: 44 stays 44, and 50 becomes
        // 55.
        hooks.snap = [](int length) { return (length + 5) / 11 * 11; };
        hooks.move = [&](std::size_t index, int dx) { moves.emplace_back(index, dx); };
        EXPECT_EQ(diagramauto::CloseCorridors(graphics, 0, c.gap, hooks), c.closed);
        std::vector<int> lefts;
        for (const CorridorGraphic& g : graphics)
            lefts.push_back(g.rect.left);
        EXPECT_EQ(lefts, c.lefts);
        int moved = 0;
        for (const auto& [index, dx] : moves)
            moved += dx;
        // Sums are compared, so the check holds whether a graphic is moved in one step or several.
        int expected = 0;
        for (std::size_t i = 0; i < lefts.size(); ++i)
            expected += lefts[i] - c.graphics[i].rect.left;
        EXPECT_EQ(moved, expected);  // every move went through the hook
    }
}

// --- The document's construction -----------------------------------------------

// The edit view: block graphics on a mask, selection marks and macros.
class DiagramViews : public FakeSessionViews, public IDocDiagramAutoHost, public IFctDiagramView {
public:
    struct Graphic {
        BaseRect rect;
        bool physical = false;
    };
    // A copy of the selection and of the document's busy state at the moment the macro is made,
    // since the marks are cleared afterwards.
    struct MacroMade {
        int number;
        std::vector<CBaseObjet*> marks;
        bool busy;
    };
    CIhmProjetDoc* document = nullptr;
    BaseRect sheet{41, 0, 3000, 3000};
    std::map<CBaseObjet*, Graphic> graphics;
    std::vector<CBaseObjet*> marks;
    std::vector<MacroMade> macros;
    std::vector<BaseRect> sheetsSet;
    int routeResets = 0;
    // Starts as true so that a test expecting false also fails when ResetRoutes was never called.
    bool autoConstructionAtRoutes = true;

    // IDocDiagramAutoHost
    IFctDiagramView* GetDiagramView() override { return this; }
    BaseRect GetSheetRect() override { return sheet; }
    int GetGridStep() override { return 11; }
    BasePoint SnapPoint(BasePoint point) override { return {(point.x + 5) / 11 * 11, (point.y + 5) / 11 * 11}; }
    bool IsSheetAcceptable(const BaseRect&) override { return true; }
    bool FindObstacleOnSegment(BasePoint from, BasePoint) override
    {
        // Only the start's x is tested against the blocks' widths; the heights are ignored, so the
        // segment acts as a full vertical line.
        for (const auto& [graphic, g] : graphics)
            if (from.x >= g.rect.left && from.x < g.rect.right)
                return true;
        return false;
    }
    // Labels of 22 x 15: right of the top edge of a block with a kind-3
    // input, else under the block.
    BaseRect GetNumberLabelRect(const QString& text, const BaseRect& block, bool kind3Input) override
    {
        labelTexts << text;
        // The kind-3 label ends 11 + 22 = 33 right of the block and starts 15 above it, which is
        // the room the placement must add. The other label ends 23 from the block's left edge,
        // within its width of 44, so it asks for no extra room at the side.
        const BasePoint at = kind3Input ? BasePoint{block.right + 11, block.top - 15}
                                        : BasePoint{block.left + 1, block.bottom + 1};
        return {at.x, at.y, at.x + 22, at.y + 15};
    }
    QStringList labelTexts;
    void AddSelectionMark(CBaseObjet* graphic) override { marks.push_back(graphic); }
    bool HasSelection() override { return !marks.empty(); }
    void ClearSelectionMarks() override { marks.clear(); }
    bool CreateMacroFromSelection(int number) override
    {
        // The marks are copied before the construction clears them, and the busy flag is read here
        // because it is down again by the time a test can look.
        macros.push_back({number, marks, document && document->IsBusy()});
        return true;
    }
    std::vector<BlockGraphic> GetBlockGraphics() override
    {
        std::vector<BlockGraphic> all;
        for (const auto& [graphic, g] : graphics)
            all.push_back({graphic, g.rect, g.physical});
        return all;
    }
    void OffsetGraphic(CBaseObjet* graphic, BasePoint delta) override
    {
        // The lookup throws for a graphic that was never placed, so a stray pointer fails the test
        // instead of adding an entry.
        Graphic& g = graphics.at(graphic);
        g.rect = {g.rect.left + delta.x, g.rect.top + delta.y, g.rect.right + delta.x, g.rect.bottom + delta.y};
    }
    void ResetRoutes() override
    {
        ++routeResets;
        // Captures the flag at the time of the call; after the construction it is down in any case
        // and would prove nothing.
        autoConstructionAtRoutes = document && document->IsAutoConstruction();
    }
    void SetSheetRect(const BaseRect& rect) override { sheetsSet.push_back(rect); }

    // IFctDiagramView: the fake graph makes no graphic through it.
    CBaseObjet* CreateBlockGraphic(CFctBase*, int, int) override { return nullptr; }
    std::uint32_t GetRoutingKind(CBaseObjet*) override { return 0; }
    CBaseObjet* FindPlotES(int, int, bool) override { return nullptr; }
    void AlignBlockGraphic(CBaseObjet*, CBaseObjet*) override {}
    void AddGraphic(CBaseObjet*) override {}
    int AddLinkGraphic(CFctBase*, int, int, CFctBase*, int) override { return 0; }
};

// The graph: one fake block per record, its graphic placed in the view.
class DiagramGraph : public FakeSessionGraph, public IDocDiagramAutoGraph {
public:
    DiagramViews* views = nullptr;
    std::vector<BasePoint> points;
    int linkPasses = 0;

    BasePoint GetModelBlockSize(std::uint16_t) override { return kBlock; }
    // Only this one type gets its label at the side; the type number has no link with the block's
    // width, which is also 44.
    bool HasKind3Input(std::uint16_t type) override { return type == kStepType; }
    static constexpr std::uint16_t kStepType = 44;
    int CreateBlocksFromInstances(BlockInstance** records, const int (*at)[2], IFctDiagramView&) override
    {
        int made = 0;
        // The record array ends with a null pointer, and the points run parallel to it. Each point
        // is logged as received, before any corridor is closed, and then becomes the top left
        // corner of a graphic in the view.
        for (; records[made]; ++made) {
            points.push_back({at[made][0], at[made][1]});
            // The graphic's address is the key by which the view later finds, marks and moves it,
            // and the tests compare marks against the same addresses.
            FakeBlock& block = Add(records[made]->NumGene, records[made]->Id_IHM);
            views->graphics[&block.graphic] = {
                {at[made][0], at[made][1], at[made][0] + kBlock.x, at[made][1] + kBlock.y}, false};
        }
        return made;
    }
    int DrawLinksFromInstances(IFctDiagramView&) override { return ++linkPasses; }
    void SetBlockNumber(IDocBlock& block, std::uint16_t number) override
    {
        static_cast<FakeBlock&>(block).number = number;
    }
};

// A call counter, not a flag: open returns to 0 only if every ShowWait was paired with a
// CloseWait.
class RecordingWaitHost : public IDllWaitHost {
public:
    void ShowWait(const QString& text) override { shown << text; ++open; }
    void CloseWait() override { --open; }
    QStringList shown;
    int open = 0;
};

// Counts wait cursors in the same way, so nested ones are allowed as long as each is ended.
class CursorHost : public IFctHost {
public:
    void BeginWaitCursor() override { ++cursors; }
    void EndWaitCursor() override { --cursors; }
    // A fixed day keeps the results independent of when the tests run.
    QDate Today() const override { return {2025, 3, 10}; }
    std::unique_ptr<IFctParamDialog> CreateParamDialog() override { return nullptr; }
    int cursors = 0;
};

// Wires a real document to the fake graph, view and hosts. Tests fill the program table with Read,
// run BuildDiagramAuto and then look at what the fakes recorded.
class BuildDiagramAutoTest : public DocTargetTest {
protected:
    void SetUp() override
    {
        DocTargetTest::SetUp();
        SetDllWaitHost(&waitHost);
        SetFctHost(&cursorHost);
        auto undo = std::make_unique<FakeUndo>();
        auto made = std::make_unique<DiagramGraph>();
        // Raw pointers are taken before ownership moves into the document; they stay usable until
        // TearDown resets it.
        graph = made.get();
        graph->undo = undo.get();
        graph->views = &editView;
        doc = std::make_unique<CIhmProjetDoc>(std::move(made), std::move(undo));
        ASSERT_TRUE(doc->OnNewDocument());
        auto controller = MakeDocController("VX12", 12);
        controller->Record().Temps.IncrementCycleBaseK7 = 10;
        controller->Record().Temps.RatioMaxCycle = 5;
        doc->SetController(std::move(controller));
        doc->SetViews(&editView);
        editView.document = doc.get();
        SetActiveProjetDoc(doc.get());
    }
    void TearDown() override
    {
        // The active document is cleared before it is destroyed, and the hosts are removed only
        // after that, so the document's destructor still finds them in place.
        SetActiveProjetDoc(nullptr);
        doc.reset();
        SetFctHost(nullptr);
        SetDllWaitHost(nullptr);
        DocTargetTest::TearDown();
    }
    // The records a read leaves in the program table: number and rank.
    void Read(std::initializer_list<std::pair<std::uint16_t, std::int32_t>> blocks)
    {
        // Slots are filled from 0 at each call, so a second call would overwrite the first one's
        // entries. The table holds plain pointers while the fixture owns the records; holding each
        // by unique_ptr keeps its address when the vector grows.
        int slot = 0;
        for (const auto& [number, rank] : blocks) {
            records.push_back(std::make_unique<BlockInstance>());
            records.back()->Id_IHM = number;
            records.back()->NumGene = 1;
            records.back()->Rang_gene = rank;
            doc->GetProgramTable()->Instances[slot++] = records.back().get();
        }
    }
    // Every guard is down.
    void ExpectGuardsReleased()
    {
        EXPECT_EQ(waitHost.open, 0);
        EXPECT_EQ(cursorHost.cursors, 0);
        EXPECT_FALSE(doc->IsToolbarFrozen());
        EXPECT_FALSE(doc->IsAutoConstruction());
        EXPECT_FALSE(doc->IsBusy());
    }
    // The guards seen while the compile runs.
    void WatchGuardsDuringCompile(int result)
    {
        // The callback runs inside the compile, when the wait window must be open exactly once and
        // at least one wait cursor shown. The result it stores stays false if no compile takes
        // place.
        compiler.passes.push_back({result, [this](std::uint8_t*) {
                                       guardsDuringCompile = waitHost.open == 1 && cursorHost.cursors > 0 &&
                                                             doc->IsToolbarFrozen() && doc->IsAutoConstruction();
                                   }});
    }

    RecordingWaitHost waitHost;
    CursorHost cursorHost;
    DiagramViews editView;
    DiagramGraph* graph = nullptr;
    std::unique_ptr<CIhmProjetDoc> doc;
    std::vector<std::unique_ptr<BlockInstance>> records;
    bool guardsDuringCompile = false;
};

TEST_F(BuildDiagramAutoTest, OneRankIsOneColumnAtTheSheetLeftPlusOneGap)
{
    Read({{1, 4}, {2, 4}, {3, 4}});
    WatchGuardsDuringCompile(0);
    doc->BuildDiagramAuto();
    EXPECT_TRUE(guardsDuringCompile);
    EXPECT_EQ(waitHost.shown, QStringList{QStringLiteral("41230")});
    // The sheet's left edge at 41 plus the gap of 66 gives 107; the rows start at 22 and follow
    // every 44.
    EXPECT_EQ(graph->points, (std::vector<BasePoint>{{107, 22}, {107, 66}, {107, 110}}));
    EXPECT_EQ(graph->linkPasses, 1);
    EXPECT_EQ(editView.routeResets, 1);
    EXPECT_FALSE(editView.autoConstructionAtRoutes);  // links route with the flag down
    // The sheet: from its origin to the graphics + 2 gaps and + 1 gap, at
    // least the placement's extent.
    ASSERT_EQ(editView.sheetsSet.size(), 1u);
    EXPECT_EQ(editView.sheetsSet[0], (BaseRect{41, 0, 41 + 66 + 44 + 2 * 66, 110 + 22 + 66}));
    EXPECT_TRUE(editView.macros.empty());
    ExpectGuardsReleased();
}

// Steps show their number right of their top edge: the construction
// measures each label by its block's number and leaves it its room.
TEST_F(BuildDiagramAutoTest, AStepsNumberLabelKeepsItsRoomBesideTheStep)
{
    // The types are changed after Read, which works because the table points at these same
    // records. The third block keeps its ordinary type and so has its label underneath.
    Read({{0, 1}, {1, 2}, {0x0102, 3}});
    records[0]->NumGene = DiagramGraph::kStepType;
    records[1]->NumGene = DiagramGraph::kStepType;
    doc->BuildDiagramAuto();
    // The high byte of a number is the macro and the low byte the block, so 0x0102 reads M01B02.
    // With a high byte of zero the macro part is left out, and block 0 is labelled like any other.
    EXPECT_EQ(editView.labelTexts,
              (QStringList{QStringLiteral("B00"), QStringLiteral("B01"), QStringLiteral("M01B02")}));
    // Label 22 wide, 11 right of the step and 15 high: the next column is
    // further right by 11 + 22 and a grid step, the step 15 lower than the
    // sheet top + one gap.
    EXPECT_EQ(graph->points, (std::vector<BasePoint>{{107, 37}, {107 + 66 + 44, 37}, {107 + 2 * (66 + 44), 22}}));
    ExpectGuardsReleased();
}

// Blocks with the same high byte join one macro, whatever their rank: 0x0305 and 0x0307 form macro
// 3 although their ranks are 9 and 5. A high byte of zero, as in 0x0001, means no macro.
TEST_F(BuildDiagramAutoTest, MacroNumbersInTheHighByteMakeSilentMacros)
{
    Read({{0x0305, 9}, {0x0001, 9}, {0x0307, 5}, {0x0502, 5}});
    doc->BuildDiagramAuto();
    ASSERT_EQ(editView.macros.size(), 2u);
    EXPECT_EQ(editView.macros[0].number, 3);
    EXPECT_EQ(editView.macros[0].marks,
              (std::vector<CBaseObjet*>{&graph->blocks[0]->graphic, &graph->blocks[2]->graphic}));
    // The document must be busy while a macro is made.
    EXPECT_TRUE(editView.macros[0].busy);
    EXPECT_EQ(editView.macros[1].number, 5);
    EXPECT_EQ(editView.macros[1].marks, std::vector<CBaseObjet*>{&graph->blocks[3]->graphic});
    // Once the macros exist the blocks keep only the low byte: 0x0305 becomes 5 and 0x0502 becomes
    // 2.
    EXPECT_EQ(graph->blocks[0]->number, 5);
    EXPECT_EQ(graph->blocks[1]->number, 1);
    EXPECT_EQ(graph->blocks[2]->number, 7);
    EXPECT_EQ(graph->blocks[3]->number, 2);
    // No selection may be left behind, or the last macro's blocks would stay marked.
    EXPECT_TRUE(editView.marks.empty());
    EXPECT_TRUE(ui.boxes.empty());  // no dialog, no message
    ExpectGuardsReleased();
}

TEST_F(BuildDiagramAutoTest, AFatalCompilePlacesNothingAndReleasesEveryGuard)
{
    // The second number carries macro 2, so the empty macro list below shows that the step was
    // skipped and not merely that there was nothing to group.
    Read({{1, 4}, {0x0203, 4}});
    WatchGuardsDuringCompile(20);
    doc->BuildDiagramAuto();
    EXPECT_TRUE(guardsDuringCompile);
    EXPECT_TRUE(graph->points.empty());
    EXPECT_EQ(graph->linkPasses, 0);
    EXPECT_TRUE(editView.macros.empty());
    EXPECT_TRUE(editView.sheetsSet.empty());
    EXPECT_EQ(editView.routeResets, 0);
    ExpectGuardsReleased();
}

TEST_F(BuildDiagramAutoTest, NothingWithoutAnEditView)
{
    Read({{1, 4}});
    // Replaces the edit view set up by the fixture. The construction has to give up before the
    // compile and before the wait window, so none of the three fakes records anything.
    doc->SetViews(&views);  // views without the construction's host
    doc->BuildDiagramAuto();
    EXPECT_TRUE(compiler.commands.empty());
    EXPECT_TRUE(graph->points.empty());
    EXPECT_TRUE(waitHost.shown.isEmpty());
}

}  // namespace

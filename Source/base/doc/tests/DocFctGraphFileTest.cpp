// A project file carries the real program graph.
#include "DocFileTestSupport.h"

#include "doc/DocFctGraphFile.h"
#include "doc/DocTargetHosts.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacroDef.h"
#include "fct/FctServices.h"

#include <cstring>
#include <tuple>

namespace {

// The program's document as the graph and the loader see it.
class GraphHost : public IFctDocument, public IBaseDocument {
public:
    GraphHost() { graph.SetDocument(this); }
    // IFctDocument
    int GetMode() const override { return kFctModeEdition; }
    int GetProgramType() const override { return kFctProgramFbd; }
    CFctModeFonc* GetModeFonc() override { return nullptr; }
    void SetCompiledImageStale() override {}
    bool IsImporting() const override { return false; }
    bool IsBusy() const override { return busy; }
    bool SetBusy(bool value) override { return std::exchange(busy, value); }
    IFctBlockList* GetBlockList() override { return &graph; }
    void SetParamsSent(bool) override {}
    void ProcessMonitorData() override {}
    void InvalidateMonitorValues(int) override {}
    void RedrawViews() override {}
    void RebuildAnalogInputSliders() override {}
    void RefreshBlockListView() override {}
    IFctMonitor* GetMonitor() override { return nullptr; }
    std::uint8_t* GetLoaderImageBuffer() override { return nullptr; }
    const void* GetControllerRecord() override { return nullptr; }
    // IBaseDocument
    CBaseObjet* GetGraphe() override { return &graph; }
    CBaseObjet* GetWindowObjectPart(std::uint32_t) override { return nullptr; }
    CBaseObjet* CreateMacroView() override { return nullptr; }
    void InitialUpdateMacroView(CBaseObjet*) override {}
    CBaseObjet* FindMacroDef(std::uint16_t key) override { return graph.FindMacroDef(key); }
    std::uint16_t AllocateMacroKey(const std::vector<std::uint16_t>& reserved) override
    {
        return ::AllocateMacroKey(&graph, reserved);
    }
    CBaseObjet* FindBlockByNumber(std::uint16_t number) override { return graph.FindFonction(number, 0xFFFF); }

    CFctGraphe graph;
    bool busy = false;
};

class HostedGraph : public FakeGraph {
public:
    HostedGraph() : file(host.graph, &host) {}
    IDocGraphFile* GetFile() override { return &file; }
    GraphHost host;
    CDocFctGraphFile file;
};

}  // namespace

TEST_F(DocFileTest, TheProgramGraphTravelsInTheProjectFile)
{
    auto graph = std::make_unique<HostedGraph>();
    CFctGraphe& program = graph->host.graph;
    ASSERT_EQ(program.CreateProgramTable(), 1);
    program.GetProgramTable()->Header.Cycle = 30;
    std::memcpy(program.GetProgramTable()->Header.NomProj, "Station", 7);
    CIhmProjetDoc doc(std::move(graph), std::make_unique<FakeUndo>());
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetController(MakeDocController("REF1", 7));
    const QString path = PathOf(QStringLiteral("Station.pk7"));
    ASSERT_TRUE(doc.OnSaveDocument(path));

    auto target = std::make_unique<HostedGraph>();
    CFctGraphe& read = target->host.graph;
    ASSERT_EQ(read.CreateProgramTable(), 1);
    CIhmProjetDoc opened(std::move(target), std::make_unique<FakeUndo>());
    ASSERT_TRUE(opened.OnOpenDocument(path));
    EXPECT_EQ(read.GetProgramTable()->Header.Cycle, 30);
    EXPECT_EQ(0, std::memcmp(read.GetProgramTable()->Header.NomProj, "Station", 7));
    EXPECT_TRUE(read.MacroDefs().empty());
}

// A document made without a graph owns the program model's graph: the object
// loader fills it, the blocks find their document through it, and it travels
// in the project file.
TEST_F(DocFileTest, ADocumentOwnsTheProgramGraph)
{
    CIhmProjetDoc doc(nullptr, std::make_unique<FakeUndo>());
    ASSERT_TRUE(doc.OnNewDocument());
    IBaseDocument& loaderView = doc;
    IFctDocument& blockView = doc;
    auto* graph = dynamic_cast<CFctGraphe*>(loaderView.GetGraphe());
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(blockView.GetBlockList(), graph);
    EXPECT_EQ(graph->GetDocument(), &blockView);
    ASSERT_NE(doc.GetProgramTable(), nullptr);
    EXPECT_EQ(doc.GetProgramTable(), graph->GetProgramTable());
    EXPECT_EQ(doc.GetMacroPassword(), kDocNoMacroPassword);
    EXPECT_EQ(loaderView.AllocateMacroKey({}), 0xFB01);
    EXPECT_EQ(loaderView.AllocateMacroKey({0xFB01}), 0xFB02);
    EXPECT_FALSE(doc.GetDocGraph()->HasMacroBlocks());

    // A block of the graph, as the passes and the loader see it.
    CFctBase* block = CFctGestFonction::CreateFonction(4321);
    ASSERT_NE(block, nullptr);
    graph->InsertFonction(block, true, 0);
    const std::vector<IDocBlock*> blocks = doc.GetDocGraph()->GetBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->GetObject(), block);
    EXPECT_EQ(blocks[0]->GetType(), 4321);
    EXPECT_TRUE(blocks[0]->GetBlockGraphics().empty());
    EXPECT_EQ(loaderView.FindBlockByNumber(blocks[0]->GetNumber()), block);

    // The compile and the sessions reach the same graph.
    IDocSessionGraph* session = GetSessionGraph(doc);
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->HasBlocksOfType(4321));
    EXPECT_FALSE(session->HasBlocksOfType(4322));
    IDocParamTarget* target = session->FindParamTarget(blocks[0]->GetNumber(), 0xFFFF);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetParamCount(), block->GetParamCount());
    EXPECT_EQ(session->FindParamTarget(0x7F, 0xFFFF), nullptr);
    EXPECT_EQ(session->GetMonitoringImage(), graph->GetMonitorTable());
    doc.GetProgramTable()->Header.Cycle = 7;
    EXPECT_TRUE(session->RebuildProgramTable());
    EXPECT_EQ(doc.GetProgramTable()->Header.Cycle, 7);
    doc.GetDocGraph()->DeleteBlocks(blocks);
    EXPECT_FALSE(session->HasBlocksOfType(4321));
    EXPECT_TRUE(doc.GetDocGraph()->GetBlocks().empty());

    // Save and open again.
    doc.SetController(MakeDocController("REF1", 7));
    doc.GetProgramTable()->Header.Cycle = 30;
    const QString path = PathOf(QStringLiteral("Owned.pk7"));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    CIhmProjetDoc opened(nullptr, std::make_unique<FakeUndo>());
    ASSERT_TRUE(opened.OnOpenDocument(path));
    EXPECT_EQ(opened.GetProgramTable()->Header.Cycle, 30);
    EXPECT_EQ(static_cast<IBaseDocument&>(opened).GetGraphe(),
              dynamic_cast<CFctGraphe*>(static_cast<IBaseDocument&>(opened).GetGraphe()));
    EXPECT_NE(opened.GetProgramTable(), doc.GetProgramTable());
}

namespace {

class NoMacroView : public IDocMacroView {
public:
    std::uint32_t GetWindowId() const override { return 59649; }
    CBaseObjet* GetObjectPart() override { return &part; }
    void TakeGraphics(const std::vector<CBaseObjet*>&) override {}
    void GiveGraphicsBack() override {}
    CBaseObjet part;
};

// A new program of three blocks, the first two selected.
void SelectTwoOfThreeBlocks(CIhmProjetDoc& doc, CFctGraphe*& graph, std::vector<IDocBlock*>& selection)
{
    ASSERT_TRUE(doc.OnNewDocument());
    graph = dynamic_cast<CFctGraphe*>(static_cast<IBaseDocument&>(doc).GetGraphe());
    ASSERT_NE(graph, nullptr);
    for (int i = 0; i < 3; ++i)
        graph->InsertFonction(CFctGestFonction::CreateFonction(4321), true, 0);
    std::vector<IDocBlock*> blocks = doc.GetDocGraph()->GetBlocks();
    ASSERT_EQ(blocks.size(), 3u);
    selection.assign(blocks.begin(), blocks.begin() + 2);
}

}  // namespace

// Blocks of the program become the inner blocks of a new macro.
TEST_F(DocFileTest, SelectedBlocksBecomeAMacro)
{
    CIhmProjetDoc doc(nullptr, std::make_unique<FakeUndo>());
    CFctGraphe* graph = nullptr;
    std::vector<IDocBlock*> selection;
    ASSERT_NO_FATAL_FAILURE(SelectTwoOfThreeBlocks(doc, graph, selection));

    NoMacroView view;
    bool same = false;
    const std::uint16_t key = doc.GetDocGraph()->AllocateMacroKey();
    ASSERT_EQ(key, 0xFB01);
    IDocBlock* macro = doc.GetDocGraph()->CreateMacroFromBlocks(1, selection, {}, view, {}, false, same);
    ASSERT_NE(macro, nullptr);
    EXPECT_TRUE(same);
    EXPECT_EQ(macro->GetType(), 0xFB01);
    EXPECT_TRUE(doc.GetDocGraph()->HasMacroBlocks());
    ASSERT_NE(graph->FindMacroDef(0xFB01), nullptr);
    EXPECT_EQ(graph->FindMacroDef(0xFB01)->GetCount(), 2);
    // The program holds the third block and the macro; the two selected
    // blocks are the macro's inner blocks now.
    EXPECT_EQ(graph->GetCount(), 2);
    EXPECT_EQ(doc.GetDocGraph()->AllocateMacroKey(), 0xFB02);
}

// Each pin of the selection reached from outside becomes one macro pin; one
// output feeding several outside inputs is one pin.
TEST_F(DocFileTest, MacroPinsFollowTheBoundaryPins)
{
    CIhmProjetDoc doc(nullptr, std::make_unique<FakeUndo>());
    CFctGraphe* graph = nullptr;
    std::vector<IDocBlock*> selection;
    ASSERT_NO_FATAL_FAILURE(SelectTwoOfThreeBlocks(doc, graph, selection));
    CBaseObjet* first = selection[0]->GetObject();
    CBaseObjet* second = selection[1]->GetObject();
    const std::vector<SDescES> pins = {{first, 0, 0}, {first, 0, 0}, {first, 0, 0}, {second, 1, 1}, {second, 0, 2}};

    NoMacroView view;
    bool same = false;
    ASSERT_NE(doc.GetDocGraph()->CreateMacroFromBlocks(1, selection, pins, view, {}, false, same), nullptr);
    auto* definition = dynamic_cast<CFctMacroDef*>(graph->FindMacroDef(0xFB01));
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->CountPins(0), 1);
    EXPECT_EQ(definition->CountPins(1), 1);
    EXPECT_EQ(definition->CountPins(2), 1);
    const auto low = static_cast<std::uint8_t>(static_cast<CFctBase*>(second)->GetNumber() & 0xFF);
    EXPECT_NE(definition->FindPin(1, 1, low), nullptr);
}

namespace {

QByteArray Le32(std::uint32_t value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>(value >> (8 * i)));
    return bytes;
}

// The types and numbers of a program's blocks, and which are unknown.
std::vector<std::tuple<std::uint16_t, std::uint16_t, bool>> BlocksOf(CIhmProjetDoc& doc)
{
    std::vector<std::tuple<std::uint16_t, std::uint16_t, bool>> blocks;
    for (IDocBlock* block : doc.GetDocGraph()->GetBlocks())
        blocks.emplace_back(block->GetType(), block->GetNumber(), block->IsUnknown());
    return blocks;
}

}  // namespace

// A program file whose macro block names a definition that the file does
// not hold opens with an unknown block in the macro's place. Save As writes
// it back as it was read, the definition of the file's own macro 1 with it,
// though no block uses it any more: the file opens again with the same
// blocks and definition and saves to the same bytes. Compiling the program
// is refused before the compiler, with each unknown block in the list of
// blocks to replace under the unknown model's name and the type it stands
// for.
TEST_F(DocFileTest, AMacroWithoutItsDefinitionIsSavedAsItWasRead)
{
    const QString orphan = PathOf(QStringLiteral("Orphan.pk7"));
    {
        CIhmProjetDoc doc(nullptr, std::make_unique<FakeUndo>());
        CFctGraphe* graph = nullptr;
        std::vector<IDocBlock*> selection;
        ASSERT_NO_FATAL_FAILURE(SelectTwoOfThreeBlocks(doc, graph, selection));
        CBaseObjet* first = selection[0]->GetObject();
        CBaseObjet* second = selection[1]->GetObject();
        const std::vector<SDescES> pins = {{first, 0, 0}, {second, 1, 1}, {second, 0, 2}};
        NoMacroView view;
        bool same = false;
        IDocBlock* macro = doc.GetDocGraph()->CreateMacroFromBlocks(1, selection, pins, view, {}, false, same);
        ASSERT_NE(macro, nullptr);
        doc.SetController(MakeDocController("REF1", 7));
        const QString whole = PathOf(QStringLiteral("Whole.pk7"));
        ASSERT_TRUE(doc.OnSaveDocument(whole));
        // The macro block's record names macro 5, which has no definition.
        QByteArray bytes = ReadAll(whole);
        const QByteArray record = Le32(0x20000004) + Le32(macro->GetObject()->GetId()) + QByteArray::fromHex("01fb");
        const qsizetype at = bytes.indexOf(record);
        ASSERT_GT(at, 0);
        bytes[at + 8] = 0x05;
        WriteAll(orphan, bytes);
    }
    CFctGestFonction::RegisterLoaderCreators();
    const auto expected = std::vector<std::tuple<std::uint16_t, std::uint16_t, bool>>{
        {4321, 0, true}, {0xFB83, 0x0100, true}};

    // Each round numbers its objects from the same start, the document of
    // the last one gone (a new object never takes the id of a live one).
    QString from = orphan;
    QByteArray saved[3];
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ResetObjectIdsForTests();
        ui.boxes.clear();
        CIhmProjetDoc opened(nullptr, std::make_unique<FakeUndo>());
        ASSERT_TRUE(opened.OnOpenDocument(from));
        EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text.toStdString();
        EXPECT_EQ(BlocksOf(opened), expected);
        auto* graph = dynamic_cast<CFctGraphe*>(static_cast<IBaseDocument&>(opened).GetGraphe());
        ASSERT_NE(graph, nullptr);
        ASSERT_EQ(graph->MacroDefs().size(), 1u) << "the unused definition was dropped";
        EXPECT_EQ(graph->MacroDefs()[0]->GetKey(), 0xFB01);
        EXPECT_EQ(graph->MacroDefs()[0]->GetCount(), 2);
        EXPECT_EQ(graph->MacroDefs()[0]->CountPins(0), 1);
        from = PathOf(QStringLiteral("SavedAs%1.pk7").arg(round));
        ASSERT_TRUE(opened.OnSaveDocument(from));
        saved[round] = ReadAll(from);

        dialogs.lists.clear();
        CIhmProjetDoc::CompileRequest request;
        EXPECT_FALSE(opened.CompileProgram(request));
        EXPECT_EQ(request.result, 20);
        EXPECT_EQ(dialogs.lists, (std::vector<QStringList>{{"37225", "37224", "INCONNUE 4321 (B00)",
                                                             "INCONNUE 64387 (M01B00)"}}));
    }
    // The first save writes the unused definition ahead of the program, where
    // the file had it inside: its objects are numbered in another order
    // once, and from then on a save writes what was read.
    EXPECT_EQ(saved[0].size(), saved[1].size());
    EXPECT_EQ(saved[2].toHex(), saved[1].toHex());
}

// A program file cut short anywhere in its program is refused: one error box
// names the file, and nothing of the cut program is kept. The whole file
// still opens with all its blocks.
TEST_F(DocFileTest, AProgramFileCutAnywhereInItsProgramIsRefused)
{
    CIhmProjetDoc doc(nullptr, std::make_unique<FakeUndo>());
    CFctGraphe* graph = nullptr;
    std::vector<IDocBlock*> selection;
    ASSERT_NO_FATAL_FAILURE(SelectTwoOfThreeBlocks(doc, graph, selection));
    NoMacroView view;
    bool same = false;
    ASSERT_NE(doc.GetDocGraph()->CreateMacroFromBlocks(1, selection, {}, view, {}, false, same), nullptr);
    doc.SetController(MakeDocController("REF1", 7));
    const QString whole = PathOf(QStringLiteral("Whole.pk7"));
    ASSERT_TRUE(doc.OnSaveDocument(whole));
    const QByteArray bytes = ReadAll(whole);
    CFctGestFonction::RegisterLoaderCreators();
    {
        CIhmProjetDoc opened(nullptr, std::make_unique<FakeUndo>());
        ASSERT_TRUE(opened.OnOpenDocument(whole));
        EXPECT_EQ(opened.GetDocGraph()->GetBlocks().size(), doc.GetDocGraph()->GetBlocks().size());
        EXPECT_TRUE(ui.boxes.empty());
    }

    // The program is the last section: its first record is the graph's.
    const qsizetype program = bytes.lastIndexOf(QByteArray::fromHex("07000020"));
    ASSERT_GT(program, 0);
    const QString path = PathOf(QStringLiteral("Cut.pk7"));
    ui.texts[61730] = QStringLiteral("Unexpected end of file: %1");
    std::vector<qsizetype> opened;
    for (qsizetype kept = program; kept < bytes.size(); ++kept) {
        SCOPED_TRACE(kept);
        WriteAll(path, bytes.left(kept));
        ui.boxes.clear();
        CIhmProjetDoc cut(nullptr, std::make_unique<FakeUndo>());
        if (cut.OnOpenDocument(path)) {
            opened.push_back(kept);
            continue;
        }
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_TRUE(ui.boxes[0].text.contains(path)) << ui.boxes[0].text.toStdString();
        EXPECT_EQ(ui.boxes[0].type, kBaseMbOk | kBaseMbIconError);
        EXPECT_TRUE(cut.GetDocGraph()->GetBlocks().empty());
    }
    EXPECT_EQ(opened, std::vector<qsizetype>{}) << "of " << bytes.size() << " bytes, the program from " << program;
}

/*
 * Checks that a graph of function blocks, held together by pointers, survives being written as
 * text and rebuilt as new records. Graph builds four linked functions in scattered slots; the
 * tests write them through WriteIS41 or WriteGAppli, then read the result or inspect its nodes.
 * Reading allocates the functions and their pins, so a successful read must be followed by
 * FreeFunctionRecords, while a failed one has to leave the table empty. The last tests cover
 * repeated writes, where unchanged parts shrink to "..." in a form meant for comparison and
 * refused by the reader.
 */
#include "ElementTestSupport.h"

#include "instru/elements/GraphElements.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template <class T>
T* Cell()
{
    // Cells start zeroed, so unset counts and links read as none. They end up in
    // FreeFunctionRecords, as do the names made with strdup, so the way they are allocated has to
    // suit that function.
    return static_cast<T*>(std::calloc(1, sizeof(T)));
}

BlockInstance* Function(uint16_t id, uint16_t type)
{
    auto* f = Cell<BlockInstance>();
    f->Id_IHM = id;
    f->NumGene = type;
    f->Vers = 2;
    f->Rel = 1;
    f->Rang_gene = 7;
    // This value and the rank above are looked up again after the round trip, to show that the
    // function's own data came along.
    f->ViDep[9] = 0xBEEF;
    return f;
}

template <class Entry, class CellType>
CellType* AddPin(Entry& entry, const char* name, int32_t type)
{
    // The entry owns this copy of the name and the cell attached below; both go when the function
    // is released.
    entry.Nom = strdup(name);
    entry.Type = type;
    entry.Precis = -1;
    entry.Cnx = Cell<CellType>();
    return entry.Cnx;
}

// Slots 0, 5, 7 and 9: an output feeding two inputs, a step output feeding one.
struct Graph {
    std::unique_ptr<ProgramTable> program = std::make_unique<ProgramTable>();
    BlockInstance* source;
    BlockInstance* consumer;
    BlockInstance* step;
    BlockInstance* stepConsumer;

    Graph()
    {
        std::memset(program.get(), 0, sizeof *program);
        for (const int code8 : {186, 254, 377})
            std::memset(reinterpret_cast<uint8_t*>(&program->Header) + code8, ' ', 8);
        // The gaps between slots are deliberate: the reader packs functions in order, so slots 0,
        // 5, 7 and 9 come back as 0, 1, 2 and 3.
        source = program->Instances[0] = Function(0x0101, 10);
        consumer = program->Instances[5] = Function(0x0102, 11);
        step = program->Instances[7] = Function(0x0103, 12);
        stepConsumer = program->Instances[9] = Function(0x0104, 13);
        source->Nb_s = 1;
        S_CNX* out = AddPin<OutputEntry, S_CNX>(source->S_FCT[0], "Q", 4);
        // For type 4 the value is a signed byte, so the text must say -1 and not 255.
        out->Val = -1;
        out->Etat = 4;
        out->Dplct = 300;
        consumer->Nb_e = 2;
        consumer->Nb_p = 8;
        for (int i = 0; i < 2; ++i) {
            E_CNX* in = AddPin<InputEntry, E_CNX>(consumer->E_FCT[i], "I", 4);
            in->SourceS = out;
            // Links are kept on both sides: the input points to its source, and the output lists
            // its destinations with Nb_e as their number. After the loop Nb_e is 2 and Dest[0] and
            // Dest[1] are the two inputs.
            out->Dest[out->Nb_e++] = in;
        }
        for (int i = 0; i < 8; ++i)
            AddPin<ParamEntry, P_CNX>(consumer->P_FCT[i], "P", 6)->Dplct = 300;
        consumer->BLOCS_AMONTS.NbBlocs = 2;
        consumer->BLOCS_AMONTS.Liens[0] = {source, 1, 0};
        consumer->BLOCS_AMONTS.Liens[1] = {step, 0, 1};
        step->Nb_ps = 1;
        PS_CNX* ps = AddPin<PsEntry, PS_CNX>(step->PS_FCT[0], "X", 1);
        ps->ValCur = 1;
        stepConsumer->Nb_e = 1;
        E_CNX* fed = AddPin<InputEntry, E_CNX>(stepConsumer->E_FCT[0], "E", 1);
        // An input fed by a step output uses SourcePs instead of SourceS, and the step output
        // keeps its own list of destinations.
        fed->SourcePs = ps;
        ps->Dest[ps->Nb_e++] = fed;
    }
    // Releases the functions while the table still exists; the table itself goes afterwards with
    // its unique_ptr.
    ~Graph() { FreeFunctionRecords(program->Instances, kProgramTableSlots); }
};

class GraphElementsTest : public ElementTest {};

TEST_F(GraphElementsTest, ApplicationRoundTripWithLinks)
{
    Graph graph;
    const std::string text = Write(
        [&](CInstruAcqUnit& unit) { WriteIS41(unit, kTraceCompiler, 0, graph.program.get(), nullptr, false); },
        kTraceCompiler);
    EXPECT_STREQ(Find(text, "P_CNX").child("Dplct").text().get(), "300");
    EXPECT_STREQ(Find(text, "S_CNX").child("Val").text().get(), "-1") << "type 4 is a signed byte";
    const pugi::xml_node node = Find(text, "IS41");  // each Find parses anew

    auto read = std::make_unique<ProgramTable>();
    std::memset(read.get(), 0, sizeof *read);
    ASSERT_TRUE(ReadIS41Element(node, *read));
    BlockInstance** f = read->Instances;
    ASSERT_TRUE(f[0] && f[1] && f[2] && f[3]);
    EXPECT_EQ(f[4], nullptr);
    EXPECT_EQ(f[1]->Id_IHM, 0x0102);
    S_CNX* out = f[0]->S_FCT[0].Cnx;
    EXPECT_EQ(out->Val, -1);
    EXPECT_EQ(out->Dplct, 300);
    ASSERT_EQ(out->Nb_e, 2);
    // The links must lead to the newly read cells: both inputs share the one output of f[0], and
    // that output lists them in turn.
    EXPECT_EQ(f[1]->E_FCT[0].Cnx->SourceS, out);
    EXPECT_EQ(f[1]->E_FCT[1].Cnx->SourceS, out);
    EXPECT_EQ(out->Dest[1], f[1]->E_FCT[1].Cnx);
    EXPECT_EQ(f[3]->E_FCT[0].Cnx->SourcePs, f[2]->PS_FCT[0].Cnx);
    EXPECT_EQ(f[2]->PS_FCT[0].Cnx->Nb_e, 1);
    EXPECT_STREQ(f[1]->P_FCT[7].Nom, "P");
    EXPECT_EQ(f[1]->P_FCT[7].Cnx->Dplct, 300);
    ASSERT_EQ(f[1]->BLOCS_AMONTS.NbBlocs, 2);
    // Upstream links named slots 0 and 7 when written and must now point to the packed positions 0
    // and 2.
    EXPECT_EQ(f[1]->BLOCS_AMONTS.Liens[0].Bloc, f[0]);
    EXPECT_EQ(f[1]->BLOCS_AMONTS.Liens[1].Bloc, f[2]);
    EXPECT_EQ(f[0]->ViDep[9], 0xBEEF);
    EXPECT_EQ(f[0]->Rang_gene, 7);
    FreeFunctionRecords(read->Instances, kProgramTableSlots);
}

TEST_F(GraphElementsTest, FailuresReleaseEverythingRead)
{
    Graph graph;
    const std::string text = Write(
        [&](CInstruAcqUnit& unit) { WriteIS41(unit, kTraceCompiler, 0, graph.program.get(), nullptr, false); },
        kTraceCompiler);
    // The table starts empty and is reused by the three cases, so an entry that is not null after
    // a failure means a record was left behind.
    BlockInstance* table[kProgramTableSlots] = {};
    // A function whose Vers and Rel are swapped fails, after three were read.
    {
        pugi::xml_node wrapper = Find(text, "TableGAppli");
        // The last child is the fourth function, so the failure comes when there is already
        // something to release.
        pugi::xml_node last = wrapper.first_child().last_child();
        last.child("Vers").set_name("Rel_");
        last.child("Rel").set_name("Vers");
        last.child("Rel_").set_name("Rel");
        EXPECT_FALSE(ReadGAppliElement(wrapper, table, kProgramTableSlots));
        EXPECT_EQ(table[0], nullptr);
    }
    // 17 functions in the extension table.
    {
        pugi::xml_node wrapper = Find(text, "TableGAppli");
        pugi::xml_node appli = wrapper.first_child();
        // Four functions were written, and 13 copies of the first bring them to 17. The limit is
        // the number passed to the reader, not the size of the table.
        for (int i = 0; i < 13; ++i)
            appli.append_copy(appli.first_child());
        EXPECT_FALSE(ReadGAppliElement(wrapper, table, kExtensionFunctions));
        EXPECT_EQ(table[0], nullptr);
    }
    // 257 upstream entries.
    {
        pugi::xml_node wrapper = Find(text, "TableGAppli");
        pugi::xml_node upstream = wrapper.first_child().child("FONCTION").next_sibling().child("BLOCS_AMONTS");
        // The second function has two upstream entries, and 255 copies make 257. NbBlocs is set to
        // the same number so that the size is refused, not a disagreement between count and
        // entries.
        for (int i = 0; i < 255; ++i)
            upstream.append_copy(upstream.last_child());
        upstream.child("NbBlocs").text().set("257");
        EXPECT_FALSE(ReadGAppliElement(wrapper, table, kProgramTableSlots));
        EXPECT_EQ(table[1], nullptr);
    }
}

TEST_F(GraphElementsTest, UnchangedGraphIsComparedAndAChangedPinWrittenInFull)
{
    Graph graph;
    const std::string text = Write([&](CInstruAcqUnit& unit) {
        // The first pass is written in full, the second finds nothing changed, and the third finds
        // one parameter changed just before it.
        for (int pass = 0; pass < 3; ++pass) {
            if (pass == 2)
                graph.consumer->P_FCT[7].Cnx->ValCur = 99;
            WriteGAppli(unit, kTraceDataOut, 0, graph.program->Instances, kProgramTableSlots, false);
        }
    }, kTraceMonitoring);
    pugi::xml_document whole;
    const pugi::xml_node root =
        ParseFragment(whole, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root>" + text + "</root>");
    std::vector<pugi::xml_node> writes;
    for (const pugi::xpath_node& found : root.select_nodes("//G_APPLI"))
        writes.push_back(found.node());
    ASSERT_EQ(writes.size(), 3u);
    const pugi::xml_node second = writes[1].child("FONCTION").next_sibling();
    EXPECT_STREQ(second.child("Data").text().get(), "...");
    EXPECT_STREQ(second.child("E_FCT").text().get(), "...");
    EXPECT_EQ(writes[1].select_nodes(".//P_CNX").size(), 0u);
    // The step-fed input has no summary: written in full every time.
    EXPECT_TRUE(writes[1].child("FONCTION").next_sibling().next_sibling().next_sibling().child("E_FCT").child("Nom"));
    // Eight parameters were written in the first pass; now only the one whose ValCur became 99
    // appears again.
    const pugi::xpath_node_set changed = writes[2].select_nodes(".//P_CNX");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_STREQ(changed.first().node().child("ValCur").text().get(), "99");
    BlockInstance* table[kProgramTableSlots] = {};
    pugi::xml_document wrapped;
    // The reader is given the element inside a TableGAppli parent, as in a full trace, so the
    // refusal is due to the shortened content.
    pugi::xml_node wrapper = wrapped.append_child("TableGAppli");
    wrapper.append_copy(writes[1]);
    EXPECT_FALSE(ReadGAppliElement(wrapper, table, kProgramTableSlots)) << "the compare form is never read";
}

}  // namespace

namespace {

TEST_F(GraphElementsTest, InputsAreNeverCompared)
{
    Graph graph;
    const std::string text = Write([&](CInstruAcqUnit& unit) {
        for (int pass = 0; pass < 2; ++pass) {
            // Writing a value to DATA_IN first opens that section, and kTraceInside then places
            // the graph within it. The graph is the same in both passes, so only the section can
            // prevent the short form.
            unit.WriteUInt(kTraceDataIn, 0, 1u, "Mode");
            WriteGAppli(unit, kTraceInside, 0, graph.program->Instances, kProgramTableSlots, false);
        }
    }, kTraceMonitoring);
    EXPECT_EQ(Count(text, "<Data>...</Data>"), 0u) << "a G_APPLI inside DATA_IN is written in full";
}

}  // namespace

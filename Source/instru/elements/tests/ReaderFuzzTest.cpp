// Every reader over mutated fragments of what the writers produce: counts far
// beyond the records, children removed, repeated or renamed, masks and marks
// in place of values. Each destination is exactly its record's size, so the
// sanitizer build catches any write beyond it.
#include "ElementTestSupport.h"

#include "PluginTable.h"
#include "base/FctLabelTable.h"
#include "instru/elements/CarteFilleElements.h"
#include "instru/elements/CompilerElements.h"
#include "instru/elements/ConfigurationElement.h"
#include "instru/elements/DescriptionElements.h"
#include "instru/elements/GraphElements.h"
#include "instru/elements/LoaderDataElements.h"
#include "instru/elements/PluginElements.h"

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// Mutation rounds for each reader; the ten cases below make 600 reads in all.
constexpr int kIterations = 60;
// Replacement texts aimed at different parsing paths: counts above a table's size, a negative
// number, the repeat mark, a masked value, empty text, an odd number of hex digits, a list where
// one value is expected, and a number too large for 64 bits.
const char* const kValues[] = {"65535", "255", "2000000", "-1", "...", "********", "", "FFFF", "0A1", "1 2 3",
                               "99999999999999999999", "256", "20", "21", "9"};

// Pairs a writer with the reader of the same element. The element name must be the tag that write
// produces, or the lookup in the test's loop finds nothing and the test stops.
struct Case {
    const char* element;
    std::function<void(CInstruAcqUnit&)> write;
    std::function<void(const pugi::xml_node&)> read;
};

// Collects the elements below root in document order. pugixml does not pass the starting node to
// for_each, so the record's own element is not in the list and is never removed or renamed.
std::vector<pugi::xml_node> Elements(const pugi::xml_node& root)
{
    std::vector<pugi::xml_node> all;
    struct Walker : pugi::xml_tree_walker {
        std::vector<pugi::xml_node>* out;
        bool for_each(pugi::xml_node& node) override
        {
            // Text nodes are passed over: the mutations pick elements only.
            if (node.type() == pugi::node_element)
                out->push_back(node);
            return true;
        }
    } walker;
    walker.out = &all;
    // traverse is not a const member, so it is called on a copy of the handle, which still refers
    // to the same tree.
    pugi::xml_node copy = root;
    copy.traverse(walker);
    return all;
}

// Makes one to three random changes in the tree under root: new text, a removal, a duplicate or a
// changed name. The tree is altered in place, so the caller needs a fresh one for each round.
void Mutate(pugi::xml_node root, std::mt19937& random)
{
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int n = 0; n < changes; ++n) {
        // The list is built again for each change, because a removal destroys a whole subtree and
        // would leave dead handles in an older list.
        std::vector<pugi::xml_node> nodes = Elements(root);
        // Earlier removals may have emptied the record, and the modulo below needs at least one
        // element.
        if (nodes.empty())
            return;
        pugi::xml_node node = nodes[random() % nodes.size()];
        switch (random() % 4) {
        case 0:
            // On an element that holds only child elements, pugixml adds a text node and keeps the
            // children.
            node.text().set(kValues[random() % std::size(kValues)]);
            break;
        case 1:
            node.parent().remove_child(node);
            break;
        case 2:
            // The copy is deep and stands next to its source, so a reader that counts siblings
            // meets one more than was written.
            node.parent().insert_copy_after(node, node);
            break;
        default:
            // Taking the neighbour's name makes one child missing and another double. A last child
            // has no next sibling and stays as it is.
            if (pugi::xml_node sibling = node.next_sibling())
                node.set_name(sibling.name());
            break;
        }
    }
}

class ReaderFuzzTest : public ElementTest {};

TEST_F(ReaderFuzzTest, NoReaderWritesOutsideItsDestination)
{
    std::vector<uint8_t> configuration(kConfigurationRecordBytes, 0x31);
    auto controller = std::make_unique<DES_K7>();
    std::memset(controller.get(), 0, sizeof *controller);
    // The records are zeroed and then given small counts, so that the writers produce nested
    // entries for the mutations to work on.
    controller->Nb_e = 2;
    controller->TabEK7[0].NbTypes = 1;
    auto image = std::make_unique<CodeImage>();
    std::memset(image.get(), 0, sizeof *image);
    image->header[236] = 2;
    image->parameterCount = 2;
    std::vector<uint8_t> plugins(kPluginTableBytes, 0);
    plugins[0] = 1;
    plugins[kPluginTableHeader + kPluginEntryLength] = 4;
    plugins[kPluginTableHeader + kPluginEntryHandle] = 1;
    std::vector<uint8_t> tables(kDataCibleBytes, 1);
    const uint8_t clock[kHeureDateBytes] = {};
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    CarteFilleServerMap servers;
    CarteFilleClientMap clients;
    servers[1] = std::make_unique<ModbusServerRecord>();
    clients[2] = std::make_unique<ModbusClientRecord>();
    auto carteFille = std::make_unique<CarteFilleData>();
    std::memset(carteFille.get(), 0, sizeof *carteFille);
    // The record holds bare pointers to these maps, so both must live until the last write.
    carteFille->firstMap = &servers;
    carteFille->secondMap = &clients;
    std::vector<uint8_t> labels(CFctLabelTable::kSize, 0x41);
    auto program = std::make_unique<ProgramTable>();
    std::memset(program.get(), 0, sizeof *program);
    // The table points at the block, and the block at the name and the cell, all of them locals of
    // this test. Only tables filled by the reader go to FreeFunctionRecords, never this one.
    BlockInstance block{};
    block.Nb_p = 1;
    P_CNX cell{};
    char name[] = "P";
    block.P_FCT[0] = {name, 1, 0, &cell};
    program->Instances[0] = &block;
    // One store serves all rounds, so a mutated "..." can bring back what an earlier round kept.
    CInstruStorage store;
    const InstruReadContext context{4, 1, kReadSectionDataIn, 0};

    const Case cases[] = {
        {"CONFIGURATION", [&](CInstruAcqUnit& u) { WriteConfiguration(u, kTraceDataIn, 0, configuration.data()); },
         [&](const pugi::xml_node& n) {
             std::vector<uint8_t> d(kConfigurationRecordBytes);
             ReadConfigurationElement(n, d.data());
         }},
        {"DES_K7", [&](CInstruAcqUnit& u) { WriteDesK7(u, kTraceDataIn, 0, controller.get()); },
         [&](const pugi::xml_node& n) {
             auto d = std::make_unique<DES_K7>();
             ReadDesK7Element(n, *d, &context, &store);
         }},
        {"IS42", [&](CInstruAcqUnit& u) { WriteIS42(u, kTraceDataIn, 0, image.get()); },
         [&](const pugi::xml_node& n) {
             auto d = std::make_unique<CodeImage>();
             ReadIS42Element(n, *d);
         }},
        {"FONC_MET", [&](CInstruAcqUnit& u) { WriteFoncMet(u, kTraceDataIn, 0, plugins.data()); },
         [&](const pugi::xml_node& n) {
             std::vector<uint8_t> d(kPluginTableBytes);
             ReadFoncMetElement(n, d.data());
         }},
        {"DATA_CIBLE", [&](CInstruAcqUnit& u) { WriteDataCible(u, kTraceDataIn, 0, tables.data()); },
         [&](const pugi::xml_node& n) {
             std::vector<uint8_t> d(kDataCibleBytes);
             ReadDataCibleElement(n, d.data(), &context, &store);
         }},
        {"HEURE_DATE", [&](CInstruAcqUnit& u) { WriteHeureDate(u, kTraceDataIn, 0, clock); },
         [&](const pugi::xml_node& n) {
             std::vector<uint8_t> d(kHeureDateBytes);
             ReadHeureDateElement(n, d.data(), &context, &store);
         }},
        {"BIN_K7", [&](CInstruAcqUnit& u) { WriteBinK7(u, kTraceDataIn, 0, bytes, 5); },
         [&](const pugi::xml_node& n) {
             std::vector<uint8_t> d;
             ReadBinK7Element(n, d);
         }},
        {"PROG_CARTE_FILLE", [&](CInstruAcqUnit& u) { WriteProgCarteFille(u, kTraceDataIn, 0, carteFille.get()); },
         [&](const pugi::xml_node& n) {
             auto d = std::make_unique<CarteFilleData>();
             CarteFilleServerMap s;
             CarteFilleClientMap c;
             // The reader fills maps through these pointers, so they are set before the read, and
             // each read gets its own empty maps.
             d->firstMap = &s;
             d->secondMap = &c;
             ReadProgCarteFilleElement(n, *d);
         }},
        {"ZONE_LABEL", [&](CInstruAcqUnit& u) { WriteZoneLabel(u, kTraceDataIn, 0, labels.data()); },
         [&](const pugi::xml_node& n) {
             std::vector<uint8_t> d(CFctLabelTable::kSize);
             ReadZoneLabelElement(n, d.data());
         }},
        {"IS41", [&](CInstruAcqUnit& u) { WriteIS41(u, kTraceDataIn, 0, program.get()); },
         [&](const pugi::xml_node& n) {
             auto d = std::make_unique<ProgramTable>();
             // Slots the reader does not fill must be null, because FreeFunctionRecords is given
             // all kProgramTableSlots of them.
             std::memset(d.get(), 0, sizeof *d);
             ReadIS41Element(n, *d);
             // The table does not free the records its slots point to, so they are released here
             // after each read.
             FreeFunctionRecords(d->Instances, kProgramTableSlots);
         }},
    };

    // The fixed seed repeats the same mutations in every run. All cases draw from this one
    // generator, so adding or moving a case changes the mutations of those after it.
    std::mt19937 random(52);
    for (const Case& c : cases) {
        const std::string text = Write(c.write);
        for (int i = 0; i < kIterations; ++i) {
            // The lookup starts again from the unchanged text, so that mutations do not pile up
            // over the rounds.
            pugi::xml_node node = Find(text, c.element);
            ASSERT_TRUE(node) << c.element;
            Mutate(node, random);
            // The reader's answer is ignored: refusing a mutated fragment is as good as accepting
            // it, as long as memory stays intact.
            c.read(node);
        }
    }
}

}  // namespace

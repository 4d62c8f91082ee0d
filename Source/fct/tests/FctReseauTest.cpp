// Network variable and Modbus client blocks: labels, variable maps, ranges,
// pictures and keys, copies, deletion, availability, Modbus requests and the
// details panel.
#include "FctReseauTestSupport.h"
#include "FctStreamTestSupport.h"

#include "fct/blocks/FctFbdReseauModbus.h"
#include "fct/blocks/FctFbdReseauVariables.h"

#include <QFile>

namespace {

// The cast reaches the network side of the same object. Its result is dereferenced at once, so
// pass only blocks of network variable or Modbus client types, for which it cannot be null.
CFctBaseReseau& Network(CFctBase& block)
{
    return *dynamic_cast<CFctBaseReseau*>(&block);
}

// The order of drawing is kept, so the first element is the first text drawn.
std::vector<QString> Texts(const RecordingSurface& dc)
{
    std::vector<QString> texts;
    for (const RecordingSurface::Text& text : dc.texts)
        texts.push_back(text.text);
    return texts;
}

// Compares whole strings, not parts: a value drawn inside a longer line is not found by its own
// text.
bool HasText(const RecordingSurface& dc, const QString& text)
{
    const std::vector<QString> texts = Texts(dc);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

TEST_F(FctReseauTest, LabelsAreReadWithDefaultsAndStoredOnlyWhenTheyChange)
{
    auto block = MakeBlock(102, NetworkInputModel("ENTIER", kKindWord, false));
    CFctBaseReseau& network = Network(*block);
    EXPECT_EQ(network.GetSectionName(), "XWINCOM0");
    // Three ranges of eight variables, 1-8, 9-16 and 17-24, give type 102 its 24 labels.
    EXPECT_EQ(network.GetLabelCount(), 24);

    std::vector<LabelText> labels;
    network.GetLabels(labels, true);
    ASSERT_EQ(labels.size(), 24u);
    EXPECT_EQ(labels[0], (LabelText{QString(), 0, QString(), 0}));

    // The label file serves as a witness: it appears when labels are stored, and once removed it
    // must not come back when the same labels are stored again.
    const QString file = folder.path() + QStringLiteral("/vexa_Essai_label.xml");
    labels[4] = {QStringLiteral("Pression"), 12, QStringLiteral("bar"), 1};
    network.SetLabels(labels, true);
    EXPECT_TRUE(QFile::exists(file));
    // Storing what is there writes nothing, not even the label file.
    ASSERT_TRUE(QFile::remove(file));
    network.SetLabels(labels, true);
    EXPECT_FALSE(QFile::exists(file));
    // A fresh vector, so the comparison sees what was stored and not what the test still holds.
    std::vector<LabelText> again;
    network.GetLabels(again, false);
    EXPECT_EQ(again[4], labels[4]);
    // Another section is untouched.
    auto output = MakeBlock(103, NetworkOutputModel("ENTIER", kKindWord, false));
    std::vector<LabelText> other;
    Network(*output).GetLabels(other, false);
    EXPECT_TRUE(other[4].label.isEmpty());

    // The EVENT section goes through its own pair only.
    std::vector<EventLabelText> events;
    network.GetEventLabels(events, true);
    EXPECT_TRUE(events.empty());

    // Without a document nothing is read.
    SetActiveProjetDoc(nullptr);
    std::vector<LabelText> none;
    network.GetLabels(none, true);
    EXPECT_TRUE(none.empty());
}

TEST_F(FctReseauTest, VariableMapsNumberTheDataPins)
{
    struct Case {
        const char* name;
        std::uint16_t type;
        TestModel model;
        // Zero-based pins, while variables count from 1. For the bit blocks pin p is variable p +
        // 1, so pins 0 and 8 of the COM1 input mark variables 1 and 9 as used.
        std::vector<int> connected;   // pins connected
        std::map<int, bool> expected; // variable -> used
    };
    const std::vector<Case> cases = {
        // Word inputs of COM 1 and 2: the status output is no variable.
        {"word input COM2", 113, NetworkInputModel("ENTIER", kKindWord, true), {0},
         {{1, false}, {2, false}, {3, false}, {4, false}, {5, false}, {6, false}, {7, false}, {8, false}}},
        // Bit inputs count every pin, the status output first.
        {"bit input COM1", 107, NetworkInputModel("BIT", kKindBit, true), {0, 8},
         {{1, true}, {2, false}, {3, false}, {4, false}, {5, false}, {6, false}, {7, false}, {8, false}, {9, true}}},
        // Bit outputs: the on/off input is variable 9.
        {"bit output COM1", 108, NetworkOutputModel("BIT", kKindBit, true), {8},
         {{1, false}, {2, false}, {3, false}, {4, false}, {5, false}, {6, false}, {7, false}, {8, false}, {9, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto block = MakeBlock(c.type, c.model);
        CFctBaseReseau& network = Network(*block);
        // An output section takes its data through the block's inputs, so a pin is connected by
        // giving it a source. An input section delivers through outputs, where a destination count
        // of 1 is enough to mark the variable used, without any cell in the record.
        for (const int pin : c.connected) {
            if (network.IsOutputSection())
                block->SetInputSourceOutput(&source, pin);
            else
                block->GetOutputRecord(pin)->Nb_e = 1;
        }
        network.BuildVariableMap();
        std::map<int, bool> seen;
        for (const auto& [number, record] : network.GetVariableMap())
            seen[number] = record->used == 1;
        EXPECT_EQ(seen, c.expected);
        VariableMap used;
        const int count = network.GetUsedVariables(used);
        EXPECT_EQ(count, static_cast<int>(used.size()));
        // Records of an earlier build stay valid after a new one.
        network.BuildVariableMap();
        for (const auto& [number, record] : used)
            EXPECT_EQ(record->number, number);
    }
}

TEST_F(FctReseauTest, DetailsListUsedVariablesUnderTheirLabelNumbers)
{
    // A COM1 bit input on "25-2": status output under label 9, O9R_BIT9 under 17 (empty).
    auto bits = MakeBlock(107, NetworkInputModel("BIT", kKindBit, true));
    // Address 9 is the code of row "25-2". Variable v then falls under label 9 + v - 1: the status
    // output, variable 1, under 9 and the ninth pin under 17.
    bits->SetParamValue(0, 9);
    bits->GetOutputRecord(0)->Nb_e = 1;
    bits->GetOutputRecord(8)->Nb_e = 1;
    // Index n holds label n + 1, so "Marche" at index 8 is label 9. Label 17 lies past these
    // sixteen, and its row is still drawn, without a label text.
    std::vector<LabelText> labels(16);
    labels[8].label = QStringLiteral("Marche");
    Network(*bits).SetLabels(labels, false);
    RecordingSurface dc;
    bits->DrawDetails(dc, {0, 0, 0, 0});
    EXPECT_TRUE(HasText(dc, QStringLiteral("Plage d'adresse des entrées : 25-2")));
    EXPECT_TRUE(HasText(dc, QStringLiteral("XBINCOM1_9")));
    EXPECT_TRUE(HasText(dc, QStringLiteral("Marche")));
    EXPECT_TRUE(HasText(dc, QStringLiteral("XBINCOM1_17")));

    // A word input on "17-24": its fifth pin is label 21.
    auto words = MakeBlock(102, NetworkInputModel("ENTIER", kKindWord, false));
    words->SetParamValue(0, 17);
    // Index 4 is variable 5, as this block has no status output ahead of its data pins: 17 + 5 - 1
    // = 21.
    words->GetOutputRecord(4)->Nb_e = 1;
    RecordingSurface wordDc;
    words->DrawDetails(wordDc, {0, 0, 0, 0});
    EXPECT_TRUE(HasText(wordDc, QStringLiteral("XWINCOM0_21")));
    EXPECT_TRUE(HasText(wordDc, QStringLiteral("Valeur d'initialisation")));

    // A COM2 word input with only its status output connected shows no table.
    auto status = MakeBlock(113, NetworkInputModel("ENTIER", kKindWord, true));
    status->GetOutputRecord(0)->Nb_e = 1;
    RecordingSurface statusDc;
    status->DrawDetails(statusDc, {0, 0, 0, 0});
    // "Donnée" is a heading of the table, so its absence shows that the table was left out
    // altogether.
    EXPECT_FALSE(HasText(statusDc, QStringLiteral("Donnée")));

    // A fresh block: the "?" range line and the retention line; measure and
    // draw agree, with the 4-unit margins.
    auto fresh = MakeBlock(100, NetworkInputModel("BIT", kKindBit, false));
    RecordingSurface freshDc;
    fresh->DrawDetails(freshDc, {10, 20, 10, 20});
    const std::vector<QString> texts = Texts(freshDc);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], QStringLiteral("Plage d'adresse des entrées : ?"));
    // The first text starts at the left and top given in the rectangle, here 10 and 20, without
    // further offset.
    EXPECT_EQ(freshDc.texts[0].x, 10);
    EXPECT_EQ(freshDc.texts[0].y, 20);
    const k52::platform::SurfaceRect size = fresh->MeasureDetails(freshDc, {10, 20, 10, 20});
    EXPECT_EQ(size.left, 10);
    // The range line "Plage d'adresse des entrées : ?" has 31 characters, and the measured width
    // must hold them plus a margin of 4.
    EXPECT_GE(size.Width(), 31 * RecordingSurface::kCharWidth + 4);
    EXPECT_EQ(fresh->GetParamSummary(), QStringLiteral("Voir détails plus loin"));
}

TEST_F(FctReseauTest, PicturesAddressIndexesAndKeys)
{
    struct Case {
        std::uint16_t type;
        std::int32_t address;
        // The picture is the number of the matching row, with 0 for "?". For type 102 address 9
        // gives (9 - 1) / 8 + 1 = 2; for type 139, whose codes start at 16, address 31 gives 31 -
        // 16 + 1 = 16. Type 100 computes picture 3 from 17 although its table has no such row.
        int picture;
        // Variable blocks answer the zero-based range, Modbus clients the row's code itself. A
        // value without a matching row gives -1, which matters because 0 is a valid key: row
        // "101-108" of type 141 has it.
        int index;
        // A value counts as configured once it differs from the unset one, 0 for variables and 64
        // for Modbus clients, even when it matches no row: type 141 with 31 is configured and
        // still has no key.
        bool configured;
    };
    const Case cases[] = {
        {102, 0, 0, -1, false}, {102, 1, 1, 0, true}, {102, 9, 2, 1, true}, {102, 17, 3, 2, true},
        {100, 17, 3, -1, true},   // no such row in the bit table
        {139, 31, 16, 31, true},  // row "236-2"
        {140, 48, 1, 48, true},   // row "365-1"
        {141, 31, 0, -1, true},   // no row: picture 0 and no key
        {141, 0, 1, 0, true},     // row "101-108" has code 0
        {142, 64, 0, -1, false},  // "?"
        {138, 47, 16, 47, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.address);
        // Types from 135 up are the Modbus clients here. Their model starts the address at 64
        // because 0 is a usable code for them.
        const bool modbus = c.type >= 135;
        const bool out = c.type == 140 || c.type == 142 || c.type == 138;
        RecordingSubscriber graphic(kKindGfxFonction);
        auto block = MakeBlock(c.type, out ? NetworkOutputModel("BIT", kKindBit, false, modbus ? 64 : 0)
                                           : NetworkInputModel("BIT", kKindBit, false, modbus ? 64 : 0));
        SubscribeAbonne(block.get(), &graphic);
        block->SetParamValue(0, c.address);
        Network(*block).UpdatePicture();
        EXPECT_EQ(Network(*block).GetAddressIndex(), c.index);
        EXPECT_EQ(block->IsConfigured(), c.configured ? 1 : 0);
        ASSERT_FALSE(graphic.events.empty());
        // Only the last event is compared, so earlier ones in the same round do not disturb the
        // check. Its payload is a single byte, the picture number.
        EXPECT_EQ(graphic.events.back().code, kBlockEventPicture);
        EXPECT_EQ(graphic.events.back().payload, std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.picture)});
        block.reset();
    }
}

TEST_F(FctReseauTest, RangeTablesRowForRow)
{
    // Network variables: row 0 "?" then the ranges; the same rows on every link.
    const std::map<std::uint16_t, std::vector<QString>> variableTexts = {
        {100, {"?", "25-1", "25-2"}},           {101, {"?", "50-1", "50-2"}},
        {102, {"?", "1-8", "9-16", "17-24"}},   {103, {"?", "26-33", "34-41", "42-49"}},
        {115, {"?", "25-1", "25-2"}},           {118, {"?", "26-33", "34-41", "42-49"}},
    };
    for (const auto& [type, texts] : variableTexts) {
        SCOPED_TRACE(type);
        auto block = Create(type);
        CFctBaseReseau& network = Network(*block);
        ASSERT_EQ(network.GetRangeChoiceCount(), static_cast<int>(texts.size()));
        for (int k = 0; k < network.GetRangeChoiceCount(); ++k) {
            const RangeChoice_s& row = network.GetRangeChoices()[k];
            EXPECT_EQ(row.text, texts[static_cast<std::size_t>(k)]);
            // Row 0 has code 0, then the codes step by eight: 1, 9, 17. They count within the
            // section and not in the printed addresses, so "26-33" of type 103 has code 1 just as
            // "1-8" of type 102 does.
            EXPECT_EQ(row.code, k == 0 ? 0 : 8 * (k - 1) + 1);
            EXPECT_EQ(row.rangeNumber, k);
            EXPECT_EQ(row.order, k);
            EXPECT_EQ(row.base, 0);
        }
    }

    // Modbus clients: 17 rows each, "?" with code 64 first.
    struct ModbusTable {
        std::uint16_t type;
        std::vector<std::pair<QString, int>> someRows;   // row k: text, code
        // The base of row k is baseOfRow1 + baseStep * (k - 1). For type 141 row 16 gives 101 + 8
        // * 15 = 221, the first address of its text "221-228"; the bit tables simply count from 1
        // to 16.
        int baseOfRow1;
        int baseStep;
    };
    const ModbusTable tables[] = {
        {139, {{"229-1", 16}, {"229-2", 17}, {"230-1", 18}, {"236-2", 31}}, 1, 1},
        {141, {{"101-108", 0}, {"109-116", 1}, {"117-124", 2}, {"221-228", 15}}, 101, 8},
        {140, {{"365-1", 48}, {"365-2", 49}, {"366-1", 50}, {"372-2", 63}}, 1, 1},
        {142, {{"237-244", 32}, {"245-252", 33}, {"253-260", 34}, {"357-364", 47}}, 237, 8},
    };
    // Gathers the codes of the four tables to show that they do not overlap: 0-15 for type 141,
    // 16-31 for 139, 32-47 for 142 and 48-63 for 140. A code therefore tells the table as well as
    // the row, and 64 stays free for "?".
    std::set<int> codes;
    for (const ModbusTable& table : tables) {
        SCOPED_TRACE(table.type);
        auto block = Create(table.type);
        CFctBaseReseau& network = Network(*block);
        ASSERT_EQ(network.GetRangeChoiceCount(), 17);
        const RangeChoice_s* rows = network.GetRangeChoices();
        EXPECT_EQ(rows[0].text, "?");
        EXPECT_EQ(rows[0].code, 64);
        EXPECT_EQ(rows[0].rangeNumber, 0);
        for (int k : {1, 2, 3, 16}) {
            // someRows holds rows 1, 2, 3 and 16, so rows 1 to 3 are found at k - 1 and row 16 at
            // index 3.
            const auto& expected = table.someRows[k == 16 ? 3 : static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(rows[k].text, expected.first);
            EXPECT_EQ(rows[k].code, expected.second);
        }
        for (int k = 1; k < 17; ++k) {
            EXPECT_EQ(rows[k].rangeNumber, k);
            EXPECT_EQ(rows[k].order, k);
            EXPECT_EQ(rows[k].base, table.baseOfRow1 + table.baseStep * (k - 1));
            codes.insert(rows[k].code);
        }
        // The COM 3 twin has the same rows.
        auto twin = Create(static_cast<std::uint16_t>(table.type - 4));
        EXPECT_EQ(Network(*twin).GetRangeChoices()[16].text, rows[16].text);
    }
    // Four tables of sixteen rows insert 64 codes. With 64 distinct values between 0 and 63, each
    // value occurs exactly once.
    EXPECT_EQ(codes.size(), 64u);
    EXPECT_EQ(*codes.begin(), 0);
    EXPECT_EQ(*codes.rbegin(), 63);

    // Second tables.
    struct Second {
        std::uint16_t type;
        std::vector<std::tuple<QString, int, int, int>> rows;   // text, code, range number, order
    };
    const Second seconds[] = {
        {139, {{"XBOUT 50-1 %d", 1016, 1, 0}, {"XBOUT 50-2 %d", 1024, 1, 1}}},
        {141, {{"XWOUT %0d", 26, 26, 0}, {"XWOUT %0d", 34, 34, 1}, {"XWOUT %0d", 42, 42, 2}}},
        {140, {{"XBIN 25-1 %d", 1000, 1, 0}, {"XBIN 25-2 %d", 1008, 1, 1}}},
        {142, {{"XWIN %0d", 1, 1, 0}, {"XWIN %0d", 9, 9, 1}, {"XWIN %0d", 17, 17, 2}}},
    };
    struct Copier : RecordingPageFactory {
        std::vector<RangeChoice_s> rows;
        std::unique_ptr<IFctPage> CreatePage(std::string_view name, const FctPageSettings& settings) override
        {
            // The rows are copied by value because the lists live only while the dialog runs.
            // Clearing first leaves just the rows of the latest dialog, which the size check below
            // depends on.
            rows.clear();
            for (const RangeChoice_s* row : settings.secondChoices->Rows())
                rows.push_back(*row);
            return RecordingPageFactory::CreatePage(name, settings);
        }
    } copier;
    SetFctPageFactory(&copier);
    for (const Second& second : seconds) {
        // Each second table is checked on the COM 0 type and on its COM 3 twin, four numbers
        // lower: 139 and 135.
        for (const std::uint16_t type : {second.type, static_cast<std::uint16_t>(second.type - 4)}) {
            SCOPED_TRACE(type);
            Create(type)->ShowParamDialog(0);
            ASSERT_EQ(copier.rows.size(), second.rows.size());
            for (std::size_t i = 0; i < second.rows.size(); ++i) {
                const RangeChoice_s& row = copier.rows[i];
                EXPECT_EQ(row.text, std::get<0>(second.rows[i]));
                EXPECT_EQ(row.code, std::get<1>(second.rows[i]));
                EXPECT_EQ(row.rangeNumber, std::get<2>(second.rows[i]));
                EXPECT_EQ(row.order, std::get<3>(second.rows[i]));
                EXPECT_EQ(row.base, 0);
            }
        }
    }
    // The copier is local to this test, so the fixture's factory has to be put back before the
    // copier goes out of scope.
    SetFctPageFactory(&pages);
}

TEST_F(FctReseauTest, CopiesLoseTheirRangeAndFilesKeepIt)
{
    struct Case {
        std::uint16_t type;
        // The value a copy falls back to: 0 for variable blocks, 64 for Modbus clients. The 9 set
        // below differs from both, so either outcome can be told apart.
        std::int32_t unset;
    };
    for (const Case c : {Case{102, 0}, Case{141, 64}}) {
        SCOPED_TRACE(c.type);
        auto block = MakeBlock(c.type, NetworkInputModel("ENTIER", kKindWord, false, c.unset));
        block->SetParamValue(0, 9);
        for (const Medium medium : {Medium::kMemory, Medium::kFile}) {
            const QByteArray bytes = WriteStream(medium, [&](CBaseBuffer& s) { block->Serialize(s); });
            auto copy = Create(c.type);
            ASSERT_TRUE(copy->TryCreateInstance());
            ReadStream(bytes, {medium, 4, 71}, [&](CBaseBuffer& s) {
                // The stream starts with the block's header, which has to be passed before
                // Serialize reads the rest into the new instance.
                SkipBlockHeader(s);
                copy->Serialize(s);
                copy->PostLoad(s);
            });
            // The same steps run for both media and only the medium decides: through memory, as
            // for a copy, the range goes back to unset, so two blocks do not end up on one range;
            // through a file the 9 returns.
            EXPECT_EQ(copy->GetParamValue(0), medium == Medium::kMemory ? c.unset : 9);
        }
        // A file of version 54 carries one string more after the block's record.
        const QByteArray old = WriteStream(Medium::kFile, [&](CBaseBuffer& s) {
            s.WriteString(QStringLiteral("ancien"));
            s.WriteDword(0xCAFE);
        });
        for (const std::uint8_t version : {54, 55}) {
            ReadStream(old, {Medium::kFile, 4, version}, [&](CBaseBuffer& s) {
                block->SerializeSpecific(s);
                // The same bytes are read under both versions. Version 54 takes the string first
                // and then finds the marker; version 55 leaves the string in place, so the dword
                // read here comes from the string's own bytes and differs from 0xCAFE.
                std::uint32_t marker = 0;
                s.ReadDword(marker);
                EXPECT_EQ(marker == 0xCAFEu, version == 54);
            });
        }
    }
}

TEST_F(FctReseauTest, DeletingTheLastBlockOfATypeBlanksItsSection)
{
    TrackUsage({103, 138});
    auto first = MakeBlock(103, NetworkOutputModel("ENTIER", kKindWord, false));
    std::vector<LabelText> labels(24);
    labels[0].label = QStringLiteral("Débit");
    Network(*first).SetLabels(labels, false);

    // The count is set by hand to tell the block whether others of its type remain. With 2 the
    // section must survive this deletion.
    Usage(103).SetCount(2);
    // The block is gone after DeleteAndNotify, so ownership is released first; otherwise the smart
    // pointer would delete it a second time.
    first.release()->DeleteAndNotify();
    auto second = MakeBlock(103, NetworkOutputModel("ENTIER", kKindWord, false));
    std::vector<LabelText> kept;
    Network(*second).GetLabels(kept, false);
    EXPECT_EQ(kept[0].label, QStringLiteral("Débit"));

    Usage(103).SetCount(1);
    second.release()->DeleteAndNotify();
    // The labels are reached through a block, and the last one has just been deleted, so a new one
    // of the same type reads what is left in the section.
    auto probe = MakeBlock(103, NetworkOutputModel("ENTIER", kKindWord, false));
    std::vector<LabelText> blank;
    Network(*probe).GetLabels(blank, false);
    EXPECT_TRUE(blank[0].label.isEmpty());
}

TEST_F(FctReseauTest, ModbusRequestsAreRegisteredAndReleased)
{
    CProgCarteFille& carte = netDoc.carte;
    auto a = MakeBlock(138, NetworkOutputModel("ENTIER", kKindWord, false, 64));
    CFctBaseReseau& network = Network(*a);

    // Two blocks addressing one server share it.
    ModbusBlockParams params;
    params.entry = 40;
    params.serverReference = 0x0A000001;
    params.serverLabel = QStringLiteral("Pompe");
    params.values[0] = 100;
    params.values[1] = 8;
    params.values[2] = 16;
    EXPECT_EQ(network.RegisterModbusBlock(params), 1);
    params.entry = 41;
    EXPECT_EQ(network.RegisterModbusBlock(params), 1);
    ASSERT_EQ(carte.ModbusServers().size(), 1u);
    // Servers are keyed from 0 and shared by reference, so entries 40 and 41 both end up with
    // server id 0.
    const ModbusServerRecord& server = *carte.ModbusServers().begin()->second;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(server.Label)), QByteArray("Pompe"));
    EXPECT_EQ(std::uint32_t{server.Address}, 0x0A000001u);
    // The fields are the entry, the server id and then the three values in the order they were
    // given.
    const ModbusClientRecord expected{40, 0, 100, 8, 16};
    EXPECT_TRUE(CompareModbusBlock(carte.FindModbusBlock(40), &expected));
    EXPECT_EQ(carte.FindModbusBlock(41)->ServerId, 0u);

    // Registering the same request again keeps one equal request.
    EXPECT_EQ(network.RegisterModbusBlock(params), 1);
    EXPECT_EQ(carte.ModbusClients().size(), 2u);

    // Sixteen servers: a new one is refused and nothing changes.
    for (int i = 1; i < kMaxModbusServers; ++i) {
        // Entries 101 to 115 do not collide with 40 and 41. Fifteen new references added to the
        // first server fill the table of sixteen, and the requests now number 17.
        params.entry = 100 + i;
        params.serverReference = 0x0A000001 + i;
        ASSERT_EQ(network.RegisterModbusBlock(params), 1);
    }
    ASSERT_EQ(carte.ModbusServers().size(), 16u);
    const std::size_t requests = carte.ModbusClients().size();
    // Entry 40 already has a request, so this shows that the refusal comes before the old request
    // is touched: a refused registration must not cost the block the one it had.
    params.entry = 40;
    params.serverReference = 0x0B000000;
    EXPECT_EQ(network.RegisterModbusBlock(params), 0);
    EXPECT_EQ(carte.ModbusClients().size(), requests);
    EXPECT_TRUE(CompareModbusBlock(carte.FindModbusBlock(40), &expected)) << "the earlier request stays";
    // A known server is still accepted when the table is full.
    params.serverReference = 0x0A000001;
    EXPECT_EQ(network.RegisterModbusBlock(params), 1);

    // Without document: accepted, nothing stored.
    SetActiveProjetDoc(nullptr);
    params.entry = 7;
    EXPECT_EQ(network.RegisterModbusBlock(params), 1);
    // The request tables belong to netDoc, so it is made active again; entry 7, accepted in the
    // meantime, must not have reached them.
    SetActiveProjetDoc(&netDoc);
    EXPECT_EQ(carte.FindModbusBlock(7), nullptr);
}

TEST_F(FctReseauTest, AServerOfAReloadedProjectIsTheSameServer)
{
    // A label outside Latin-1, written by the block and by the project file.
    CProgCarteFille& carte = netDoc.carte;
    auto a = MakeBlock(138, NetworkOutputModel("ENTIER", kKindWord, false, 64));
    ModbusBlockParams params;
    params.entry = 40;
    params.serverReference = 0x0A000001;
    params.serverLabel = QStringLiteral("Pompe €");
    params.values[0] = 100;
    params.values[1] = 8;
    params.values[2] = 3;
    ASSERT_EQ(Network(*a).RegisterModbusBlock(params), 1);

    CBaseFile out(true, true);
    out.CreateFileObject(CBaseFile::kDefaultGrowth);
    carte.Serialize(out);
    CBaseFile in(false, true);
    in.CreateFileObject(CBaseFile::kDefaultGrowth);
    // What one stream wrote is handed to the other as bytes, so the second project is built from
    // the saved form alone.
    in.GetMemFile()->SetBytes(out.GetMemFile()->GetBytes());
    CProgCarteFille reloaded;
    reloaded.Serialize(in);
    ASSERT_EQ(reloaded.GetModbusServerCount(), 1);
    // Compares the complete record, including the bytes after the end of the label, which the
    // displayed text would not reveal.
    EXPECT_EQ(std::memcmp(reloaded.FindModbusServer(0), carte.FindModbusServer(0), sizeof(ModbusServerRecord)), 0);
    EXPECT_EQ(GetServerLabel(*reloaded.FindModbusServer(0)), QStringLiteral("Pompe €"));

    // Another block of the reloaded project shares the server.
    carte.ClearModbusServers();
    // The servers of the project are replaced by the reloaded ones. Registering the same reference
    // and label must then find server 0; a count of 2 would mean that the reloaded record was not
    // recognised.
    carte.SetModbusServers(reloaded.ModbusServers());
    params.entry = 41;
    ASSERT_EQ(Network(*a).RegisterModbusBlock(params), 1);
    EXPECT_EQ(carte.GetModbusServerCount(), 1);
    EXPECT_EQ(carte.FindModbusBlock(41)->ServerId, 0u);
}

TEST_F(FctReseauTest, DeletingACom3ClientReleasesItsRequestOnly)
{
    CProgCarteFille& carte = netDoc.carte;
    TrackUsage({138, 142});
    // The server gets id 0, which both requests below name as theirs. It must stay as long as one
    // of them does.
    carte.AddModbusServer(std::make_unique<ModbusServerRecord>());
    carte.AddModbusBlock(std::make_unique<ModbusClientRecord>(ModbusClientRecord{40, 0, 1, 8, 16}));
    carte.AddModbusBlock(std::make_unique<ModbusClientRecord>(ModbusClientRecord{41, 0, 9, 8, 16}));

    // A COM 0 block of the same group leaves the COM 3 request alone.
    auto com0 = MakeBlock(142, NetworkOutputModel("ENTIER", kKindWord, false, 64));
    // Types 142 and 138 use the same codes, 32 to 47, so value 40 matches a row for this block
    // too. It is also the last of its type, and the COM 3 request must still stay.
    com0->SetParamValue(0, 40);
    Usage(142).SetCount(1);
    com0.release()->DeleteAndNotify();
    EXPECT_TRUE(carte.HasModbusBlock(40));

    // A COM 3 block takes its request away, the server stays for the other.
    auto first = MakeBlock(138, NetworkOutputModel("ENTIER", kKindWord, false, 64));
    first->SetParamValue(0, 40);
    // Another block of the type remains, yet the request goes: releasing it does not wait for the
    // last block. Server 0 stays because request 41 still names it.
    Usage(138).SetCount(2);
    first.release()->DeleteAndNotify();
    EXPECT_FALSE(carte.HasModbusBlock(40));
    EXPECT_EQ(carte.GetModbusServerCount(), 1);

    auto second = MakeBlock(138, NetworkOutputModel("ENTIER", kKindWord, false, 64));
    second->SetParamValue(0, 41);
    Usage(138).SetCount(1);
    second.release()->DeleteAndNotify();
    EXPECT_TRUE(carte.ModbusClients().empty());
    // Request 41 was the last one naming the server, so the server goes with it.
    EXPECT_EQ(carte.GetModbusServerCount(), 0);

    // A value that matches no row releases nothing (no key 0 by mistake).
    carte.AddModbusBlock(std::make_unique<ModbusClientRecord>(ModbusClientRecord{32, 0, 1, 8, 16}));
    auto stray = MakeBlock(138, NetworkOutputModel("ENTIER", kKindWord, false, 64));
    // 99 lies outside the codes 32 to 47 of this type. Request 32 stands for the first row, the
    // one that would be lost if a failed lookup were taken as index 0.
    stray->SetParamValue(0, 99);
    stray.release()->DeleteAndNotify();
    EXPECT_TRUE(carte.HasModbusBlock(32));
}

TEST_F(FctReseauTest, ModbusClientsNeedTheirLink)
{
    ProgramTable table{};
    list.table = &table;
    // The flags are set by byte offset into the program header, so this test depends on the
    // header's layout: a field moved there has to be followed in the offsets below.
    auto* bytes = reinterpret_cast<std::uint8_t*>(&table.Header);
    struct Case {
        const char* name;
        // The COM 0 clients need two things at once, the interface flag and the master bit 0x80 of
        // the mode byte. The COM 3 clients look at the TCP client flag alone.
        std::uint8_t modbusFlag, modeByte, tcpClient;
        bool com0, com3;   // available
    };
    const Case cases[] = {
        {"all off", 0, 0, 0, false, false},
        {"interface on, slave", 1, 0x00, 0, false, false},
        {"interface on, master", 1, 0x80, 0, true, false},
        {"master bit without interface", 0, 0x80, 0, false, false},
        {"Modbus TCP client", 0, 0, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three bytes are written in every round, so no case inherits a flag from the one
        // before.
        bytes[559] = c.modbusFlag;
        bytes[563] = c.modeByte;
        bytes[585] = c.tcpClient;
        for (const std::uint16_t type : {139, 140, 141, 142})
            EXPECT_EQ(Create(type)->IsUnavailable(), !c.com0);
        for (const std::uint16_t type : {135, 136, 137, 138})
            EXPECT_EQ(Create(type)->IsUnavailable(), !c.com3);
    }
    // Without a program table the usual rule holds.
    list.table = nullptr;
    EXPECT_FALSE(Create(139)->IsUnavailable());
    EXPECT_FALSE(Create(135)->IsUnavailable());
}

TEST_F(FctReseauTest, PagesGetTheRowsOfTheirType)
{
    struct Case {
        std::uint16_t type;
        const char* page;
        bool output;
        // Rows include the "?" row: type 101 has two ranges and gives 3, type 109 has three and
        // gives 4, the Modbus clients have sixteen and give 17.
        int rows;
        // -1 means that the page gets no second list at all, as opposed to an empty one. The
        // variable blocks have none.
        int second;
    };
    const Case cases[] = {
        {101, "CIhmParamFbdDatalogging", true, 3, -1},
        {109, "CIhmParamFbdDatalogging", false, 4, -1},
        {139, "CIhmParamFbdMBMW_COM0", false, 17, 2},
        {138, "CIhmParamFbdMBMW", true, 17, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto block = Create(c.type);
        // The first line holds the type's name and title, the second a variant. The title reaches
        // the dialog, whereas GetChoiceName(1) must answer "N" and not "V1".
        block->SetCatalogueTexts("N;Titre\nV1;Variante 1", "", "");
        int rows = -1;
        int second = -1;
        // The lists live while the dialog runs: read them from the page factory then.
        struct Reader : RecordingPageFactory {
            int* rows;
            int* second;
            std::unique_ptr<IFctPage> CreatePage(std::string_view name, const FctPageSettings& s) override
            {
                *rows = s.rangeChoices ? s.rangeChoices->GetCount() : -1;
                *second = s.secondChoices ? s.secondChoices->GetCount() : -1;
                return RecordingPageFactory::CreatePage(name, s);
            }
        } reader;
        reader.rows = &rows;
        reader.second = &second;
        SetFctPageFactory(&reader);
        block->ShowParamDialog(1);
        ASSERT_EQ(reader.made.size(), 1u);
        EXPECT_EQ(reader.made[0].className, c.page);
        EXPECT_EQ(reader.made[0].settings.typeNumber, c.type);
        EXPECT_EQ(reader.made[0].settings.outputSection, c.output);
        // Compares addresses: the page has to work on this very block.
        EXPECT_EQ(reader.made[0].settings.network, &Network(*block));
        EXPECT_FALSE(reader.made[0].settings.datalogPeriod);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(host.script.title, "Titre");
        // Every choice of a network block is named as the type.
        EXPECT_EQ(block->GetChoiceName(1), "N");
        // The reader belongs to this round of the loop, so the fixture's factory is restored
        // before it disappears.
        SetFctPageFactory(&pages);
    }
}

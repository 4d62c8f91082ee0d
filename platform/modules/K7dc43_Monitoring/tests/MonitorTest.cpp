// The monitoring library on hand-made instance records: the parameter block
// it fills, the values a data read gives back, the screen it decodes.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "K52Entries.h"
#include "Monitor.h"

namespace {

// A program table of blocks with one bit output, one word output, one
// parameter output and two parameters each, at addresses given by the test.
class Program {
public:
    // Indexes into the target's tables: `bit` into Bit, `word` into Mot, and the other three into
    // Param.
    struct Addresses {
        std::uint16_t bit, word, ps, param0, param1;
    };

    // Fills the next table slot, which keeps the blocks contiguous as the library's walk requires.
    // The reference stays valid as long as the Program lives.
    BlockInstance& Add(const Addresses& at)
    {
        // Zeroed memory matters: fields not set below, and the unused connection pointers, are
        // then zero or null.
        auto* block = static_cast<BlockInstance*>(std::calloc(1, sizeof(BlockInstance)));
        block->Nb_s = 2;
        block->Nb_ps = 1;
        block->Nb_p = 2;
        // The second member is the kind: 1 sends this output to the bit table, while 5 on the next
        // one sends it to the word table.
        block->S_FCT[0] = {nullptr, 1, 0, Cell<S_CNX>()};
        block->S_FCT[0].Cnx->Dplct = at.bit;
        block->S_FCT[1] = {nullptr, 5, 0, Cell<S_CNX>()};
        block->S_FCT[1].Cnx->Dplct = at.word;
        block->PS_FCT[0] = {nullptr, 5, 0, Cell<PS_CNX>()};
        block->PS_FCT[0].Cnx->DplctRem = at.ps;
        block->P_FCT[0] = {nullptr, 4, 0, Cell<P_CNX>()};
        block->P_FCT[0].Cnx->Dplct = at.param0;
        block->P_FCT[1] = {nullptr, 6, 0, Cell<P_CNX>()};
        block->P_FCT[1].Cnx->Dplct = at.param1;
        // The table holds a bare pointer; m_blocks owns the record.
        m_table->Instances[m_count++] = block;
        m_blocks.emplace_back(block);
        return *block;
    }

    ProgramTable& Table() { return *m_table; }

private:
    // Memory from calloc has to go back through free. An own deleter also makes a unique_ptr to
    // void possible, which the default one does not allow.
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    // Makes a zeroed cell owned by m_cells, whose untyped pointers let one list hold all three
    // cell types.
    template <typename CellType>
    CellType* Cell()
    {
        auto* cell = static_cast<CellType*>(std::calloc(1, sizeof(CellType)));
        m_cells.emplace_back(cell);
        return cell;
    }

    // make_unique value-initialises the table, so the slots after the last added block are null
    // and end the walk.
    std::unique_ptr<ProgramTable> m_table = std::make_unique<ProgramTable>();
    int m_count = 0;
    std::vector<std::unique_ptr<BlockInstance, Free>> m_blocks;
    std::vector<std::unique_ptr<void, Free>> m_cells;
};

// `count` entries must fit in `block`, as the copy does not check it.
std::vector<MonitorParamEntry> Entries(const std::vector<std::uint8_t>& block, int count)
{
    std::vector<MonitorParamEntry> entries(count);
    std::memcpy(entries.data(), block.data(), count * sizeof(MonitorParamEntry));
    return entries;
}

TEST(MonitorTest, IdentityAndInit)
{
    DllIdentity identity{};
    EXPECT_EQ(monitoring::Monitor(kDc43Identity, &identity, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(identity.component, 43);
    EXPECT_EQ(identity.version, 1);
    EXPECT_EQ(identity.index, 0);
    EXPECT_EQ(monitoring::Monitor(kDc43Init, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(monitoring::Monitor(7, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), monitoring::kInternal);
}

TEST(MonitorTest, ParameterBlockListsEveryBlocksCurrentParametersInTableOrder)
{
    Program program;
    BlockInstance& first = program.Add({0, 0, 10, 12, 13});
    BlockInstance& second = program.Add({1, 2, 20, 22, 24});
    first.PS_FCT[0].Cnx->ValCur = 300;
    first.P_FCT[0].Cnx->ValCur = 7;
    // Too large for 16 bits, so it shows that the value is sent at full width.
    first.P_FCT[1].Cnx->ValCur = -70000;
    second.P_FCT[1].Cnx->ValInit = 5;  // programmed, not current: not sent
    second.P_FCT[1].Cnx->ValCur = 9;

    // The 0xEE fill exposes bytes the call leaves unwritten; the check of the last byte depends on
    // it.
    std::vector<std::uint8_t> block(kMonitorParamBlockSize, 0xEE);
    ASSERT_EQ(monitoring::Monitor(kDc43WriteParam, nullptr, &program.Table(), block.data(), nullptr, nullptr,
                                  nullptr),
              0);
    // Two blocks give three entries each, so the seventh is the first unused one and has to be
    // zero.
    const auto entries = Entries(block, 7);
    // Each triple is kind, address, value. Kind 5, the parameter output, leads each block's group;
    // cells left at 0 are listed too, and outputs are not.
    const std::vector<std::tuple<int, int, int>> expected = {
        {5, 10, 300}, {4, 12, 7}, {6, 13, -70000}, {5, 20, 0}, {4, 22, 0}, {6, 24, 9}, {0, 0, 0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].Kind, std::get<0>(expected[i])) << i;
        EXPECT_EQ(entries[i].Address, std::get<1>(expected[i])) << i;
        EXPECT_EQ(entries[i].Value, std::get<2>(expected[i])) << i;
    }
    EXPECT_EQ(block.back(), 0);
}

TEST(MonitorTest, DataReadsUpdateWhatEachCommandNames)
{
    struct Case {
        std::uint32_t command;
        // Which groups of values the command is expected to change.
        bool outputs, currentParams, programmedParams;
    };
    const Case cases[] = {
        {kDc43ReadParam, false, true, true},
        {kDc43ReadDataParam, true, true, false},
        {kDc43ReadDataWithoutParam, true, false, false},
    };
    for (const Case& c : cases) {
        // A fresh program for each command keeps values applied by one case from showing up in the
        // next.
        Program program;
        BlockInstance& block = program.Add({9, 100, 30, 40, 44});
        // -1 differs from both the zeroed start and the value sent, so an untouched cell can be
        // told from an overwritten one.
        block.S_FCT[1].Cnx->Val = -1;
        block.P_FCT[1].Cnx->ValInit = -1;
        auto data = std::make_unique<TargetData>();
        std::memset(data.get(), 0, sizeof(TargetData));
        data->Bit[9] = 1, data->ValBit[9] = 1;
        data->Mot[100] = 1234, data->ValMot[100] = 1;
        data->Param[30] = 55, data->ValParam[30] = 1;
        data->Param[40] = 66, data->ValParam[40] = 1;
        data->Param[44] = 77;  // not sent: its valid byte is 0

        ASSERT_EQ(monitoring::Monitor(c.command, nullptr, &program.Table(), nullptr, nullptr, nullptr, data.get()),
                  0);
        SCOPED_TRACE(c.command);
        EXPECT_EQ(block.S_FCT[0].Cnx->Val, c.outputs ? 1 : 0);
        EXPECT_EQ(block.S_FCT[1].Cnx->Val, c.outputs ? 1234 : -1);
        EXPECT_EQ(block.PS_FCT[0].Cnx->ValCur, c.currentParams ? 55 : 0);
        EXPECT_EQ(block.P_FCT[0].Cnx->ValCur, c.currentParams ? 66 : 0);
        EXPECT_EQ(block.P_FCT[0].Cnx->ValInit, c.programmedParams ? 66 : 0);
        // The 77 at address 44 is marked as not sent, so for all three commands this parameter
        // keeps its starting values, 0 and -1.
        EXPECT_EQ(block.P_FCT[1].Cnx->ValCur, 0);
        EXPECT_EQ(block.P_FCT[1].Cnx->ValInit, -1);
    }
}

TEST(MonitorTest, AddressesAndCountsBeyondTheTablesAreIgnored)
{
    Program program;
    // The first two addresses equal their table's size, the lowest index out of range, and 0xFFFF
    // lies beyond the parameter table. Address 3 is valid, so the parameters show that the rest is
    // still applied.
    BlockInstance& block = program.Add({kTargetBitEntries, kTargetWordEntries, 0xFFFF, 3, 3});
    // These counts claim more cells than Add made. The library clamps them to its arrays, and the
    // slots left over have null connections, which it skips.
    block.Nb_s = 255;
    block.Nb_ps = 255;
    block.Nb_p = 0xFFFF;
    auto data = std::make_unique<TargetData>();
    // Every valid byte becomes non-zero, so only the address checks can hold a value back.
    // Param[3] is 0xFFFFFFFF, of which kind 4 keeps the low byte, 255.
    std::memset(data.get(), 0xFF, sizeof(TargetData));
    ASSERT_EQ(monitoring::Monitor(kDc43ReadDataParam, nullptr, &program.Table(), nullptr, nullptr, nullptr,
                                  data.get()),
              0);
    EXPECT_EQ(block.S_FCT[0].Cnx->Val, 0);
    EXPECT_EQ(block.S_FCT[1].Cnx->Val, 0);
    EXPECT_EQ(block.PS_FCT[0].Cnx->ValCur, 0);
    EXPECT_EQ(block.P_FCT[0].Cnx->ValCur, 0xFF) << "a byte parameter: the byte at its address";
}

// Each call leaves out one pointer its command needs and expects 2, the value of kInternal. The
// buffer only serves as a non-null argument: the check fails before it is used.
TEST(MonitorTest, MissingArgumentsAreInternalErrors)
{
    Program program;
    std::vector<std::uint8_t> buffer(kMonitorParamBlockSize);
    EXPECT_EQ(monitoring::Monitor(kDc43Identity, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(monitoring::Monitor(kDc43WriteParam, nullptr, &program.Table(), nullptr, nullptr, nullptr, nullptr),
              2);
    EXPECT_EQ(monitoring::Monitor(kDc43WriteParam, nullptr, nullptr, buffer.data(), nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(monitoring::Monitor(kDc43ReadDataParam, nullptr, &program.Table(), nullptr, nullptr, nullptr,
                                  nullptr),
              2);
    EXPECT_EQ(monitoring::Monitor(kDc43ReadScreen, nullptr, nullptr, nullptr, buffer.data(), nullptr, nullptr), 2);
}

TEST(MonitorTest, ScreenDecodesCellsCursorIconsAndState)
{
    RawScreen raw{};
    // High and low bytes follow different cycles, so swapped bytes or shifted cells would show.
    // Cell 71 has 71 % 3 = 2 and 71 % 26 = 19, the letter T, hence 0x0254.
    for (int cell = 0; cell < 72; ++cell) {
        raw.Cells[cell][0] = static_cast<std::uint8_t>(cell % 3);
        raw.Cells[cell][1] = static_cast<std::uint8_t>('A' + cell % 26);
    }
    raw.Cursor = 19;
    raw.ScreenWord = 0x01020304;
    // Bit 0 is set for RunSegt, and bit 9 lies above the low byte, so it must not reach Etat.
    raw.Status = 0x203;
    std::uint8_t out[kScreenRecordSize];
    std::memset(out, 0xEE, sizeof out);
    ASSERT_EQ(monitoring::Monitor(kDc43ReadScreen, nullptr, nullptr, nullptr, &raw, out, nullptr), 0);
    ScreenRecord screen;
    std::memcpy(&screen, out, sizeof screen);
    EXPECT_EQ(screen.Ecran[0], 'A');
    EXPECT_EQ(screen.Ecran[1], 0x0100 | 'B');
    EXPECT_EQ(screen.Ecran[71], 0x0200 | ('A' + 71 % 26));
    EXPECT_EQ(screen.Curseur, 19);
    EXPECT_EQ(screen.RunSegt, 1);
    EXPECT_EQ(screen.Icones, 0x01020304u);
    EXPECT_EQ(screen.Etat, 0x03);
    // This byte held 0xEE before the call, so zero shows that the decoding wrote it.
    EXPECT_EQ(out[146], 0);
}

}  // namespace

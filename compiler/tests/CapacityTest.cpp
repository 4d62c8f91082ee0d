// The program measured against its controller: classes of each capacity,
// slots, cycle time, the result record and the sizes in both headers.
#include <cstring>

#include "Capacities.h"
#include "CompilerFixture.h"

namespace compiler_test {
namespace {

TEST(CapacityClassTest, QuotientRule)
{
    struct Case {
        std::uint32_t available, used, expected;
    };
    const Case cases[] = {
        {100, 90, 1},  {100, 91, 2}, {100, 100, 2}, {100, 0, 1},   {100, 105, 3}, {100, 110, 3},
        {100, 111, 3}, {100, 112, 4}, {100, 120, 4}, {0, 0, 2},     {0, 1, 4},     {4294967295u, 0, 1},
        {0, 4294967295u, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compiler::CapacityClass(c.available, c.used), c.expected) << c.used << " of " << c.available;
}

TEST(CapacityClassTest, CycleOverheadByCycle)
{
    const std::pair<std::uint64_t, std::uint32_t> cases[] = {{0, 0},     {3, 0},     {4, 358},   {5, 358},
                                                              {6, 760},   {7, 760},   {8, 1860},  {39, 1860},
                                                              {40, 4210}, {1000, 4210}};
    for (const auto& [cycle, overhead] : cases)
        EXPECT_EQ(compiler::CycleOverhead(cycle), overhead) << cycle << " ms";
}

class CapacityTest : public CompilerTest {
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        controller_ = RoomyController();
        program().table().Header.Cycle = 1;
    }

    int RunWithExtensions(const DES_X_K5* first, const DES_X_K5* second, const DES_X_K5* third)
    {
        return compile_(kDc42Compile, nullptr, &program().table(), controller_.get(), first, second, third,
                        workArea_.data(), result_.data(), 25000, nullptr, nullptr, models_.handle());
    }

    std::uint32_t ResultWord(std::size_t offset) const
    {
        std::uint32_t word = 0;
        std::memcpy(&word, result_.data() + offset, sizeof word);
        return word;
    }

    std::array<std::uint8_t, 14> TableSizeBytes()
    {
        std::array<std::uint8_t, 14> bytes{};
        std::memcpy(bytes.data(), reinterpret_cast<const std::uint8_t*>(&program().table().Header) + kCodeSizesOffset, 14);
        return bytes;
    }
};

// Every figure at its offset, each capacity told apart by its value.
TEST_F(CapacityTest, ResultRecordFields)
{
    DES_MEM_K7& memory = controller_->Memoire;
    memory.TailleZoneParam = 1001;
    memory.TailleZoneVarProgBit = 1002;
    memory.TailleZoneVarIntBit = 1003;
    memory.TailleZoneVarProgMot = 1004;
    memory.TailleZoneVarIntMot = 1005;
    memory.TailleZoneProg = 1006;
    memory.TailleZoneInit = 1007;
    memory.NbSlots = 3;
    auto first = std::make_unique<DES_X_K5>();
    auto third = std::make_unique<DES_X_K5>();
    first->TpsNonDispoApp = 40;
    third->TpsNonDispoApp = 60;
    RegisterTimes(5, {{kAnd4, 10}});
    program().Add(kAnd4);
    result_.assign(result_.size(), 0xEE);

    ASSERT_EQ(RunWithExtensions(first.get(), nullptr, third.get()), kDc42Ok);
    const std::uint32_t expected[25] = {
        1, 0, 1001,             // parameters
        1, 2, 1002, 0, 1003,    // bits: the AND4's output and its constant
        1, 0, 1004, 0, 1005,    // bytes
        1, 15, 1006, 15, 1007,  // code
        1, 0, 3,                // slots
        1, 10, 10000 - 100 - 1860 - 40 - 60, // cycle: 10 ms, the controller's and the extensions' times
        10,                     // base cycle
    };
    for (std::size_t i = 0; i < 25; ++i)
        EXPECT_EQ(ResultWord(i * 4), expected[i]) << "offset " << i * 4;
}

// The bit group compares the data pair, unless the data bits fit and the
// internal bits do not.
TEST_F(CapacityTest, PairChoiceOfTheBitGroup)
{
    struct Case {
        std::uint32_t dataCapacity, internalCapacity;
        int outputs, internals;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {10, 4, 9, 5, 4},  // internal pair: 5 of 4
        {10, 4, 10, 4, 2}, // data pair: 10 of 10
        {10, 4, 9, 4, 1},  // data pair: 9 of 10
        {10, 4, 11, 5, 3}, // data pair: 11 of 10
        {0, 4, 9, 4, 0},   // a capacity unknown
    };
    std::uint16_t type = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outputs << " of " << c.dataCapacity << ", " << c.internals << " of "
                                        << c.internalCapacity);
        const ValueSpec bit{kKindBit, -1};
        Register({type, {}, std::vector<ValueSpec>(static_cast<std::size_t>(c.outputs), bit), {}, {},
                  std::vector<ValueSpec>(static_cast<std::size_t>(c.internals), bit)});
        RegisterTimes(5, {{type, 10}});
        controller_->Memoire.TailleZoneVarProgBit = c.dataCapacity;
        controller_->Memoire.TailleZoneVarIntBit = c.internalCapacity;
        ProgramBuilder builder(ModelEntry());
        builder.Add(type++);
        builder.table().Header.Cycle = 1;
        const int code = compile_(kDc42Compile, nullptr, &builder.table(), controller_.get(), nullptr, nullptr,
                                  nullptr, workArea_.data(), result_.data(), 25000, nullptr, nullptr,
                                  models_.handle());
        EXPECT_EQ(result().PERF_DATA_BIT.IndPerf, c.expected);
        EXPECT_EQ(code, c.expected == 1 || c.expected == 2 ? kDc42Ok : kDc42Capacity);
    }
}

// Over a memory capacity the image is complete but neither header gets the sizes.
TEST_F(CapacityTest, OverCapacityLeavesTheHeaderSizes)
{
    Register({500, {}, {}, {}, std::vector<PinSpec>(21, PinSpec{kKindByteVar})});
    RegisterTimes(5, {{500, 10}});
    controller_->Memoire.TailleZoneParam = 20;
    program().Add(500);
    auto* sizes = reinterpret_cast<std::uint8_t*>(&program().table().Header) + kCodeSizesOffset;
    std::memset(sizes, 0xAB, 14);
    ASSERT_EQ(Run(kDc42Compile), kDc42Capacity);
    EXPECT_EQ(result().PERF_PARAM.IndPerf, 3u);
    EXPECT_EQ(result().PERF_PARAM.PerfAppli, 21u);
    std::array<std::uint8_t, 14> unchanged;
    unchanged.fill(0xAB);
    EXPECT_EQ(TableSizeBytes(), unchanged);
    EXPECT_EQ(image().parameterCount, 21);
    ExpectSegment(kCyclic, {500, 0x8001, 0});
}

// Plug-in slots: the slot bytes of each distinct plug-in type; none of none
// fits; more than 99 types do not.
TEST_F(CapacityTest, PluginTypesAndSlots)
{
    RegisterTimes(5, {{kAnd4, 10}});
    program().Add(kAnd4);
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
    EXPECT_EQ(result().PERF_SLOTS.IndPerf, 2u); // 0 of 0

    std::vector<TimeSpec> times{{kAnd4, 10}};
    for (std::uint16_t type = 191; type < 191 + 100; ++type) {
        Register({type});
        times.push_back({type, 1, 1});
    }
    RegisterTimes(5, times);
    controller_->Memoire.NbSlots = 99;
    for (std::uint16_t type = 191; type < 191 + 99; ++type) {
        program().Add(type);
        program().Add(type); // the same type twice takes its slots once
    }
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
    EXPECT_EQ(result().PERF_SLOTS.PerfAppli, 99u);
    EXPECT_EQ(result().PERF_SLOTS.IndPerf, 2u);
    EXPECT_EQ(result().PERF_TPS.PerfAppli, 10u + 2 * 99);

    program().Add(191 + 99);
    EXPECT_EQ(Run(kDc42Compile), kDc42ImageOverflow);
}

// Without an execution-time table the cycle is not measured: 90, or 10 when a
// plug-in type needs its slots; a type whose time is 0 or missing leaves the
// cycle unmeasured without stopping.
TEST_F(CapacityTest, UnknownExecutionTimes)
{
    program().Add(kAnd4);
    controller_->Temps.CategPerfK7 = 0;
    ASSERT_EQ(Run(kDc42Compile), kDc42Capacity);
    EXPECT_EQ(result().PERF_TPS.IndPerf, 0u);
    EXPECT_EQ(result().IncrementCycleBaseK7, 0u);
    EXPECT_EQ(result().PERF_PROG.IndPerf, 1u);

    Register({191});
    const int plugin = program().Add(191);
    EXPECT_EQ(Run(kDc42Compile), kDc42NoModelEntry);
    controller_->Temps.CategPerfK7 = 5;
    RegisterTimes(5, {{kAnd4, 10}});
    EXPECT_EQ(Run(kDc42Compile), kDc42NoModelEntry); // the plug-in type has no entry
    program().RemoveFromTable(plugin);

    for (const std::vector<TimeSpec>& times : {std::vector<TimeSpec>{{kAnd4, 0}}, std::vector<TimeSpec>{{3, 5}}}) {
        RegisterTimes(5, times);
        workArea_.assign(workArea_.size(), 0);
        ASSERT_EQ(Run(kDc42Compile), kDc42Capacity);
        EXPECT_EQ(result().PERF_TPS.IndPerf, 0u);
        EXPECT_EQ(result().PERF_TPS.PerfAppli, 0u);
        EXPECT_EQ(result().PERF_TPS.PerfK5, 10000u - 100 - 1860);
        EXPECT_EQ(TableSizeBytes()[0], 15); // the memories fit: sizes written
        ExpectSegment(kCyclic, {2, 0x8001, 1, 1, 1, 1, 0});
    }
}

TEST_F(CapacityTest, CycleTime)
{
    RegisterTimes(5, {{kAnd4, 100}, {kTimeSwitch, 7}});
    program().Add(kAnd4);
    const int timeSwitch = program().Add(kTimeSwitch);
    BlockInstance& block = program().block(timeSwitch);
    ProgramBuilder::SetParameterCount(block, 9);
    for (int p = 3; p < 9; ++p)
        block.P_FCT[p].Type = kKindByteVar;
    block.P_FCT[1].Cnx->ValInit = 1; // n = 1: m is parameter 8
    block.P_FCT[8].Cnx->ValInit = 2;
    program().table().Header.Cycle = 3;
    controller_->Temps.IncrementCycleBaseK7 = 6; // 18 ms: an overhead of 1860 us
    auto extension = std::make_unique<DES_X_K5>();
    extension->TpsNonDispoApp = 500;

    ASSERT_EQ(RunWithExtensions(nullptr, extension.get(), nullptr), kDc42Ok);
    EXPECT_EQ(result().PERF_TPS.PerfAppli, 100u + 7 * 3);
    EXPECT_EQ(result().PERF_TPS.PerfK5, 18000u - 1860 - 100 - 500);
    EXPECT_EQ(result().PERF_TPS.IndPerf, 1u);
    EXPECT_EQ(result().IncrementCycleBaseK7, 6u);

    // n = 5: parameter 32 does not exist, m = 0.
    block.P_FCT[1].Cnx->ValInit = 5;
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
    EXPECT_EQ(result().PERF_TPS.PerfAppli, 100u + 7 * 5);

    // The controller's own time beyond the cycle: nothing available.
    controller_->Temps.TpsNonDispoApp = 20000;
    ASSERT_EQ(Run(kDc42Compile), kDc42Capacity);
    EXPECT_EQ(result().PERF_TPS.PerfK5, 0u);
    EXPECT_EQ(result().PERF_TPS.IndPerf, 4u);

    // Without the controller's own time the available time is unknown.
    controller_->Temps.TpsNonDispoApp = 0;
    ASSERT_EQ(Run(kDc42Compile), kDc42Capacity);
    EXPECT_EQ(result().PERF_TPS.IndPerf, 0u);
    EXPECT_EQ(result().PERF_TPS.PerfK5, 0u);
    EXPECT_EQ(result().PERF_TPS.PerfAppli, 100u + 7 * 5);
}

// A controller without a key is not measured: the result record stays as it was.
TEST_F(CapacityTest, ControllerWithoutKey)
{
    controller_->Compat = 0;
    program().Add(kAnd4);
    result_.assign(result_.size(), 0xEE);
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
    EXPECT_EQ(result_[0], 0xEE);
    EXPECT_EQ(TableSizeBytes()[0], 0);
}

} // namespace
} // namespace compiler_test

// Forcing values, pending changes, physical inputs and outputs, retention and
// the active state.
#include "FctTestSupport.h"

#include <memory>

namespace fct_force_test {

// The type number is the template argument of the test block and selects the rules: in simulation,
// mode 5 writes the image for kDigitalInput but is a plain forcing for kTimer.
constexpr std::uint16_t kForceType = 240;
constexpr std::uint16_t kDigitalInput = 35;
constexpr std::uint16_t kTimer = 5;

// The tests address pins by position within their group, so the order of these calls matters:
// outputs 0 to 3 are bit, word, dword and dword variable, and O5R_PS is parameter output 0.
// Parameter 0 holds the physical output number and parameter 1 the power-cut flag. Inserting a pin
// in the middle shifts the indexes used below.
TestModel KindsModel()
{
    return TestModel("KINDS")
        .Input("I1L_A", kKindWord)
        .Input("I2L_B", kKindWord)
        .Output("O1R_BIT", kKindBit)
        .Output("O2R_WORD", kKindWord)
        .Output("O3R_DWORD", kKindDword)
        .Output("O4R_DWORDVAR", kKindDwordVar)
        .Ps("O5R_PS", kKindWord, 3)
        .Param("P1_N0_SORTIE_PHYSIQUE", kKindWord, 0)
        .Param("P2_RECUP_COUPURE_SECT", kKindFlagBit, 1)
        .Param("P3_W", kKindWord)
        .Param("P4_V", kKindWordVar)
        .Param("P5_B", kKindByteVar)
        .Param("P6_D", kKindDword);
}

class FctForceTest : public FctTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the models must be in place before MakeBlock, which expects
        // LoadModel to succeed. Types 37 and 61 serve the physical I/O test.
        FctTest::SetUp();
        for (std::uint16_t type : {kForceType, kDigitalInput, kTimer, std::uint16_t{37}, std::uint16_t{61}})
            models.Provide(type, KindsModel());
    }

    // Loads the model before creating the instance, then attaches the block to blockList. The list
    // only becomes the block's parent here; the block is not put among its members, and the
    // returned pointer owns it. The checks are EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    template <std::uint16_t N>
    std::unique_ptr<TestBlock<N>> MakeBlock(std::uint16_t number = 1)
    {
        auto block = std::make_unique<TestBlock<N>>();
        EXPECT_EQ(block->LoadModel(), 1);
        EXPECT_TRUE(block->TryCreateInstance());
        block->SetNumber(number);
        block->SetGestFonction(&blockList);
        return block;
    }
};

}  // namespace fct_force_test
using namespace fct_force_test;

TEST_F(FctForceTest, ForceRecordsCarryWidthModeAuxAndValue)
{
    ActivateDocument(kFctModeDebug);
    auto block = MakeBlock<kForceType>();
    // Byte 0 of the record is the width code (0, 2 or 4), byte 1 the mode, bytes 2 and 3 Dplct,
    // and bytes 4 to 7 the value, high byte first. A word fills bytes 4 and 5, so 0x1234 gives 12
    // 34 00 00. The dword variable has width code 0 yet uses four value bytes: -2 gives FF FF FF
    // FE.
    struct Case {
        int output;
        std::int32_t value;
        FctForceRecord record;
    } cases[] = {
        {0, 1, {0, 1, 0x0A, 0x0B, 0x00, 0x01, 0, 0}},
        {1, 0x1234, {2, 1, 0x0A, 0x0B, 0x12, 0x34, 0, 0}},
        {2, 0x12345678, {4, 1, 0x0A, 0x0B, 0x12, 0x34, 0x56, 0x78}},
        {3, -2, {0, 1, 0x0A, 0x0B, 0xFF, 0xFF, 0xFF, 0xFE}},
    };
    for (const Case& c : cases) {
        // The two bytes differ, so a swapped address would show in the record.
        block->GetOutputRecord(c.output)->Dplct = 0x0A0B;
        monitor.forced.clear();
        EXPECT_EQ(block->ForcePinValue(c.output, kPinGroupOutput, 1, c.value, 0), 1);
        ASSERT_EQ(monitor.forced.size(), 1u);
        EXPECT_EQ(monitor.forced[0], c.record) << c.output;
        EXPECT_EQ(block->GetPinValue(c.output, kPinGroupOutput), c.value);
        EXPECT_EQ(block->GetPinState(c.output, kPinGroupOutput), 3);
    }
}

TEST_F(FctForceTest, ModesActOnTheStateAsTheyShould)
{
    // Mode 1 is refused on a pin in state 1 or 2, while mode 2 is taken there and leaves state 2.
    // Mode 3 sends a record and ends in state 3 but leaves the value at 0 instead of storing 7.
    // Mode 5 on this type is refused on state 2 just as mode 1 is, and mode 6 changes nothing.
    struct Case {
        const char* label;
        std::int32_t stateBefore;
        int mode;
        int result;
        std::int32_t stateAfter;
        std::int32_t valueAfter;
        bool sent;
    } cases[] = {
        {"mode 1", 4, 1, 1, 3, 7, true},
        {"mode 1 on state 1", 1, 1, 0, 1, 0, false},
        {"mode 1 on state 2", 2, 1, 0, 2, 0, false},
        {"mode 5 outside image types", 2, 5, 0, 2, 0, false},
        {"mode 2 on state 2", 2, 2, 1, 2, 7, true},
        {"mode 2 on state 1", 1, 2, 1, 2, 7, true},
        {"mode 3", 1, 3, 1, 3, 0, true},
        {"mode 6", 4, 6, 0, 4, 0, false},
    };
    ActivateDocument(kFctModeSimulation);
    for (const Case& c : cases) {
        // A new block for each row starts with value 0, so a refused row can expect 0 and no state
        // leaks from the row before.
        auto block = MakeBlock<kForceType>();
        block->GetOutputRecord(1)->Dplct = 0x0102;
        block->SetPinState(1, kPinGroupOutput, c.stateBefore);
        monitor.forced.clear();
        EXPECT_EQ(block->ForcePinValue(1, kPinGroupOutput, c.mode, 7, 0), c.result) << c.label;
        EXPECT_EQ(block->GetPinState(1, kPinGroupOutput), c.stateAfter) << c.label;
        EXPECT_EQ(block->GetPinValue(1, kPinGroupOutput), c.valueAfter) << c.label;
        EXPECT_EQ(monitor.forced.size(), c.sent ? 1u : 0u) << c.label;
    }
    // A mode-3 record carries no value bytes.
    auto block = MakeBlock<kForceType>();
    block->GetOutputRecord(1)->Dplct = 0x0102;
    monitor.forced.clear();
    ASSERT_EQ(block->ForcePinValue(1, kPinGroupOutput, 3, 7, 0), 1);
    ASSERT_EQ(monitor.forced.size(), 1u);
    // The width code stays 2 for the word output; the 7 passed in does not travel.
    EXPECT_EQ(monitor.forced[0], (FctForceRecord{2, 3, 0x01, 0x02, 0, 0, 0, 0}));
}

TEST_F(FctForceTest, ReleasingAllForcingGoesThroughTheDocument)
{
    // The block is made before a document is active, so the same call can be tried without and
    // with one. Mode 4 sends no force record; its visible effect is the invalidation of the
    // document.
    auto block = MakeBlock<kForceType>();
    EXPECT_EQ(block->ForcePinValue(0, kPinGroupOutput, 4, 0, 0), 0) << "no document";
    ActivateDocument(kFctModeDebug);
    EXPECT_EQ(block->ForcePinValue(0, kPinGroupOutput, 4, 0, 0), 1);
    EXPECT_EQ(document.invalidated, std::vector<int>{5});
    EXPECT_TRUE(monitor.forced.empty());
}

TEST_F(FctForceTest, NothingIsSentWhileForcingIsOffOrRefused)
{
    ActivateDocument(kFctModeDebug);
    // Each row blocks the send for one reason: the first through the enabled flag, the second
    // through the loader status while forcing is enabled. The call then returns 0, but the local
    // value and state are already changed, unlike the forcing given up in the next test.
    struct Case {
        bool enabled;
        int status;
    } cases[] = {{false, 0}, {true, kFctLoaderStatusForcingRefused}};
    for (const Case& c : cases) {
        monitor.forcingEnabled = c.enabled;
        monitor.lastStatus = c.status;
        auto block = MakeBlock<kForceType>();
        EXPECT_EQ(block->ForcePinValue(1, kPinGroupOutput, 2, 12, 0), 0);
        EXPECT_EQ(block->GetPinValue(1, kPinGroupOutput), 12) << "the local value stays";
        EXPECT_EQ(block->GetPinState(1, kPinGroupOutput), 2);
        EXPECT_TRUE(monitor.forced.empty());
    }
}

// A forcing the person gave up on its way never reached the controller: the
// pin shows again the value and the state it had, not a forcing pending.
TEST_F(FctForceTest, AForcingGivenUpOnItsWayLeavesThePinAsItWas)
{
    ActivateDocument(kFctModeDebug);
    auto block = MakeBlock<kForceType>();
    block->StorePinValue(0, kPinGroupOutput, 0, false);
    // Read after the store, so it is the state from which the forcing starts and to which it must
    // return.
    const std::int32_t stateBefore = block->GetPinState(0, kPinGroupOutput);
    // The bridge still records the forcing, so one record is expected although the call returns 0
    // and the pin is put back.
    monitor.givenUp = true;
    EXPECT_EQ(block->ForcePinValue(0, kPinGroupOutput, 1, 1, 0), 0);
    EXPECT_EQ(monitor.forced.size(), 1u) << "the forcing was on its way";
    EXPECT_EQ(block->GetPinValue(0, kPinGroupOutput), 0);
    EXPECT_EQ(block->GetPinState(0, kPinGroupOutput), stateBefore);
}

TEST_F(FctForceTest, AForcingFlagClearedByTheSendLeavesStateThree)
{
    ActivateDocument(kFctModeSimulation);
    monitor.clearFlagOnForce = true;
    auto block = MakeBlock<kForceType>();
    // Mode 2 normally ends in state 2, so state 3 here can only come from the cleared flag; mode 1
    // ends in 3 anyway and would prove nothing.
    EXPECT_EQ(block->ForcePinValue(1, kPinGroupOutput, 2, 12, 0), 1);
    EXPECT_EQ(block->GetPinState(1, kPinGroupOutput), 3);
}

TEST_F(FctForceTest, ModeFiveWritesTheImageInSimulationOfImageTypes)
{
    ActivateDocument(kFctModeSimulation);
    auto input = MakeBlock<kDigitalInput>();
    // The low byte of 0x0105 is 5 and the image counts from 0, so the write below goes to index 4.
    // The 2 in that call is the last argument of ForcePinValue, and 9 is the forced value.
    input->SetParamValue(0, 0x0105);  // output 5 (low byte)
    input->StorePinValue(1, kPinGroupOutput, 3, false);
    bridge.answer = 0;

    EXPECT_EQ(input->ForcePinValue(1, kPinGroupOutput, 5, 9, 2), 0);
    EXPECT_EQ(bridge.imageWrites, (std::vector<FakeMonitoringBridge::ImageCall>{{4, 2, kKindWord, 9}}));
    EXPECT_TRUE(monitor.forced.empty()) << "no force record";
    EXPECT_EQ(input->GetPinValue(1, kPinGroupOutput), 3) << "the pin keeps its value";
    EXPECT_EQ(input->GetPinState(1, kPinGroupOutput), 3);

    // In debugging, or on another type, mode 5 is a plain forcing.
    for (int mode : {kFctModeDebug, kFctModeSimulation}) {
        document.mode = mode;
        bridge.imageWrites.clear();
        monitor.forced.clear();
        // The two test blocks are different types, so both branches convert to a pointer to the
        // common base.
        auto block = mode == kFctModeDebug ? std::unique_ptr<CFctBase>(MakeBlock<kDigitalInput>())
                                           : std::unique_ptr<CFctBase>(MakeBlock<kTimer>());
        EXPECT_EQ(block->ForcePinValue(1, kPinGroupOutput, 5, 9, 2), 1);
        EXPECT_TRUE(bridge.imageWrites.empty());
        ASSERT_EQ(monitor.forced.size(), 1u);
        EXPECT_EQ(monitor.forced[0][1], 1);
        EXPECT_EQ(block->GetPinValue(1, kPinGroupOutput), 9);
    }
}

TEST_F(FctForceTest, ForcingAnInputWritesItsSource)
{
    ActivateDocument(kFctModeDebug);
    auto source = MakeBlock<kForceType>(2);
    auto block = MakeBlock<kForceType>(3);
    // Input 0 is fed by output 1 of the source and input 1 by its parameter output 0. Forcing an
    // input therefore changes the source block, whose pin is read back.
    block->SetInputSourceOutput(source->GetOutputRecord(1), 0);
    block->SetInputSourcePs(source->GetPsRecord(0), 1);

    EXPECT_EQ(block->ForcePinValue(0, kPinGroupInput, 1, 21, 0), 1);
    EXPECT_EQ(source->GetPinValue(1, kPinGroupOutput), 21);
    EXPECT_EQ(source->GetPinState(1, kPinGroupOutput), 3);

    EXPECT_EQ(block->ForcePinValue(1, kPinGroupInput, 1, 22, 0), 1);
    // A forced parameter output takes the value as its new value; the programmed 3 from the model
    // is kept apart from it.
    EXPECT_EQ(source->GetPsNewValue(0), 22);
    EXPECT_EQ(source->GetPsValue(0), 3) << "the programmed value stays";
    EXPECT_EQ(block->GetPinState(1, kPinGroupInput), 0) << "an input fed by a parameter output has no state";
    EXPECT_EQ(source->GetPinState(0, kPinGroupPs), 4);
}

TEST_F(FctForceTest, ABlockInsideAMacroGivesItsTwinTheForcedValue)
{
    ActivateDocument(kFctModeDebug);
    TestBlock<0xFB03> macro;
    macro.SetFamily(kFamilyMacro);
    ASSERT_TRUE(macro.TryCreateInstance());
    // The high byte of a number names the macro: 0x0301 lies inside macro 0x0300. The twin is
    // reached through blockList, then the macro's inner list, and carries the same number as the
    // block being forced.
    macro.SetNumber(0x0300);
    FakeBlockList inner;
    macro.innerList = &inner;
    auto twin = MakeBlock<kForceType>(0x0301);
    inner.blocks = {twin.get()};
    blockList.blocks = {&macro};

    auto block = MakeBlock<kForceType>(0x0301);
    // 100 differs from the model's 3, so a programmed value copied to the twin would show in the
    // last check.
    block->GetPsRecord(0)->ValInit = 100;
    block->ForcePinValue(0, kPinGroupPs, 1, 17, 0);
    EXPECT_EQ(twin->GetPsNewValue(0), 17);
    EXPECT_EQ(twin->GetPinState(0, kPinGroupPs), 3);
    EXPECT_EQ(twin->GetPsValue(0), 3) << "the programmed value is not a run-time value";
}

TEST_F(FctForceTest, PendingChangesIgnoreBitsAboveTheParameterWidth)
{
    // The comparison keeps just the bits of the parameter's kind. For a byte, 0x112 and 0x12 share
    // the low byte 0x12 and count as equal, while 0x13 does not; a dword compares all 32 bits, so
    // 0x11234 differs from 0x1234.
    struct Case {
        int param;
        std::int32_t init;
        std::int32_t current;
        bool pending;
    } cases[] = {
        {2, 0x00001234, 0x00011234, false},  // kind 5: 16 bits
        {3, 0x00001234, 0x7FFF1234, false},  // kind 8: 16 bits
        {4, 0x00000012, 0x00000112, false},  // kind 7: 8 bits
        {4, 0x00000012, 0x00000013, true},
        {5, 0x00001234, 0x00011234, true},   // kind 6: 32 bits
    };
    for (const Case& c : cases) {
        auto block = MakeBlock<kForceType>();
        // Committing first makes the other parameters equal, so the cell changed below alone
        // decides the answer.
        block->CommitParamValues();
        P_CNX* cell = block->GetInstance()->P_FCT[c.param].Cnx;
        cell->ValInit = c.init;
        cell->ValCur = c.current;
        EXPECT_EQ(block->HasPendingChanges(), c.pending) << c.param << " " << c.current;
    }

    auto block = MakeBlock<kForceType>();
    block->CommitParamValues();
    EXPECT_FALSE(block->HasPendingChanges());
    // The difference lies above the low 16 bits, yet this word parameter output counts as changed.
    // Committing copies the current value over the programmed one: the first commit replaced the
    // model's 3 with 0, so ValCur becomes 0 + 0x10000 and the second commit makes GetPsValue
    // return that.
    block->GetPsRecord(0)->ValCur = block->GetPsRecord(0)->ValInit + 0x10000;
    EXPECT_TRUE(block->HasPendingChanges()) << "parameter outputs compare in full";
    block->CommitParamValues();
    EXPECT_FALSE(block->HasPendingChanges());
    EXPECT_EQ(block->GetPsValue(0), 0x10000);

    block->StorePinValue(2, kPinGroupOutput, 5, false);
    block->ClearOutputValues();
    EXPECT_EQ(block->GetPinValue(2, kPinGroupOutput), 0);
}

TEST_F(FctForceTest, PhysicalIoIsRegisteredByBankAndIndex)
{
    ActivateDocument(kFctModeEdition);
    auto input = MakeBlock<kDigitalInput>();
    input->SetFamily(kFamilyStandard);
    // 0 means no physical input and registers nothing. The index is the number minus one: 64 gives
    // bank 0, index 63; 65 and 96 give bank 2, indexes 64 and 95; 97 starts bank 3 at index 96.
    for (std::int32_t v : {0, 64, 65, 96, 97}) {
        input->SetParamValue(0, v);
        input->RegisterPhysicalIo();
    }
    using Call = FakeBlockList::IoKindCall;
    EXPECT_EQ(blockList.ioKinds, (std::vector<Call>{{0, 0, 63, 0}, {0, 2, 64, 0}, {0, 2, 95, 0}, {0, 3, 96, 0}}));

    blockList.ioKinds.clear();
    auto relay = MakeBlock<37>();
    relay->SetFamily(0x1006);
    relay->SetParamValue(0, 3);
    relay->RegisterPhysicalIo();
    // This type is no physical input or output, so nothing is registered even though parameter 0
    // holds 3.
    auto other = MakeBlock<kForceType>();
    other->SetParamValue(0, 3);
    other->RegisterPhysicalIo();
    auto analogueOut = MakeBlock<61>();
    analogueOut->SetFamily(kFamilyStandard);
    analogueOut->SetParamValue(0, 1);
    analogueOut->RegisterPhysicalIo();
    EXPECT_EQ(blockList.ioKinds, (std::vector<Call>{{1, 0, 2, 1}, {0, 0, 0, 2}}));

    // The block still holds number 97; what stops the registration is the lack of an active
    // document.
    SetActiveProjetDoc(nullptr);
    blockList.ioKinds.clear();
    input->RegisterPhysicalIo();
    EXPECT_TRUE(blockList.ioKinds.empty());
}

TEST_F(FctForceTest, PhysicalOutputNumberAndRetention)
{
    auto block = MakeBlock<kForceType>();
    EXPECT_FALSE(block->HasPhysicalOutput());
    // The start value cannot be mistaken for one that was read. With number 0 the call returns 0
    // and does not reach the bridge.
    std::int32_t value = -1;
    EXPECT_EQ(block->ReadPhysicalOutput(&value, 1), 0);
    EXPECT_TRUE(bridge.imageReads.empty());

    // Output 5 of bank 2 is stored as 64 + 5 = 69 and read back at the zero-based index 68. The
    // result 7 is the bridge's own answer, passed through.
    block->SetPhysicalOutputNumber(5, 2);
    EXPECT_EQ(block->GetParamValue(0), 69);
    EXPECT_TRUE(block->HasPhysicalOutput());
    bridge.readValue = 42;
    bridge.answer = 7;
    EXPECT_EQ(block->ReadPhysicalOutput(&value, 1), 7);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(bridge.imageReads, (std::vector<FakeMonitoringBridge::ImageCall>{{68, 1, kKindBit, 0}}));

    EXPECT_TRUE(block->HasPowerCutParam());
    EXPECT_FALSE(block->IsPowerCutRetentionOn()) << "value 1 is off";
    // The flag is inverted: 0 turns retention on, and the model's initial 1 turns it off.
    block->SetParamValue(1, 0);
    EXPECT_TRUE(block->IsPowerCutRetentionOn());

    const std::set<int> retention = {5, 6, 8, 9, 10, 24, 29, 49, 82, 84, 90, 123};
    // The counter is an int because a 16-bit one would wrap to 0 after 0xFFFF and never end the
    // loop.
    for (int type = 0; type <= 0xFFFF; ++type)
        ASSERT_EQ(HasRetentionOption(static_cast<std::uint16_t>(type)), retention.count(type) == 1) << type;
}

TEST_F(FctForceTest, ActiveStateFollowsTheOutputOrTheFirstInput)
{
    TestModel single("ONE");
    single.Input("I1L").Output("O1R");
    models.Provide(241, single);
    TestBlock<241> block;
    block.SetFamily(kFamilyStandard);
    // A return of 1 means the state changed. This call, made without an instance, also returns 1
    // but leaves the remembered -1 alone, so the first call with an instance still reports a
    // change.
    EXPECT_EQ(block.UpdateActiveState(), 1) << "no record";
    ASSERT_EQ(block.LoadModel(), 1);
    ASSERT_TRUE(block.TryCreateInstance());
    RecordingSubscriber graphic(kKindGfxFonction);
    SubscribeAbonne(&block, &graphic);

    EXPECT_EQ(block.UpdateActiveState(), 1) << "0 differs from the initial -1";
    EXPECT_EQ(block.UpdateActiveState(), 0);
    block.StorePinValue(0, kPinGroupOutput, 5, false);
    EXPECT_EQ(block.UpdateActiveState(), 1);
    ASSERT_EQ(graphic.events.size(), 3u);
    EXPECT_EQ(graphic.events[2].code, kBlockEventActive);
    // The payload is the active state as one byte, 1, and not the output's value 5.
    EXPECT_EQ(graphic.events[2].payload, std::vector<std::uint8_t>{1});

    // Other families follow the source of input 0.
    block.SetFamily(0x1001);
    // The output still holds 5 and no longer counts: if it were followed, the state would stay
    // active and the next call would return 0.
    S_CNX source{};
    block.SetInputSourceOutput(&source, 0);
    EXPECT_EQ(block.UpdateActiveState(), 1) << "the unconnected value 0 now";
    source.Val = 1;
    EXPECT_EQ(block.UpdateActiveState(), 1);

    // A pin in state 1 brings the overall state to 3, and state 2 gives 4 again. The block's own
    // state word of 3 then gives 3 although the pin stays in state 2.
    EXPECT_EQ(block.GetOverallState(), 4u);
    block.SetPinState(0, kPinGroupOutput, 1);
    EXPECT_EQ(block.GetOverallState(), 3u);
    block.SetPinState(0, kPinGroupOutput, 2);
    EXPECT_EQ(block.GetOverallState(), 4u);
    block.SetStateWord(3);
    EXPECT_EQ(block.GetOverallState(), 3u);
}

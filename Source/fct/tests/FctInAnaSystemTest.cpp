// The analogue inputs (registration, cut-off list, summary, output ranges,
// adaptation to a controller, slider conversions, older parameter layout)
// and the "MESSAGE" block's own model and stored section.
#include "FctBlockTextsSupport.h"
#include "FctStreamTestSupport.h"

#include "AnalogInputScaling.h"
#include "base/BaseException.h"
#include "dev/DevVexa.h"
#include "fct/blocks/FctFbdInAna.h"
#include "fct/blocks/FctFbdSystem.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A controller whose first inputs carry the given type words.
std::shared_ptr<CDevVexa> MakeTestController(std::initializer_list<const char*> inputTypeWords)
{
    // The number of words becomes the input count, so an empty list gives a controller with no
    // input. Word i goes to the single type slot of input i. The copy stops one byte short of the
    // field, so its last byte keeps what the fresh record held there.
    auto controller = std::make_shared<CDevVexa>();
    DES_K7& record = controller->Record();
    record.Nb_e = static_cast<std::uint8_t>(inputTypeWords.size());
    int i = 0;
    for (const char* word : inputTypeWords) {
        record.TabEK7[i].NbTypes = 1;
        std::strncpy(record.TabEK7[i].NomType[0], word, sizeof record.TabEK7[i].NomType[0] - 1);
        ++i;
    }
    return controller;
}

// Adds a log of SetInputMode to the fake list, whose ioKinds log takes the other half of a
// registration. The two logs are filled apart, so a test clears both before it looks at the next
// block.
class ModeRecordingList : public FakeBlockList {
public:
    struct Call {
        int bank, index, mode;
        // Lets a test compare whole vectors of calls, so a surplus call, a wrong order or one
        // wrong field fails alike.
        friend bool operator==(const Call&, const Call&) = default;
    };
    void SetInputMode(int bank, int index, int mode) override { modes.push_back({bank, index, mode}); }
    std::vector<Call> modes;
};

// A document whose cycle time the test chooses. The 0 it starts with stands for no usable cycle:
// the cut-off list is empty for it.
class CycleDocument : public FakeDocument {
public:
    std::uint32_t GetProgramCycleMs() const override { return cycleMs; }
    std::uint32_t cycleMs = 0;
};

class FctInAnaSystemTest : public FctValueBlockTest {
protected:
    // A filtered input with the parameters of its model.
    std::unique_ptr<CFctBase> MakeInput(std::uint16_t type, std::initializer_list<std::int32_t> params)
    {
        // Parameters go by position in these tests: 0 is the input number (0 for none), 1 the
        // cut-off choice, 2 the acquisition code, 3 the scaling (1 switches it on), 4 and 5 the
        // minimum and maximum. The model gives all six a default of 0, so a test may pass only the
        // first ones.
        TestModel model("IN_ANA");
        model.Output("O1R_ENTREE ANA FILTREE", kKindWord);
        for (const char* name : {"P1_N0_SORTIE_PHYSIQUE", "P2", "P3", "P4", "P5", "P6"})
            model.Param(name, kKindWord, 0);
        // The model has to be provided before the block makes its instance, because the instance
        // takes its parameter cells from the model, and SetParams needs those cells.
        models.Provide(type, model);
        auto block = Create(type);
        block->TryCreateInstance();
        SetParams(*block, params);
        return block;
    }
    void ActivateCycle(std::uint32_t cycleMs, int mode = kFctModeEdition)
    {
        // The cycle is set first, so the document already has it when it becomes active. The links
        // between document and list come after ActivateOther, so they stand whatever that call
        // puts there.
        withCycle.cycleMs = cycleMs;
        ActivateOther(withCycle, mode);
        withCycle.blockList = &modeList;
        modeList.document = &withCycle;
    }

    ModeRecordingList modeList;
    CycleDocument withCycle;
};

TEST_F(FctInAnaSystemTest, RegistrationOfModesKindsAndBanks)
{
    struct Case {
        std::uint16_t type;
        std::int32_t input, code;
        int bank, index, mode, kind;
    };
    // The index is the input number less one, and the bank follows from it: 0 up to index 63, 2
    // from 64 to 95, 3 from 96. Inputs 64, 65, 96 and 97 sit on both sides of these limits. Codes
    // 7 (type 106) and 9 (type 33) are unknown and register as the first type of their table: 106
    // with code 7 gives mode 1 and kind 4, just as code 2 does.
    const Case cases[] = {
        {106, 5, 3, 0, 4, 3, 8},    {106, 65, 7, 2, 64, 1, 4},  {106, 1, 2, 0, 0, 1, 4},
        {33, 64, 1, 0, 63, 2, 2},   {33, 97, 0, 3, 96, 0, 1},   {33, 96, 9, 2, 95, 0, 1},
    };
    ActivateCycle(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        modeList.modes.clear();
        modeList.ioKinds.clear();
        auto block = MakeInput(c.type, {c.input, 0, c.code});
        block->RegisterPhysicalIo();
        EXPECT_EQ(modeList.modes, (std::vector<ModeRecordingList::Call>{{c.bank, c.index, c.mode}}));
        EXPECT_EQ(modeList.ioKinds, (std::vector<FakeBlockList::IoKindCall>{{0, c.bank, c.index, c.kind}}));
    }
    // An unassigned input registers nothing, nor does any input without a document.
    auto unassigned = MakeInput(106, {0, 0, 3});
    modeList.modes.clear();
    modeList.ioKinds.clear();
    unassigned->RegisterPhysicalIo();
    // The list still exists and still records here. Only the active document is gone, so empty
    // logs show that the block reaches the list through the document.
    SetActiveProjetDoc(nullptr);
    MakeInput(33, {5, 0, 0})->RegisterPhysicalIo();
    EXPECT_TRUE(modeList.modes.empty());
    EXPECT_TRUE(modeList.ioKinds.empty());
}

TEST_F(FctInAnaSystemTest, CutOffFrequencies)
{
    // Both start at 1 so that the zeros below can only come from the call: a cycle of 0 has no
    // frequencies, yet the limits are still written.
    double minimum = 1;
    double maximum = 1;
    EXPECT_TRUE(CutOffFrequencies(0, minimum, maximum).empty());
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 0);

    // The expected figures agree with ln(256 / k) / (2 pi T) for k from 1 to 255. With T = 0.01 s,
    // k = 1 gives 5.545 / 0.0628 = 88.25, k = 2 gives 77.22 and k = 255 gives 0.0623, shown as
    // 0.06. The list therefore falls from the maximum to the minimum.
    const std::vector<QString> list = CutOffFrequencies(10, minimum, maximum);
    ASSERT_EQ(list.size(), 255u);
    EXPECT_EQ(list[0], "88.25");
    EXPECT_EQ(list[1], "77.22");
    EXPECT_EQ(list[254], "0.06");
    EXPECT_NEAR(maximum, 88.25, 0.005);
    EXPECT_NEAR(minimum, 0.0623, 0.0001);
    // Frequencies go with the inverse of the cycle: twice the cycle halves 88.25 to 44.13.
    EXPECT_EQ(CutOffFrequencies(20, minimum, maximum)[0], "44.13");
}

TEST_F(FctInAnaSystemTest, FilteredInputSummaries)
{
    auto voltage = MakeInput(33, {1, 0, 1, 1, -100, 100});
    // Without a document (no cycle time) there is no frequency line.
    EXPECT_EQ(voltage->GetParamSummary(),
              QStringLiteral("Type d'acquisition : 0-VCC\nMise à l'échelle : Oui\nValeur MIN : -100 ; Valeur MAX : 100"));

    // The same block is asked again after the document becomes active. The frequency is worked out
    // at the call from the current cycle, so a summary must not be kept across a change of
    // document.
    ActivateCycle(10);
    EXPECT_EQ(voltage->GetParamSummary(),
              QStringLiteral("Type d'acquisition : 0-VCC\nFréquence de coupure : 88.25 Hz\n"
                             "Mise à l'échelle : Oui\nValeur MIN : -100 ; Valeur MAX : 100"));
    // The choice 255 is one more than the last position of the 255 entries, and still has to show
    // the lowest frequency, 0.06 Hz.
    auto current = MakeInput(106, {1, 255, 3, 0});
    EXPECT_EQ(current->GetParamSummary(),
              QStringLiteral("Type d'acquisition : 4-20mA\nFréquence de coupure : 0.06 Hz\nMise à l'échelle : Non"));
    current->SetParamValue(2, 8);   // an unknown code reads as the first type
    EXPECT_TRUE(current->GetParamSummary().startsWith(QStringLiteral("Type d'acquisition : 0-20mA\n")));
}

TEST_F(FctInAnaSystemTest, OutputRanges)
{
    struct Case {
        std::uint16_t type;
        bool document;
        std::initializer_list<std::int32_t> params;
        std::int32_t min, max;
    };
    // Type 106 gives its scaled limits without a document, while type 33 falls back to its raw
    // range there even with scaling on. Only the value 1 switches scaling on: with 2 the voltage
    // input answers 0 to 4095 although a document is active. The raw range of type 106 ends at
    // 2000.
    const Case cases[] = {
        {106, false, {1, 0, 2, 0, -100, 100}, 0, 2000},   {106, false, {1, 0, 2, 1, -100, 100}, -100, 100},
        {33, false, {1, 0, 0, 1, -100, 100}, 0, 4095},     {33, true, {1, 0, 0, 1, -100, 100}, -100, 100},
        {33, true, {1, 0, 0, 2, -100, 100}, 0, 4095},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A case with a document leaves it active, so it is taken away before the next one.
        // Otherwise the cases without a document would depend on their place in the table.
        SetActiveProjetDoc(nullptr);
        if (c.document)
            ActivateCycle(10);
        auto block = MakeInput(c.type, c.params);
        // The 7 is no expected limit, so a limit the call does not write is noticed.
        std::int32_t min = 7;
        std::int32_t max = 7;
        block->GetOutputRange(0, min, max);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
    }
    // These two types have no scaling: their range is the full 10 bits (1023) or 12 bits (4095).
    // Asking for output 1, which has no range, must leave the caller's variable at 7.
    for (const auto& [type, max] : {std::pair<std::uint16_t, std::int32_t>{88, 1023}, {99, 4095}}) {
        auto raw = MakeBlock(type, 2);
        std::int32_t low = 7;
        std::int32_t high = 7;
        raw->GetOutputRange(1, low, high);
        EXPECT_EQ(high, 7);
        raw->GetOutputRange(0, low, high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, max);
    }
}

TEST_F(FctInAnaSystemTest, AdaptToTarget)
{
    struct Case {
        std::uint16_t type;
        std::initializer_list<const char*> words;
        std::int32_t code;
        int result;
        std::int32_t after;
    };
    // A result of 1 means the controller offers a type the block can use, 0 that it offers none,
    // and then the code stays as it was. A code that is offered is kept: with 0_10V and 0_30V
    // present, 1 stays 1. One that is not offered is replaced: with 0_10V alone, 1 becomes 0.
    // Words the block does not know, such as S16, are passed over and the search goes on to the
    // next input. For type 106 the word 4_20MA keeps code 3 but turns the unknown 9 into 2.
    const Case cases[] = {
        {33, {"0_10V"}, 1, 1, 0},           {33, {"0_10V"}, 0, 1, 0},
        {33, {"S16", "0_30V"}, 0, 1, 1},    {33, {"0_10V", "0_30V"}, 1, 1, 1},
        {33, {"4_20MA"}, 1, 0, 1},          {106, {"4_20MA"}, 9, 1, 2},
        {106, {"4_20MA"}, 3, 1, 3},         {106, {}, 9, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto block = MakeInput(c.type, {1, 0, c.code});
        EXPECT_EQ(block->AdaptToTarget(*MakeTestController(c.words)), c.result);
        EXPECT_EQ(block->GetParamValue(2), c.after);
    }
}

TEST_F(FctInAnaSystemTest, SliderConversions)
{
    ActivateCycle(10, kFctModeSimulation);
    // Input 3 is output 2 of the bridge, counted from 0. With code 2 the raw range is 0 to 2000,
    // so position 500 of 1000 forces 500 * 2000 / 1000 = 1000.
    auto current = MakeInput(106, {3, 0, 2});
    auto& slider = dynamic_cast<CFctBaseInAna&>(*current);

    // No position range yet: nothing is forced.
    slider.ForceSliderPosition(500, 0);
    EXPECT_TRUE(bridge.imageWrites.empty());
    slider.SetPositionRange(0, 1000);
    slider.ForceSliderPosition(500, 1);
    ASSERT_EQ(bridge.imageWrites.size(), 1u);
    EXPECT_EQ(bridge.imageWrites[0].output, 2);
    EXPECT_EQ(bridge.imageWrites[0].imageIndex, 1);
    EXPECT_EQ(bridge.imageWrites[0].value, 1000);

    bridge.readValue = 1000;
    EXPECT_EQ(slider.ReadSliderPosition(0), 500);
    // Scales that do not divide: the position read back is the one forced,
    // so a slider read after its own forcing does not creep down.
    slider.SetPositionRange(0, 999);
    // With 999 steps, truncating in both directions would lose one: 500 * 2000 / 999 gives 1001,
    // and 1001 * 999 / 2000 gives 499. The value written last is fed back as the value read, which
    // closes the loop.
    for (const int position : {500, 804, 999, 1}) {
        slider.ForceSliderPosition(position, 1);
        bridge.readValue = bridge.imageWrites.back().value;
        EXPECT_EQ(slider.ReadSliderPosition(0), position);
    }

    struct ScaleCase {
        std::uint16_t type;
        std::int32_t code;
        const char* label;
        int scaleMax, liveZero;
    };
    // The live zero is told apart from the scale's minimum: 4-20 mA still has a scale from 0 to
    // 20, with 4 as its live zero. The raw range depends on the type alone, not on the code.
    for (const ScaleCase c : {ScaleCase{106, 2, "Courant (mA)", 20, 0}, ScaleCase{106, 3, "Courant (mA)", 20, 4},
                              ScaleCase{33, 0, "Tension (V)", 10, 0}, ScaleCase{33, 1, "Tension (% Vcc)", 100, 0}}) {
        auto block = MakeInput(c.type, {1, 0, c.code});
        // No expected figure is -1, so an output the call leaves untouched fails its check.
        int scaleMin = -1;
        int scaleMax = -1;
        int liveZero = -1;
        std::int32_t rangeMin = -1;
        std::int32_t rangeMax = -1;
        QString label;
        dynamic_cast<CFctBaseInAna&>(*block).GetPhysicalScale(scaleMin, scaleMax, liveZero, rangeMin, rangeMax, label);
        EXPECT_EQ(label, QString::fromUtf8(c.label));
        EXPECT_EQ(scaleMin, 0);
        EXPECT_EQ(scaleMax, c.scaleMax);
        EXPECT_EQ(liveZero, c.liveZero);
        EXPECT_EQ(rangeMin, 0);
        EXPECT_EQ(rangeMax, c.type == 106 ? 2000 : 4095);
    }
}

// What a slider position shows is what the simulated program reads: the
// controller's scaling of the raw value the slider forces. A slider set to a
// whole value on the scale's line gives the program that value wherever the
// converter reaches it: the first raw value that reaches it, not the
// truncated share of the raw range that read one less.
TEST_F(FctInAnaSystemTest, ASliderShowsTheValueTheProgramReads)
{
    struct Case {
        const char* what;
        std::uint16_t type;
        std::int32_t code, scaling, minimum, maximum;
        // A position and what the program reads there.
        int position;
        std::int64_t reads;
    };
    // Take 0-10 V on 0..1000 at position 100. Its share of the raw range is 100 * 4095 / 1000 =
    // 409.5. Raw 409 would read 409 * 1000 / 4095 = 99, so 410 has to be forced, which reads 100.
    // On 0..10000 the same raw 410 reads 1001, as no raw value gives 1000. Without scaling the
    // share is simply cut: position 500 gives 2047. For 4-20 mA on 0..1000, position 600 is raw
    // 1200, and (1200 - 400) * 1000 / 1600 = 500; position 199 is raw 398, below the live zero,
    // and reads 0.
    const Case cases[] = {
        {"0-10 V on 0..1000", 33, 0, 1, 0, 1000, 100, 100},
        {"0-10 V on 0..1000", 33, 0, 1, 0, 1000, 300, 300},
        {"0-10 V on 0..1000", 33, 0, 1, 0, 1000, 500, 500},
        {"0-10 V on 0..1000", 33, 0, 1, 0, 1000, 663, 663},
        {"0-10 V on 0..1000", 33, 0, 1, 0, 1000, 1000, 1000},
        {"0-Vcc on 0..1000", 33, 1, 1, 0, 1000, 100, 100},
        {"0-10 V on -100..100", 33, 0, 1, -100, 100, 500, 0},
        {"0-10 V on -100..100", 33, 0, 1, -100, 100, 505, 1},
        {"0-10 V on -100..100", 33, 0, 1, -100, 100, 0, -100},
        // Finer than the converter: the first value it reaches.
        {"0-10 V on 0..10000", 33, 0, 1, 0, 10000, 100, 1001},
        {"0-10 V on 0..10000", 33, 0, 1, 0, 10000, 1000, 10000},
        {"0-10 V unscaled", 33, 0, 0, 0, 0, 500, 2047},
        {"0-20 mA on 0..1000", 106, 2, 1, 0, 1000, 300, 300},
        {"0-20 mA on 0..300", 106, 2, 1, 0, 300, 10, 3},
        {"4-20 mA on 0..1000", 106, 3, 1, 0, 1000, 600, 500},
        {"4-20 mA on 0..1000", 106, 3, 1, 0, 1000, 199, 0},
        // The controller's 4-20 mA scaling truncates its factors: 100 is
        // out of its reach, 50 is reached a few raw values late.
        {"4-20 mA on 0..100", 106, 3, 1, 0, 100, 600, 50},
        {"4-20 mA on 0..100", 106, 3, 1, 0, 100, 1000, 99},
        {"4-20 mA unscaled", 106, 3, 0, 0, 0, 600, 1200},
    };
    ActivateCycle(10, kFctModeSimulation);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.position));
        auto block = MakeInput(c.type, {1, 0, c.code, c.scaling, c.minimum, c.maximum});
        auto& slider = dynamic_cast<CFctBaseInAna&>(*block);
        slider.SetPositionRange(0, 1000);
        // The simulator's own reading of a raw value.
        const auto programReads = [&](std::int32_t raw) {
            // The current conversion needs somewhere to put its fault. Only the value is compared
            // here, also below 4 mA.
            bool fault = false;
            return c.type == 33 ? VoltageInputValue(raw, c.scaling == 1, c.minimum, c.maximum)
                                : CurrentInputValue(raw, static_cast<std::uint8_t>(c.code), c.scaling == 1,
                                                    c.minimum, c.maximum, fault);
        };
        // Clearing first makes sure the value returned belongs to this position. The -1 lies
        // outside both raw ranges, so it marks a position that wrote nothing.
        const auto forced = [&](int position) {
            bridge.imageWrites.clear();
            slider.ForceSliderPosition(position, 1);
            return bridge.imageWrites.empty() ? -1 : bridge.imageWrites.back().value;
        };
        EXPECT_EQ(programReads(forced(c.position)), c.reads);
        EXPECT_EQ(slider.ReadingAt(c.position).value, c.reads);
        // Every position of the slider shows what the program reads there.
        int differing = 0;
        // The counter moves only when the two values differ, and only the first difference prints
        // its details. A wrong formula thus gives one readable failure for the case and not a
        // thousand, and the total follows in the check after the loop.
        for (int position = 0; position <= 1000; ++position)
            if (slider.ReadingAt(position).value != programReads(forced(position)) && ++differing == 1)
                ADD_FAILURE() << "position " << position << " shows " << slider.ReadingAt(position).value
                              << ", the program reads " << programReads(forced(position));
        EXPECT_EQ(differing, 0);
    }
}

// A block on no terminal: the simulated controller has no word for its
// input, so its slider forces and holds the block's output at the value the
// program reads at the slider's position, writes no input word, and reads
// its position back from that output: the position held while the output
// still gives its value (not the first position that gives it), else the
// position nearest the output's value.
TEST_F(FctInAnaSystemTest, TheSliderOfAnInputOnNoTerminalHoldsTheBlocksOutput)
{
    ActivateCycle(10, kFctModeSimulation);
    // 0-10 V scaled onto -100..100: many positions give each value.
    auto block = MakeInput(33, {0, 0, 0, 1, -100, 100});
    auto& slider = dynamic_cast<CFctBaseInAna&>(*block);
    slider.SetPositionRange(0, 1000);
    // The forced value lies in bytes 4 and 5, high byte first. The cast to 16 signed bits brings
    // negatives back: -80 travels as 0xFF 0xB0. A record must exist before this is called, hence
    // the ASSERT on the count below.
    const auto held = [&] {
        const FctForceRecord& record = monitor.forced.back();
        return std::pair<int, int>(record[1], static_cast<std::int16_t>(record[4] << 8 | record[5]));
    };

    // Position 752 lies at 752 * 200 / 1000 - 100 = 50.4 on the scale and reads 50. Positions 750
    // to 754 all read 50, so getting 752 back shows that the held position is remembered and not
    // worked out from the output.
    slider.ForceSliderPosition(752, CFctBaseInAna::kNoInputWord);
    EXPECT_TRUE(bridge.imageWrites.empty()) << "an input word written";
    ASSERT_EQ(monitor.forced.size(), 1u);
    EXPECT_EQ(held(), std::pair(2, 50)) << "forced and held at what the program reads at 7.52 V";
    EXPECT_EQ(slider.ReadSliderPosition(CFctBaseInAna::kNoInputWord), 752);

    slider.ForceSliderPosition(100, CFctBaseInAna::kNoInputWord);
    EXPECT_EQ(held(), std::pair(2, -80));
    EXPECT_EQ(slider.ReadSliderPosition(CFctBaseInAna::kNoInputWord), 100);

    // Forced on the sheet to -50: the slider stands where the program reads it.
    block->ForcePinValue(0, kPinGroupOutput, 2, -50, 0);
    // Several positions read -50, so the test checks what the found position reads and not which
    // one it is. The remembered 100 no longer counts, because the output has left its value of
    // -80.
    const int position = slider.ReadSliderPosition(CFctBaseInAna::kNoInputWord);
    EXPECT_EQ(slider.ReadingAt(position).value, -50) << position;
}

TEST_F(FctInAnaSystemTest, VoltageInputReadsTheOlderParameterLayout)
{
    // A count of two, then a name and a value for each parameter. The first name is one the model
    // knows, the second is not, and its value 1 has to end up in the acquisition code at position
    // 2.
    const QByteArray stored =
        Bytes().U32(2).Name("P1_N0_SORTIE_PHYSIQUE").U32(5).Name("P2_TYPE").U32(1).U32(0).Get();
    struct Case {
        std::uint8_t family;
        bool quiet;
        std::int32_t code;
        std::size_t messages;
    };
    // Family 3 takes P2_TYPE as the acquisition code without a word. Family 4 does not know the
    // name: the code stays 0 and one message appears, unless the caller asked for quiet. The input
    // number 5 is read in all three cases, so an unknown name does not stop the reading.
    for (const Case c : {Case{3, false, 1, 0}, Case{4, false, 0, 1}, Case{4, true, 0, 0}}) {
        SCOPED_TRACE(c.family);
        french.messages.clear();
        auto block = MakeInput(33, {0, 0, 0});
        ReadStream(stored, {Medium::kFile, c.family, 71}, [&](CBaseBuffer& s) { block->SerializeParams(s, c.quiet); });
        EXPECT_EQ(block->GetParamValue(0), 5);
        EXPECT_EQ(block->GetParamValue(2), c.code);
        // The unknown name is reported as a parameter that could not be read.
        ASSERT_EQ(french.messages.size(), c.messages);
        if (c.messages) {
            EXPECT_TRUE(french.messages[0].contains(QStringLiteral("P2_TYPE")));
        }
    }
}

TEST_F(FctInAnaSystemTest, MessageBlockModelIsTheProgramsOwn)
{
    // The expected record is laid out byte by byte and not through the structure's fields, so a
    // shifted field shows up too. The buffer starts as zeros because put copies no terminator: the
    // zero after a text comes from the fill.
    std::vector<std::uint8_t> expected(sizeof(BlockModelRecord), 0);
    auto put = [&](std::size_t offset, const char* text) { std::memcpy(&expected[offset], text, std::strlen(text)); };
    put(0, "MESSAGE");
    expected[48] = 87;
    expected[51] = 3;
    expected[52] = 1;
    expected[53] = 0;
    expected[54] = 6;
    expected[56] = 1;
    const char* inputs[] = {"I1L_DECLENCHEMENT", "I2L_VAL_TOR", "I3L_VAL_S16"};
    const std::uint8_t inputKinds[] = {2, 2, 5};
    for (int i = 0; i < 3; ++i) {
        // Pin entries are 60 bytes long with the kind at byte 48. The third input therefore starts
        // at 60 + 120 = 180 and has its kind at 228.
        put(60 + 60 * i, inputs[i]);
        expected[60 + 60 * i + 48] = inputKinds[i];
    }
    put(1260, "O1R_SORTIE");
    expected[1260 + 48] = 2;
    const char* params[] = {"P1_NUMERO", "P2_CONDITION", "P3_MODIF_I2L", "P4_MODIF_I3L", "P5_BORNE_SUP",
                            "P6_BORNE_INF", "NULL", "NULL", "NULL", "NULL"};
    const std::uint8_t paramKinds[] = {7, 7, 1, 1, 5, 5, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        // Ten entries carry a name, but byte 54 gives a count of 6, so GetParamCount below must
        // answer 6 and leave out the four NULL entries.
        put(3740 + 60 * i, params[i]);
        expected[3740 + 60 * i + 48] = paramKinds[i];
    }
    put(126620, "VI1");
    expected[126632] = 2;
    expected[126646] = 1;
    for (int i = 0; i < 9; ++i)
        put(126648 + 28 * i, "NULL");
    expected[126900] = 1;
    put(126903, "Qu2DC51");
    put(126938, "NON_CONNECTEE");
    expected[126972] = 1;

    auto block = Create(87);
    ASSERT_NE(block->GetModel(), nullptr);
    EXPECT_EQ(std::memcmp(block->GetModel(), expected.data(), expected.size()), 0);
    // The block was given its model without a request to the shared source, so no test has to
    // provide type 87.
    EXPECT_TRUE(models.asked.empty());
    EXPECT_EQ(block->GetParamCount(), 6);
    EXPECT_EQ(block->GetParamSummary(), QStringLiteral("Voir détails plus loin"));

    // Releasing the model only forgets it.
    const BlockModelRecord* model = block->GetModel();
    block->FreeModel();
    EXPECT_EQ(block->GetModel(), nullptr);
    EXPECT_EQ(block->LoadModel(), 1);
    // The same address comes back, so the record outlives the block's hold on it and must not be
    // freed by FreeModel.
    EXPECT_EQ(block->GetModel(), model);
}

TEST_F(FctInAnaSystemTest, MessageBlockDropsTheEarlierRangesSection)
{
    Bytes legacy;
    // The count 3 has to match the loop: three ranges, each of two strings, ten 32-bit words and
    // one byte.
    legacy.String(u"objet").String(u"texte").U8(3);
    for (int e = 0; e < 3; ++e) {
        legacy.String(u"a").String(u"b");
        for (int v = 0; v < 10; ++v)
            legacy.U32(static_cast<std::uint32_t>(v));
        legacy.U8(1);
    }
    legacy.U32(0x20000013).U32(7).U16(1);
    legacy.U32(0x20000015).U32(8).String(u"0601").String(u"x@y").U8(1).U8(0).U8(1);
    for (int v = 0; v < 6; ++v)
        legacy.U32(static_cast<std::uint32_t>(v));
    legacy.U8(0);

    auto block = Create(87);
    ReadStream(legacy.Get(), {Medium::kFile, 3, 40}, [&](CBaseBuffer& s) {
        block->SerializeSpecific(s);
        // Reaching the end proves that the dropped ranges were read at their exact size. One field
        // too many or too few would shift what follows.
        EXPECT_TRUE(s.IsEnd());
    });

    // The next save writes the empty section, which reads back to its end.
    const QByteArray saved = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { block->SerializeSpecific(s); });
    QByteArray expected = Bytes().String(u"").String(u"").U8(0).U32(0x20000013).Get();
    EXPECT_TRUE(saved.startsWith(expected));
    // After the known start come a 32-bit word whose value is left open, a 16-bit zero and a
    // closing zero byte: 4 + 2 + 1. The 16-bit word was 1 in the older section and is 0 now that
    // its entry is dropped. The three zeros need an explicit length, as a plain literal would end
    // at the first.
    EXPECT_EQ(saved.size(), expected.size() + 4 + 2 + 1);
    EXPECT_TRUE(saved.endsWith(QByteArray("\0\0\0", 3)));
    ReadStream(saved, {}, [&](CBaseBuffer& s) {
        block->SerializeSpecific(s);
        EXPECT_TRUE(s.IsEnd());
    });

    // A truncated section ends with the stream's error.
    const QByteArray truncated = legacy.Get().left(legacy.Get().size() - 9);
    ReadStream(truncated, {Medium::kFile, 3, 40}, [&](CBaseBuffer& s) {
        EXPECT_THROW(block->SerializeSpecific(s), CBaseException);
    });
}

TEST_F(FctInAnaSystemTest, AnalogueAndSystemPages)
{
    struct Case {
        std::uint16_t type;
        const char* page;   // null: the common page only
        bool givenBlock;
    };
    // Types without a page of their own must make none at all. The last column tells whether the
    // page receives the block or a null pointer.
    const Case cases[] = {
        {1, "CIhmParamRemanence", false}, {83, "CIhmParamArchiveS", true}, {53, "CIhmParamFbdBacklight", false},
        {50, nullptr, false},             {87, nullptr, false},            {88, nullptr, false},
        {99, nullptr, false},             {33, "CIhmParamFbdInAnaF", true}, {106, "CIhmParamFbdInAnaF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        pages.made.clear();
        auto block = Create(c.type);
        block->ShowParamDialog(0);
        if (!c.page) {
            EXPECT_TRUE(pages.made.empty());
            continue;
        }
        ASSERT_EQ(pages.made.size(), 1u);
        EXPECT_EQ(pages.made[0].className, c.page);
        EXPECT_EQ(pages.made[0].given, c.givenBlock ? block.get() : nullptr);
        if (c.type == 33 || c.type == 106) {
            const FctAcquisitionTypes& table = c.type == 33 ? kFctVoltageAcquisitionTypes : kFctCurrentAcquisitionTypes;
            // Compared by address: the page must work on the shared table of its type, and a copy
            // with equal content would fail.
            EXPECT_EQ(pages.made[0].settings.acquisitionTypes, table.data());
        }
    }
}

}  // namespace

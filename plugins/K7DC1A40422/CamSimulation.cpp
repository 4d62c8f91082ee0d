// One cycle of one cam instance. Everything that lasts between cycles is an
// operand of the instance; the routine mirrors the controller's, odd cases
// included (a carried state of 2 after a week of NA steps, an invalid minute
// stored along with a new hour).
#include "CamSimulation.h"

#include <array>

#include "CamSteps.h"
#include "metier/MetierSimu.h"

namespace cam {
namespace {

using namespace metier::simu_ops;

// Operand offsets of an instance.
enum Operand : std::uint32_t {
    kEnable = 0, kWrite = 2, kStepNumber = 4, kNewHour = 6, kNewMinute = 8, kNewState = 10,
    kAnticipation = 12, kFollow = 14,
    kCam = 16, kShown = 18, kShownMask = 20, kAHour = 22, kAMinute = 24, kAState = 26,
    kBHour = 28, kBMinute = 30, kBState = 32, kOrderFault = 34, kAnticipationFault = 36,
    kPrevShown = 38, kPrevA = 40, kPrevB = 42, kPrevWrite = 44, kPrevStep = 46, kPrevFollow = 48,
    kPrevAnticipation = 50, kParameters = 52,
};
// Twenty-seven operands of two bytes, the last at 52. Simulate skips this total at its end, so an
// operand added above must raise it.
constexpr std::uint32_t kOperandBytes = 54;

// The parameter index counts bytes: step 7 is read at 14. Entry 42 may be read as the successor of
// step 41.
std::uint16_t Word(int e)
{
    return ReadParamWord(kParameters, static_cast<std::uint32_t>(2 * e));
}

void SetWord(int e, std::uint16_t word)
{
    WriteParamWord(kParameters, static_cast<std::uint32_t>(2 * e), word);
}

// Works in minutes of the day: 06:30 less 45 is 390 - 45 = 345, hence 05:45. A time smaller than
// the anticipation gives 0:100, a minute the remainder can never yield. A stored 07:75 comes out
// as 08:15 at anticipation 0.
Step Anticipated(const Step& step, int anticipation)
{
    const int time = step.hour * 60 + step.minute;
    if (time < anticipation)
        return {0, kBeforeMidnight, step.state};
    const int at = time - anticipation;
    return {static_cast<std::uint8_t>(at / 60), static_cast<std::uint8_t>(at % 60), step.state};
}

// Anticipated, the marker minute read as 0.
Step AnticipatedForShow(const Step& step, int anticipation)
{
    Step shown = Anticipated(step, anticipation);
    if (shown.minute == kBeforeMidnight)
        shown.minute = 0;
    return shown;
}

bool NotAfter(const Step& at, const Clock& clock)
{
    return at.hour < clock.hour || (at.hour == clock.hour && at.minute <= clock.minute);
}

// Gives the mask of the first day out of order, 4 for day 2, or 0 when all are in order. Later
// faulty days show up only once that one is repaired.
std::uint16_t OrderCheck()
{
    std::array<std::uint16_t, kSteps> words{};
    for (int e = 0; e < kSteps; ++e)
        words[static_cast<std::size_t>(e)] = Word(e);
    for (int day = 0; day < kDays; ++day) {
        if (!IsDayInOrder(words, day))
            return DayMask(day);
    }
    return 0;
}

// A step word rewritten from three values unless each equals the stored
// field or is invalid (as signed bytes); true when rewritten.
bool Rewrite(int e, std::uint16_t hour, std::uint16_t minute, std::uint16_t state)
{
    const Step stored = Unpack(Word(e));
    const auto h = static_cast<std::int8_t>(hour), m = static_cast<std::int8_t>(minute),
               s = static_cast<std::int8_t>(state);
    const bool newHour = h >= 0 && h <= 23 && static_cast<std::uint8_t>(h) != stored.hour;
    const bool newMinute = m >= 0 && m <= 59 && static_cast<std::uint8_t>(m) != stored.minute;
    const bool newState = s < 3 && static_cast<std::uint8_t>(s) != stored.state;
    // One valid new field is enough to write all three: over a stored 06:30, hour 7 with minute 75
    // gives 07:75, whereas hour 6 with minute 75 and the same state leaves the word alone.
    if (!newHour && !newMinute && !newState)
        return false;
    SetWord(e, Pack({static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute),
                     static_cast<std::uint8_t>(state)}));
    return true;
}

std::uint8_t CamState(const Clock& clock, int anticipation)
{
    // Carried from the last step used before today, walking back at most six days.
    std::uint8_t state = kNotUsed;
    bool found = false;
    for (int back = 1; back <= 6 && !found; ++back) {
        // Adding kDays keeps the remainder from going negative: weekday 0 going back 1 is day 6.
        const int day = (clock.weekday + kDays - back) % kDays;
        for (int step = kStepsPerDay - 1; step >= 0 && !found; --step) {
            const Step s = Unpack(Word(day * kStepsPerDay + step));
            if (s.state != kNotUsed) {
                state = s.state;
                found = true;
            }
        }
    }
    // Steps are taken by index, not sorted by time, so the last reached entry wins. That is the
    // latest one only on a day whose steps are in order.
    for (int step = 0; step < kStepsPerDay; ++step) {
        const Step s = Unpack(Word(clock.weekday * kStepsPerDay + step));
        if (s.state != kNotUsed && NotAfter(Anticipated(s, anticipation), clock))
            state = s.state;
    }
    return state;
}

struct Shown {
    std::uint16_t hour, minute, state;
};

Shown FromStep(const Step& s)
{
    return {s.hour, s.minute, s.state};
}

// Compares whole operands: hour 262 differs from a packed 6, although Rewrite, which keeps the low
// byte, sees 6.
bool Differs(const Shown& shown, std::uint16_t packed)
{
    const Step s = Unpack(packed);
    return shown.hour != s.hour || shown.minute != s.minute || shown.state != s.state;
}

std::uint16_t PackShown(const Shown& shown)
{
    return Pack({static_cast<std::uint8_t>(shown.hour), static_cast<std::uint8_t>(shown.minute),
                 static_cast<std::uint8_t>(shown.state)});
}

}  // namespace

// Reads every operand it may write back, then lets one of four branches act: a write edge, a new
// step number, a new shown step, or an edit of A or B. Follow, when on, then replaces what that
// branch displayed. The results and the values remembered for the next cycle's comparisons are
// written last, whether or not the block was enabled.
void Simulate()
{
    std::uint8_t cam = ReadBit(kCam);
    std::uint16_t shownMask = ReadNumber(kShownMask);
    Shown a{ReadNumber(kAHour), ReadNumber(kAMinute), ReadNumber(kAState)};
    Shown b{ReadNumber(kBHour), ReadNumber(kBMinute), ReadNumber(kBState)};
    std::uint16_t shown = ReadNumber(kShown);
    std::uint16_t orderFault = ReadNumber(kOrderFault);
    const std::uint8_t enable = ReadBit(kEnable);
    const std::uint8_t write = ReadBit(kWrite);
    const std::uint8_t follow = ReadBit(kFollow);
    const std::uint16_t stepNumber = ReadNumber(kStepNumber);
    const std::uint16_t anticipationInput = ReadNumber(kAnticipation);
    const std::uint16_t prevA = ReadWordVar(kPrevA);
    const std::uint16_t prevB = ReadWordVar(kPrevB);
    const std::uint8_t prevShown = ReadByteVar(kPrevShown);
    const std::uint8_t prevWrite = ReadBitVar(kPrevWrite);
    const std::uint8_t prevStep = ReadByteVar(kPrevStep);
    std::uint8_t prevFollow = ReadBitVar(kPrevFollow);
    std::uint8_t anticipationKept = ReadByteVar(kPrevAnticipation);
    // Brings an operand such as 65535 down to 41, so that the shown step and its successor index
    // words 41 and 42 at most.
    if (shown > kLastStep)
        shown = kLastStep;
    const bool anticipationTooLong = anticipationInput > 255;
    const int anticipation = anticipationTooLong ? 255 : anticipationInput;
    bool anticipationFault = anticipationTooLong;

    const Clock clock = ReadClock();
    // A skipped cycle still stores A, B and the shown number as the previous ones, so edits made
    // meanwhile are absorbed. The remembered step number and follow bit stay as they were, so
    // changes to those inputs take effect once enabled.
    if (enable != 0 && clock.IsSet()) {
        // Computed before the table is edited: a step written in this cycle acts on the cam from
        // the next one.
        cam = CamState(clock, anticipation);
        enum class Next { Anticipate, Follow } next = Next::Follow;
        const auto showStep = [&](int n) {
            a = FromStep(Unpack(Word(n)));
            // Step 41 has no successor, so B shows 00:00 OFF.
            b = n == kLastStep ? Shown{0, 0, 0} : FromStep(Unpack(Word(n + 1)));
            shownMask = DayMask(n / kStepsPerDay);
            orderFault = OrderCheck();
            shown = static_cast<std::uint16_t>(n);
        };
        // Acts on the rising edge only. The remembered step number is not updated here, so a
        // number that changed along with the write is loaded by the next branch one cycle later.
        if (prevWrite == 0 && write == 1 && stepNumber <= kLastStep) {
            const int n = stepNumber;
            shown = static_cast<std::uint16_t>(n);
            shownMask = DayMask(n / kStepsPerDay);
            const std::uint16_t hour = ReadNumber(kNewHour) & 0xFF, minute = ReadNumber(kNewMinute) & 0xFF,
                                state = ReadNumber(kNewState) & 0xFF;
            // A fault on another day locks the table: with fault 4 (day 2), step 7 of day 1 has
            // mask 2 and is displayed without being stored. Step 13 of day 2 can still be
            // rewritten, which lets the order be repaired.
            if (orderFault != 0 && orderFault != shownMask)
                a = {hour, minute, state};
            else if (Rewrite(n, hour, minute, state))
                a = {hour, minute, state};
            else
                a = FromStep(Unpack(Word(n)));
            next = Next::Anticipate;
        } else if (stepNumber != prevStep || (prevFollow == 1 && follow == 0)) {
            // Also reached when follow is switched off, to bring the display back to the step
            // number input.
            const int n = stepNumber > kLastStep ? kLastStep : stepNumber;
            showStep(n);
            WriteByteVar(kPrevStep, static_cast<std::uint32_t>(n));
            next = Next::Anticipate;
        } else if (shown != prevShown && shown < kSteps) {
            showStep(shown);
            next = Next::Anticipate;
        } else if (Differs(a, prevA) || Differs(b, prevB)) {
            // A or B no longer holds what the last cycle wrote, so both are offered to their words
            // as they stand, and one that changes nothing is reloaded from the table.
            const int n = shown;
            shownMask = DayMask(n / kStepsPerDay);
            if (orderFault != 0 && orderFault != shownMask) {
                a = FromStep(Unpack(Word(n)));
                b = FromStep(Unpack(Word(n + 1)));
            } else {
                if (!Rewrite(n, a.hour, a.minute, a.state))
                    a = FromStep(Unpack(Word(n)));
                if (!Rewrite(n + 1, b.hour, b.minute, b.state))
                    b = FromStep(Unpack(Word(n + 1)));
            }
        }
        // Shifts the displayed times only; the table words are not touched.
        if (next == Next::Anticipate) {
            const auto anticipate = [&](Shown& s) {
                const Step at = AnticipatedForShow(Step{static_cast<std::uint8_t>(s.hour),
                                                        static_cast<std::uint8_t>(s.minute),
                                                        static_cast<std::uint8_t>(s.state)},
                                                   anticipation);
                s.hour = at.hour;
                s.minute = at.minute;
            };
            anticipate(a);
            anticipate(b);
        }
        if (follow == 1) {
            if (prevFollow != 1)
                orderFault = OrderCheck();
            const int today = clock.weekday;
            int k = today * kStepsPerDay;
            // The first step of today stands until a used one is reached. A keeps the marker
            // minute 100 here, where B shows 0.
            a = FromStep(Anticipated(Unpack(Word(k)), anticipation));
            for (int step = 0; step < kStepsPerDay; ++step) {
                const int e = today * kStepsPerDay + step;
                const Step s = Unpack(Word(e));
                const Step at = Anticipated(s, anticipation);
                if (s.state != kNotUsed && NotAfter(at, clock)) {
                    a = FromStep(at);
                    k = e;
                    shownMask = DayMask(today);
                }
            }
            shown = static_cast<std::uint16_t>(k);
            // The successor may belong to the next day: after entry 5 comes entry 6, the first
            // step of day 1.
            b = FromStep(AnticipatedForShow(Unpack(Word(k + 1)), anticipation));
        }
        prevFollow = follow;
        // Looks at NA steps too, and stops at the first time before midnight.
        for (int e = 0; e < kSteps && !anticipationFault; ++e)
            anticipationFault = Anticipated(Unpack(Word(e)), anticipation).minute == kBeforeMidnight;
        anticipationKept = static_cast<std::uint8_t>(anticipation);
    }

    WriteBit(kCam, cam);
    WriteNumber(kAHour, a.hour);
    WriteNumber(kAMinute, a.minute);
    WriteNumber(kAState, a.state);
    WriteBit(kAnticipationFault, anticipationFault ? 1 : 0);
    WriteNumber(kBHour, b.hour);
    WriteNumber(kBMinute, b.minute);
    WriteNumber(kBState, b.state);
    WriteByteVar(kPrevShown, shown);
    // Packed after anticipation, exactly as displayed, so that the next cycle sees a difference
    // only if the operands were changed in between.
    WriteWordVar(kPrevA, PackShown(a));
    WriteWordVar(kPrevB, PackShown(b));
    WriteByteVar(kPrevAnticipation, anticipationKept);
    WriteNumber(kShownMask, shownMask);
    WriteNumber(kShown, shown);
    WriteNumber(kOrderFault, orderFault);
    // Stored even when disabled: a write raised then and held gives no edge on enabling.
    WriteBitVar(kPrevWrite, write);
    WriteBitVar(kPrevFollow, prevFollow);
    // Disabled cycles get here too; an early return added above would have to skip the operands
    // itself.
    SkipOperands(kOperandBytes);
}

}  // namespace cam

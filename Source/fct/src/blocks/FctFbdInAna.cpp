// The analogue inputs: acquisition types, cut-off frequencies, summary,
// registration in the program table and adaptation to a controller.
#include "fct/blocks/FctFbdInAna.h"

#include "AnalogInputScaling.h"
#include "base/BaseBuffer.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevVexa.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace {

// Parameter pages.
constexpr std::string_view kPageInAnaF = "CIhmParamFbdInAnaF";

constexpr std::uint32_t kTextCutOff = 34158;         // "Fréquence de coupure"
constexpr std::uint32_t kTextHz = 34159;             // "Hz"
constexpr std::uint32_t kTextNo = 38049;             // "Non"
constexpr std::uint32_t kTextYes = 38061;            // "Oui"
constexpr std::uint32_t kTextCurrent = 41451;        // "Courant"
constexpr std::uint32_t kTextScaling = 41911;        // "Mise à l'échelle"
constexpr std::uint32_t kTextMinimum = 41912;        // "Valeur MIN"
constexpr std::uint32_t kTextMaximum = 41913;        // "Valeur MAX"
constexpr std::uint32_t kTextAcquisition = 41914;    // "Type d'acquisition"
constexpr std::uint32_t kTextVoltage = 41928;        // "Tension"

// These indexes serve both the parameter calls and the entries of a ParamBlock, so they must
// follow the order in which the block stores its parameters.
constexpr int kParamInput = 0;
constexpr int kParamFilter = 1;
constexpr int kParamType = 2;
constexpr int kParamScaling = 3;
constexpr int kParamMinimum = 4;
constexpr int kParamMaximum = 5;

constexpr int kFilterSteps = 255;
constexpr int kLastFilterIndex = 254;
// One step is 1/256, and the ratio below is 256/255, the value reached at the last step.
constexpr double kFilterStep = 0.00390625;
constexpr double kLowestRatio = 1.003921568627451;

constexpr std::uint8_t kFamilyK5 = 3;

const QString kSeparator = QStringLiteral(" : ");

QString Text(std::uint32_t number)
{
    return LoadResString(number);
}

// Zero means that no document is open, and CutOffFrequencies answers it with an empty list.
std::uint32_t ProgramCycleMs()
{
    const IFctDocument* document = GetActiveProjetDoc();
    return document ? document->GetProgramCycleMs() : 0;
}

// The table entry of an acquisition code; the first one when none matches.
const FctAcquisitionType& TypeOfCode(const FctAcquisitionTypes& types, int code)
{
    return code == types[1].code ? types[1] : types[0];
}

}  // namespace

// Both tables use the codes 1230 and 1231, so a code alone does not tell current from voltage. The
// order of the rows matters too: the first is the fallback for an unknown code and the first one
// tried on a new controller.
const FctAcquisitionTypes kFctCurrentAcquisitionTypes = {{
    {1230, 34153, 2, 552, "4_20MA", 1, 4},
    {1231, 34157, 3, 553, "4_20MA", 3, 8},
}};
const FctAcquisitionTypes kFctVoltageAcquisitionTypes = {{
    {1230, 34155, 0, 554, "0_10V", 0, 1},
    {1231, 34156, 1, 555, "0_30V", 2, 2},
}};

// The list runs from the highest frequency to the lowest, and a stored filter value is an index
// into it. With a 10 ms cycle the limits are about 88.25 and 0.06 Hz.
std::vector<QString> CutOffFrequencies(std::uint32_t cycleMs, double& minimum, double& maximum)
{
    minimum = 0;
    maximum = 0;
    std::vector<QString> list;
    // A zero cycle would divide by zero, so the limits stay 0 and the list empty.
    if (cycleMs == 0)
        return list;
    // The cycle is in milliseconds, which is why the formulas below multiply by 1000 to obtain
    // hertz.
    const double w = 2 * std::numbers::pi * cycleMs;
    maximum = std::log(256.0) * 1000 / w;
    minimum = std::log(kLowestRatio) * 1000 / w;
    list.reserve(kFilterSteps);
    // Step 128 gives a ratio of 2, hence ln 2 * 1000 / w, or 11.03 Hz with a 10 ms cycle.
    for (int i = 1; i <= kFilterSteps; ++i)
        list.push_back(QString::number(std::log(1 / (i * kFilterStep)) * 1000 / w, 'f', 2));
    return list;
}

bool PhysicalInputPlace(int number, int& bank, int& index)
{
    if (number <= 0)
        return false;
    // Bank 1 is never returned, and the index does not restart within a bank: input 70 is bank 2,
    // index 69.
    bank = number <= 64 ? 0 : number <= 96 ? 2 : 3;
    index = number - 1;
    return true;
}

namespace fct_ana {

void ShowParamDialog(CFctBase& block, const FctAcquisitionTypes* types, const QString& title)
{
    FctPageSettings settings;
    settings.acquisitionTypes = types ? types->data() : nullptr;
    // The page asks the block's graphic which ranges its terminal offers.
    settings.block = &block;
    RunBlockParamDialog(block, {{kPageInAnaF, settings}}, title);
}

// The range is 0 to rawMax unless scaling is switched on, in which case the block's own bounds
// replace it.
void GetOutputRange(const CFctBase& block, bool voltage, std::int32_t rawMax, std::int32_t& min, std::int32_t& max)
{
    min = 0;
    max = rawMax;
    if (voltage) {
        // A voltage input keeps the raw range when no document or block list is available, even
        // with scaling on. A current input has no such condition.
        IFctDocument* document = GetActiveProjetDoc();
        if (!document || !document->GetBlockList())
            return;
    }
    if (block.GetParamValue(kParamScaling) == 1) {
        min = block.GetParamValue(kParamMinimum);
        max = block.GetParamValue(kParamMaximum);
    }
}

QString GetSummary(const CFctBase& block, const FctAcquisitionTypes* types)
{
    QString text = Text(kTextAcquisition) + kSeparator;
    if (types)
        text += Text(TypeOfCode(*types, block.GetEffectiveParamValue(kParamType)).label);
    double minimum = 0;
    double maximum = 0;
    const std::vector<QString> frequencies = CutOffFrequencies(ProgramCycleMs(), minimum, maximum);
    // Only the low byte counts, and 255 is brought down to 254 because the list ends there.
    const int filter = std::min(block.GetEffectiveParamValue(kParamFilter) & 0xFF, kLastFilterIndex);
    // The cut-off line is left out when the list is empty, that is, when the program cycle is
    // unknown.
    if (filter < static_cast<int>(frequencies.size()))
        text += u'\n' + Text(kTextCutOff) + kSeparator + frequencies[static_cast<std::size_t>(filter)] + u' ' +
                Text(kTextHz);
    text += u'\n' + Text(kTextScaling) + kSeparator;
    if (block.GetEffectiveParamValue(kParamScaling) == 1)
        return text + Text(kTextYes) + u'\n' + Text(kTextMinimum) + kSeparator +
               QString::number(block.GetEffectiveParamValue(kParamMinimum)) + QStringLiteral(" ; ") +
               Text(kTextMaximum) + kSeparator + QString::number(block.GetEffectiveParamValue(kParamMaximum));
    return text + Text(kTextNo);
}

// The result is 1 when the block ends up with a type the controller supports, whether kept or
// changed. It is 0 when there is no table or no supported type, and the block is then left as it
// was.
int AdaptToTarget(CFctBase& block, const FctAcquisitionTypes* types, const CDevVexa& target)
{
    if (!types)
        return 0;
    const FctAcquisitionType* first = nullptr;
    const int code = block.GetParamValue(kParamType);
    for (const FctAcquisitionType& type : *types) {
        if (!target.HasInputTypeWord(type.capability))
            continue;
        // The search goes on after the first supported type because a later one may be the block's
        // own, which takes priority.
        if (type.code == code)
            return 1;
        if (!first)
            first = &type;
    }
    if (!first)
        return 0;
    auto values = std::make_unique<ParamBlock>();
    // The full set of values is updated when it can be read; otherwise the type alone is written.
    if (block.GetCurrentParamValues(values.get())) {
        values->Entries[kParamType].Val = first->code;
        block.UpdateParamValues(values.get());
    } else {
        block.SetParamValue(kParamType, first->code);
    }
    return 1;
}

void RegisterPhysicalIo(const CFctBase& block, const FctAcquisitionTypes* types)
{
    IFctDocument* document = GetActiveProjetDoc();
    IFctBlockList* blocks = document ? document->GetBlockList() : nullptr;
    if (!blocks || !types)
        return;
    int bank = 0;
    int index = 0;
    // An input number of 0 has no physical place, so nothing is registered for it.
    if (!PhysicalInputPlace(block.GetEffectiveParamValue(kParamInput) & 0xFF, bank, index))
        return;
    const FctAcquisitionType& type = TypeOfCode(*types, block.GetEffectiveParamValue(kParamType));
    blocks->SetInputMode(bank, index, type.inputMode);
    blocks->SetIoKind(bank, index, type.ioKind);
}

// An empty label tells the caller there is no scale; the numbers are then left untouched.
void GetPhysicalScale(const CFctBase& block, bool voltage, int& scaleMin, int& scaleMax, int& liveZero,
                      QString& label)
{
    label.clear();
    const int param = block.FindParam("P3");
    if (param < 0)
        return;
    const int code = block.GetParamValue(param);
    scaleMin = 0;
    liveZero = 0;
    if (!voltage) {
        label = Text(kTextCurrent) + QStringLiteral(" (mA)");
        scaleMax = 20;
        // Any code but the first has its live zero at 4 mA, while the scale itself still runs from
        // 0 to 20.
        liveZero = code == kFctCurrentAcquisitionTypes[0].code ? 0 : 4;
    } else if (code == kFctVoltageAcquisitionTypes[0].code) {
        label = Text(kTextVoltage) + QStringLiteral(" (V)");
        scaleMax = 10;
    } else {
        label = Text(kTextVoltage) + QStringLiteral(" (% Vcc)");
        scaleMax = 100;
    }
}

std::int64_t ProgramValue(const CFctBase& block, bool voltage, std::int32_t raw)
{
    // As the compiled block holds them: a flag byte, a type byte and
    // 16-bit bounds.
    const bool scaled = static_cast<std::uint8_t>(block.GetParamValue(kParamScaling)) == 1;
    // The cast keeps 16 bits, so a bound of 40000 is used as -25536.
    const auto minimum = static_cast<std::int16_t>(block.GetParamValue(kParamMinimum));
    const auto maximum = static_cast<std::int16_t>(block.GetParamValue(kParamMaximum));
    if (voltage)
        return VoltageInputValue(raw, scaled, minimum, maximum);
    // The call needs somewhere to report a fault, but the result is not used here. The type byte
    // still separates the two codes: 1230 becomes 206 and 1231 becomes 207.
    bool fault = false;
    return CurrentInputValue(raw, static_cast<std::uint8_t>(block.GetParamValue(kParamType)), scaled, minimum,
                             maximum, fault);
}

}  // namespace fct_ana

AnalogScale CFctBaseInAna::Scale()
{
    AnalogScale scale;
    GetPhysicalScale(scale.physicalMin, scale.physicalMax, scale.trigger, scale.numericMin, scale.numericMax,
                     scale.unit);
    return scale;
}

// The slider position is first converted in proportion, then the raw value is raised until the
// program's result reaches the value expected at that position.
std::int32_t CFctBaseInAna::RawAtPosition(int position)
{
    if (m_positionMax == m_positionMin)
        return m_rawMin;
    const double positions = m_positionMax - m_positionMin;
    // The product is formed in double and then truncated: halfway through 0 to 1023 gives 511, not
    // 511.5.
    const auto share =
        static_cast<std::int32_t>(m_rawMin + static_cast<double>(m_rawMax - m_rawMin) * position / positions);
    const AnalogScale scale = Scale();
    bool below = false;
    const std::int64_t wanted = NumericValueAt(scale, PhysicalValueAt(scale, position, positions), below);
    // Under the live zero the line gives no value to reach.
    if (below)
        return share;
    // Truncation may leave the raw value slightly short, so the search only goes upwards. If no
    // value up to the maximum reaches the target, the proportional one is kept.
    for (std::int32_t raw = share; raw <= m_rawMax; ++raw)
        if (ProgramValue(raw) >= wanted)
            return raw;
    return share;
}

AnalogSliderReading CFctBaseInAna::ReadingAt(int position)
{
    const std::int32_t raw = RawAtPosition(position);
    const AnalogScale scale = Scale();
    AnalogSliderReading reading;
    // The physical value comes from the raw value actually chosen, not from the position, so it
    // agrees with the program value beside it. Equal raw limits would divide by zero, hence the
    // separate case.
    reading.physical =
        m_rawMax == m_rawMin ? scale.physicalMin : PhysicalValueAt(scale, raw - m_rawMin, m_rawMax - m_rawMin);
    // This call is made for its belowTrigger output; the returned number is ignored.
    NumericValueAt(scale, reading.physical, reading.belowTrigger);
    reading.value = ProgramValue(raw);
    return reading;
}

int CFctBaseInAna::PositionOfOutput(std::int32_t value)
{
    // The output is a word: its value is compared as the program holds it.
    const auto output = static_cast<std::int16_t>(value);
    const auto gap = [&](int position) {
        // Both sides are 16-bit but subtracted as int, so even -32768 against 32767 gives a
        // correct gap of 65535.
        return std::abs(static_cast<std::int16_t>(ReadingAt(position).value) - output);
    };
    // Several positions can give the same output, and the held one is preferred so that the slider
    // does not jump.
    if (m_heldPosition >= m_positionMin && m_heldPosition <= m_positionMax && gap(m_heldPosition) == 0)
        return m_heldPosition;
    int nearest = m_positionMin;
    int nearestGap = gap(nearest);
    // The scan stops at an exact match, and the strict comparison keeps the lowest of equally near
    // positions. Every step computes a full reading, which can itself search through raw values.
    for (int position = m_positionMin + 1; position <= m_positionMax && nearestGap != 0; ++position)
        if (const int g = gap(position); g < nearestGap) {
            nearest = position;
            nearestGap = g;
        }
    return nearest;
}

CFctFbdInAnaU::CFctFbdInAnaU() : CFctFbdInAna<33>(&kFctVoltageAcquisitionTypes, kVoltageInputRawMax) {}

int CFctFbdInAnaU::FindLoadedParam(const CBaseBuffer& stream, int position, const char* name) const
{
    // In a stream of this family the parameter at position 1 is the acquisition type, so it goes
    // to index 2 whatever its name.
    if (stream.GetFamily() == kFamilyK5 && position == 1)
        return kParamType;
    return CFctFbdInAna<33>::FindLoadedParam(stream, position, name);
}

CFctFbdInAnaI::CFctFbdInAnaI() : CFctFbdInAna<106>(&kFctCurrentAcquisitionTypes, kCurrentInputRawMax) {}

void CFctFbdInAna10Bit::GetOutputRange(int i, std::int32_t& min, std::int32_t& max) const
{
    // Only output 0 has this range; for any other the caller's values stay unchanged.
    if (i != 0)
        return;
    min = 0;
    max = 1023;
}

void CFctFbdInAna12Bit::GetOutputRange(int i, std::int32_t& min, std::int32_t& max) const
{
    if (i != 0)
        return;
    min = 0;
    // The highest 12-bit value is 2^12 - 1 = 4095, as 1023 is for 10 bits.
    max = 4095;
}

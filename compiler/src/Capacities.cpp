/*
 * Compares what a compiled program needs with what the controller offers: parameters, bits, bytes,
 * code, plug-in slots and cycle time. MeasureCapacities clears the result record, then fills each
 * group with the need, the capacity and a class from CapacityClass, where 1 and 2 mean that it
 * fits. Pairs of areas share one class through PairClass, while slots and cycle time rest on the
 * model library's entry for each block type, asked through the context's perf function. The code
 * sizes reach the table and image headers only once every group but the cycle fits; the cycle
 * still decides the final answer.
 */
#include "Capacities.h"

#include <algorithm>
#include <cstring>

namespace compiler {
namespace {

constexpr std::uint16_t kLastBuiltInType = 190;  // higher types are plug-in blocks
constexpr int kMaxPluginTypes = 99;
constexpr std::uint16_t kCapacityTypeTimeSwitch = 29;    // "TIME_SW"

// The distinct plug-in types of the table (a list of at most 99).
class PluginTypes {
public:
    // Appends to the list without clearing it, so it is meant to run once per object. Blocks of
    // the same type count once.
    int Collect(const ProgramIndex& index)
    {
        for (int b = 0; b < index.blockCount(); ++b) {
            const std::uint16_t type = index.block(b).NumGene;
            if (type <= kLastBuiltInType || std::find(types_, types_ + count_, type) != types_ + count_)
                continue;
            // Tested after the search for duplicates: with 99 types held, more blocks of those
            // types still pass and only a 100th distinct type fails.
            if (count_ == kMaxPluginTypes)
                return kDc42ImageOverflow;
            types_[count_++] = type;
        }
        return kDc42Ok;
    }
    const std::uint16_t* begin() const { return types_; }
    const std::uint16_t* end() const { return types_ + count_; }

private:
    std::uint16_t types_[kMaxPluginTypes];
    int count_ = 0;
};

// False when the model library has no answer for this type and key; the entry is then not to be
// used.
bool ExecutionTime(const CapacityContext& context, std::uint16_t type, ExecutionTimeEntry& entry)
{
    const std::uint8_t key = context.controller.Temps.CategPerfK7;
    return context.perf(kDc41GetPerfEntry, nullptr, &type, &key, nullptr, nullptr, &entry) == kDc41Ok;
}

// Sums are kept in signed 64 bits, so a negative one becomes 0 here instead of wrapping to a huge
// figure.
std::uint32_t Saturate(std::int64_t value)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, UINT32_MAX));
}

// The value of a parameter of an instance, 0 without it.
std::int64_t ParameterValue(const BlockInstance& block, std::int64_t parameter)
{
    // Nb_p is capped by the size of the instance's array, so a larger count cannot lead the read
    // past its end.
    if (parameter < 0 || parameter >= std::min<int>(block.Nb_p, kInstanceMaxParameters))
        return 0;
    const P_CNX* cell = block.P_FCT[parameter].Cnx;
    return cell ? cell->ValInit : 0;
}

// A "TIME_SW" block runs once per range: n (its second parameter) plus m,
// its parameter 2 + 6n.
std::int64_t TimeSwitchRuns(const BlockInstance& block)
{
    // With n = 3 the second figure is parameter 20; if that holds 2, the block counts as 5 runs.
    // An n that points outside the parameters adds 0.
    const std::int64_t n = ParameterValue(block, 1);
    return n + ParameterValue(block, 2 + 6 * n);
}

// Class of a pair group: the data pair when the data area overflows or the
// internal area fits, else the internal pair; 0 unless both capacities are known.
std::uint32_t PairClass(std::uint32_t dataCapacity, std::uint32_t dataUsed, std::uint32_t internalCapacity,
                        std::uint32_t internalUsed)
{
    if (dataCapacity == 0 || internalCapacity == 0)
        return 0;
    // A class of 1 or 2 therefore means that both areas fit: when only the internal one overflows,
    // its own class of 3 or 4 is returned.
    if (dataUsed > dataCapacity || internalUsed <= internalCapacity)
        return CapacityClass(dataCapacity, dataUsed);
    return CapacityClass(internalCapacity, internalUsed);
}

// Slots are summed per distinct type, not per block. Unlike the other groups, a capacity of 0 is
// taken as real: 0 needed of 0 gives class 2, any need gives 4.
int MeasureSlots(const CapacityContext& context, const PluginTypes& plugins)
{
    PerfSingle& slots = context.result.PERF_SLOTS;
    std::uint32_t used = 0;
    for (std::uint16_t type : plugins) {
        ExecutionTimeEntry entry{};
        if (!ExecutionTime(context, type, entry))
            return kDc42NoModelEntry;
        used += entry.pluginSlots;
    }
    slots.PerfAppli = used;
    slots.PerfK5 = context.controller.Memoire.NbSlots;
    slots.IndPerf = CapacityClass(slots.PerfK5, used);
    return kDc42Ok;
}

// Sums the execution times of all blocks and sets them against the part of the cycle left to the
// program, in microseconds.
void MeasureCycle(const CapacityContext& context)
{
    const DES_TEMPS_K7& times = context.controller.Temps;
    PerfSingle& cycle = context.result.PERF_TPS;
    std::int64_t total = 0;
    bool allKnown = true;
    for (int b = 0; b < context.index.blockCount() && allKnown; ++b) {
        const BlockInstance& block = context.index.block(b);
        ExecutionTimeEntry entry{};
        // One block without a known time makes the whole sum meaningless: the need is shown as 0
        // and the class stays 0, which does not count as fitting.
        if (!ExecutionTime(context, block.NumGene, entry) || entry.executionTime == 0) {
            allKnown = false;
            total = 0;
            break;
        }
        const std::int64_t runs = block.NumGene == kCapacityTypeTimeSwitch ? TimeSwitchRuns(block) : 1;
        total += std::int64_t{entry.executionTime} * runs;
    }
    cycle.PerfAppli = Saturate(total);

    if (times.TpsNonDispoApp != 0) {
        const std::uint64_t cycleMs = std::uint64_t{context.table.Header.Cycle} * times.IncrementCycleBaseK7;
        // For a 10 ms cycle: 10000 less the overhead of 1860 leaves 8140, from which the
        // controller's and the extensions' unavailable times are taken.
        std::int64_t available = static_cast<std::int64_t>(cycleMs * 1000) - times.TpsNonDispoApp -
                                 CycleOverhead(cycleMs);
        for (const DES_X_K5* extension : context.extensions) {
            if (extension)
                available -= static_cast<std::int32_t>(extension->TpsNonDispoApp);
        }
        // Unavailable times longer than the cycle leave 0, not a negative capacity.
        cycle.PerfK5 = Saturate(available);
        if (allKnown)
            cycle.IndPerf = CapacityClass(cycle.PerfK5, cycle.PerfAppli);
    }
    if (times.IncrementCycleBaseK7 != 0)
        context.result.IncrementCycleBaseK7 = times.IncrementCycleBaseK7;
}

// Class 0, a group that was not or could not be measured, is refused like the overflow classes 3
// and 4.
bool Fits(std::uint32_t capacityClass)
{
    return capacityClass == 1 || capacityClass == 2;
}

// Puts the same block of sizes at the same offset in both headers, so that table and image agree.
void WriteSizes(const CapacityContext& context, const ProgramFigures& figures)
{
    const StorageCounters& counters = figures.counters;
    const CodeSizes sizes{
        static_cast<std::uint16_t>(figures.encodedCyclic), static_cast<std::uint16_t>(figures.encodedInitialisation),
        static_cast<std::uint16_t>(counters.parameters),   static_cast<std::uint16_t>(counters.dataBits),
        static_cast<std::uint16_t>(counters.dataBytes),    static_cast<std::uint16_t>(counters.internalBits),
        static_cast<std::uint16_t>(counters.internalBytes),
    };
    std::memcpy(reinterpret_cast<std::uint8_t*>(&context.table.Header) + kCodeSizesOffset, &sizes, sizeof sizes);
    std::memcpy(context.image.header + kCodeSizesOffset, &sizes, sizeof sizes);
}

} // namespace

// Stops the build if the header's layout moves the field where the sizes start; the order of the
// fields after it is not checked.
static_assert(offsetof(ProgramTableHeader, TailleProg) == kCodeSizesOffset);

// 1 fits with at least a tenth free, 2 fits more tightly or exactly, 3 overflows by up to about a
// ninth, 4 by more. Of 1000, 900 used gives 1, 901 gives 2, 1111 gives 3 and 1112 gives 4.
std::uint32_t CapacityClass(std::uint32_t available, std::uint32_t used)
{
    if (used == available)
        return 2;
    const std::uint64_t difference = used > available ? used - available : available - used;
    // Rounded up, in 64 bits so that the sum cannot wrap. The equal case has returned already, so
    // the divisor is never 0.
    const std::uint64_t quotient = (available + difference - 1) / difference;
    if (used < available)
        return quotient > 10 ? 2 : 1;
    return quotient < 10 ? 4 : 3;
}

// Microseconds taken from each cycle, growing in steps with its length; each bound belongs to the
// next step, so 8 ms already costs 1860.
std::uint32_t CycleOverhead(std::uint64_t cycleMs)
{
    if (cycleMs < 4)
        return 0;
    if (cycleMs < 6)
        return 358;
    if (cycleMs < 8)
        return 760;
    if (cycleMs < 40)
        return 1860;
    return 4210;
}

int MeasureCapacities(const CapacityContext& context, const ProgramFigures& figures)
{
    CompileResultRecord& result = context.result;
    // Classes not set below must read as 0, and an early return must leave no figures of an
    // earlier compilation.
    std::memset(&result, 0, sizeof result);
    const DES_MEM_K7& memory = context.controller.Memoire;
    const StorageCounters& counters = figures.counters;

    PluginTypes plugins;
    if (const int tooMany = plugins.Collect(context.index))
        return tooMany;

    result.PERF_PARAM.PerfAppli = counters.parameters;
    result.PERF_PARAM.PerfK5 = memory.TailleZoneParam;
    if (memory.TailleZoneParam != 0)
        result.PERF_PARAM.IndPerf = CapacityClass(memory.TailleZoneParam, counters.parameters);

    PerfDouble& bits = result.PERF_DATA_BIT;
    bits.PerfESAppli = counters.dataBits;
    bits.PerfESK5 = memory.TailleZoneVarProgBit;
    bits.PerfVIAppli = counters.internalBits;
    bits.PerfVIK5 = memory.TailleZoneVarIntBit;
    bits.IndPerf = PairClass(bits.PerfESK5, bits.PerfESAppli, bits.PerfVIK5, bits.PerfVIAppli);

    PerfDouble& bytes = result.PERF_DATA_BYTE;
    bytes.PerfESAppli = counters.dataBytes;
    bytes.PerfESK5 = memory.TailleZoneVarProgMot;
    bytes.PerfVIAppli = counters.internalBytes;
    bytes.PerfVIK5 = memory.TailleZoneVarIntMot;
    bytes.IndPerf = PairClass(bytes.PerfESK5, bytes.PerfESAppli, bytes.PerfVIK5, bytes.PerfVIAppli);

    PerfProg& code = result.PERF_PROG;
    code.PerfProgAppli = figures.encodedCyclic;
    code.PerfProgK5 = memory.TailleZoneProg;
    code.PerfInitAppli = figures.encodedInitialisation;
    code.PerfInitK5 = memory.TailleZoneInit;
    code.IndPerf = PairClass(code.PerfProgK5, code.PerfProgAppli, code.PerfInitK5, code.PerfInitAppli);

    if (const int unknown = MeasureSlots(context, plugins))
        return unknown;
    if (context.controller.Temps.CategPerfK7 != 0)
        MeasureCycle(context);

    const bool fits = Fits(result.PERF_PARAM.IndPerf) && Fits(bits.IndPerf) && Fits(bytes.IndPerf) &&
                      Fits(code.IndPerf) && Fits(result.PERF_SLOTS.IndPerf);
    // The cycle is left out on purpose of this test: a program that is only too slow, or whose
    // time is unknown, still gets its sizes written.
    if (fits)
        WriteSizes(context, figures);
    return fits && Fits(result.PERF_TPS.IndPerf) ? kDc42Ok : kDc42Capacity;
}

} // namespace compiler

// The largest program the biggest controller holds, as the simulator bench
// and the recorded-run test load it: 1008 logic blocks in groups of eight
// (AND4, OR4, NAND4, NOR4, XOR, NOT, on-delay, counter), each input fed by the
// 8 inputs or an earlier block of its group, 30 ms cycle.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Memory.h"
#include "SimuEntries.h"

namespace simu::largest {

inline constexpr std::uint16_t kCycleMs = 30;
inline constexpr int kGroups = 126;
inline constexpr int kBlocks = 8 * kGroups;
inline constexpr std::uint16_t kInputs = 0, kFirstOutput = 8, kNeverSet = 1023;
inline constexpr std::uint16_t kFirstEdge = 0;  // edge bits: 3 per group
// Parameter records shared by every delay and every counter, and the preset.
inline constexpr std::uint16_t kDelayRecord = 0x0100, kCounterRecord = 0x0120, kPreset = 0x0140;
enum Opcode : std::uint16_t { kAnd4 = 2, kOr4 = 25, kNand4 = 21, kNor4 = 22, kXor = 31, kNot = 23, kDelay = 6, kCounter = 5 };
inline constexpr Opcode kGroupOrder[8] = {kAnd4, kOr4, kNand4, kNor4, kXor, kNot, kDelay, kCounter};

class Code {
public:
    void Add(std::uint16_t opcode, std::initializer_list<std::uint16_t> operands)
    {
        Word(opcode);
        Word(std::uint16_t(++block_));
        for (std::uint16_t w : operands)
            Word(w);
    }
    void Write(std::uint32_t at)
    {
        Word(0);
        std::copy(bytes_.begin(), bytes_.end(), Flash() + at);
    }

private:
    void Word(std::uint16_t w)
    {
        bytes_.push_back(std::uint8_t(w));
        bytes_.push_back(std::uint8_t(w >> 8));
    }
    std::vector<std::uint8_t> bytes_;
    unsigned block_ = 0;
};

inline std::uint16_t Output(int group, int j) { return std::uint16_t(kFirstOutput + 8 * group + j); }
// Input k of block j: the inputs for the first block, else earlier blocks.
inline std::uint16_t InputOf(int group, int j, int k)
{
    return j == 0 ? std::uint16_t(kInputs + (group + k) % 8) : Output(group, (j - 1 - k % j + j) % j);
}
// Twelve bytes of items per group, in the first data area then the second.
inline std::uint16_t Items(int group)
{
    return group < 85 ? std::uint16_t(0x6000 + 12 * group) : std::uint16_t(0xB000 + 12 * (group - 85));
}

// Writes both segments and the parameters into a fresh interface, then
// starts the program (command 1) with monitoring on.
inline void Load()
{
    K52dc37_Initialisation_Interface();
    Code code;
    for (int g = 0; g < kGroups; ++g) {
        const std::uint16_t items = Items(g), edge = std::uint16_t(kFirstEdge + 3 * g);
        for (int j = 0; j < 8; ++j) {
            const auto in = [&](int k) { return InputOf(g, j, k); };
            switch (kGroupOrder[j]) {
            case kNot: code.Add(kNot, {in(0), Output(g, j)}); break;
            case kXor: code.Add(kXor, {in(0), in(1), Output(g, j)}); break;
            case kDelay:
                code.Add(kDelay, {in(0), kNeverSet, Output(g, j), items, std::uint16_t(items + 2), kPreset, kPreset,
                                  edge, std::uint16_t(items + 4), std::uint16_t(items + 6), kDelayRecord});
                break;
            case kCounter:
                code.Add(kCounter, {in(0), kNeverSet, kNeverSet, Output(g, j), std::uint16_t(items + 8),
                                    std::uint16_t(items + 10), kPreset, std::uint16_t(edge + 1), std::uint16_t(edge + 2),
                                    std::uint16_t(items + 7), kCounterRecord});
                break;
            default: code.Add(kGroupOrder[j], {in(0), in(1), in(2), in(3), Output(g, j)}); break;
            }
        }
    }
    code.Write(kCyclicSegment);
    Code().Write(kInitSegment);
    W16(kParameterZone + kPreset, 5);
    W8(kParameterZone + kDelayRecord + 1, 2);  // time base 100 ms
    W16(kParameterZone + kCounterRecord, 3);   // pulse length
    W8(kProgramLoaded, kProgramLoadedMark);
    W16(kCycleTime, kCycleMs);
    DC44_SIMUFBD(1, nullptr);
    SetStatusBits(kMonitor);
}

inline bool Running()
{
    return ErrorCode() == 0 && StatusHas(kRun);
}

// `count` word forcings of the first data area (the groups' items).
inline void SetForcingEntries(int count)
{
    std::fill(std::begin(IS164_ForcageVerrou), std::end(IS164_ForcageVerrou), 0);
    for (int i = 0; i < count; ++i) {
        const std::uint16_t entry[4] = {0x40, std::uint16_t(0x10 + 2 * i), 0x12, 0x34};
        std::copy(entry, entry + 4, IS164_ForcageVerrou + 4 * i);
    }
}

inline void SetInputs(std::uint8_t inputs)
{
    Rec()[kBitArea + kInputs / 8] = inputs;
}

}  // namespace simu::largest

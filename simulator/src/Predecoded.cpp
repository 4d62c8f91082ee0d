#include "Predecoded.h"

#include <algorithm>
#include <cstring>

namespace simu {
namespace {

constexpr std::uint32_t kNoPluginBelow = 0x8000;

DecodedOperand DecodeOperand(std::uint16_t word, bool& inside)
{
    const ItemPlace place = Item_Place(word);
    inside = place.inside;
    return {Rec() + place.offset, BitByte(kBitArea, word), std::uint8_t(1u << (word % 8))};
}

struct Program {
    DecodedSegment segments[2];  // initialisation, cyclic
    bool runnable = false;
};
Program g_program;
bool g_enabled = true;
bool g_prepared = false;
PredecodeReport g_report;

bool ProgramUnchanged()
{
    return g_report.decodes != 0 && g_program.segments[0].Unchanged() && g_program.segments[1].Unchanged();
}

}  // namespace

bool DecodedSegment::Decode(std::uint32_t begin)
{
    *this = DecodedSegment{};
    begin_ = begin;
    const std::uint32_t end = begin + kSegmentSize;
    const std::uint8_t* flash = Flash();
    std::vector<std::uint32_t> firstOperand;  // index into operands_, per instruction
    std::uint32_t pos = begin, read = begin;
    bool walked = false;
    for (;;) {
        if (pos + 4 > end) {
            endsBadly_ = pos + 2 > end || Get16(flash + pos) != 0;
            read = std::min(pos + 2, end);
            setsPosition_ = walked;
            endPosition_ = pos;
            break;
        }
        const std::uint16_t opcode = Get16(flash + pos);
        read = pos + 2;
        if (opcode == 0) {
            setsPosition_ = walked;
            endPosition_ = pos;
            break;
        }
        pos += 4;
        read = pos;
        if (opcode >= kNoPluginBelow) {
            bytes_.assign(flash + begin, flash + read);
            return false;
        }
        if (opcode >= kOpcodeCount || pos + kOpcodeTable[opcode].length > end) {
            endsBadly_ = setsPosition_ = true;
            endPosition_ = pos;
            break;
        }
        const OpcodeEntry& entry = kOpcodeTable[opcode];
        walked = true;
        if (entry.function) {
            // Every operand word, including the last byte of an odd length
            // read as a word: the segment ends before the flash image does.
            const unsigned words = (entry.length + 1u) / 2u;
            bool refused = false;
            firstOperand.push_back(std::uint32_t(operands_.size()));
            for (unsigned i = 0; i < words; ++i) {
                bool inside = true;
                operands_.push_back(DecodeOperand(Get16(flash + pos + 2 * i), inside));
                refused |= !inside;
            }
            read = std::max(read, pos + 2 * words);
            refused_ += refused;
            instructions_.push_back({refused ? entry.function : entry.predecoded, pos, nullptr});
        }
        pos += entry.length;
        read = std::max(read, pos);
    }
    for (std::size_t i = 0; i < instructions_.size(); ++i)
        instructions_[i].operands = operands_.data() + firstOperand[i];
    bytes_.assign(flash + begin, flash + read);
    runnable_ = true;
    return true;
}

bool DecodedSegment::Unchanged() const
{
    return std::memcmp(Flash() + begin_, bytes_.data(), bytes_.size()) == 0;
}

void Set_Predecoding(bool on)
{
    g_enabled = on;
}

bool Predecoding()
{
    return g_enabled;
}

const PredecodeReport& Predecode_Report()
{
    return g_report;
}

PreparedProgram::PreparedProgram()
{
    if (!g_enabled)
        return;
    if (!ProgramUnchanged()) {
        const bool init = g_program.segments[0].Decode(kInitSegment);
        const bool cyclic = g_program.segments[1].Decode(kCyclicSegment);
        g_program.runnable = init && cyclic;
        ++g_report.decodes;
        g_report.refused = g_program.segments[0].Refused() + g_program.segments[1].Refused();
        g_report.runnable = g_program.runnable;
    }
    g_prepared = g_program.runnable;
}

PreparedProgram::~PreparedProgram()
{
    g_prepared = false;
}

const DecodedSegment* Prepared_Segment(std::uint32_t begin)
{
    if (!g_prepared)
        return nullptr;
    for (const DecodedSegment& segment : g_program.segments)
        if (segment.Begin() == begin)
            return &segment;
    return nullptr;
}

}  // namespace simu

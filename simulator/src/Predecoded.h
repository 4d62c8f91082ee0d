// The program decoded once: each segment's instructions in the order the
// interpreter walks them, with every operand word turned into its places in
// the record and checked against its area there, once. The cycle then runs
// block functions over ready addresses (PredecodedOperands.h) instead of
// reading and checking each operand at every access.
#pragma once

#include <cstdint>
#include <vector>

#include "OpcodeTable.h"
#include "PredecodedOperands.h"

namespace simu {

class DecodedSegment {
public:
    // Walks the segment at `begin` as Execute_Segment does. False when it
    // holds a plug-in instruction: a routine may move the position anywhere,
    // so such a segment keeps the checked walk.
    bool Decode(std::uint32_t begin);
    // Its bytes (as far as the walk read them) are still in the flash image.
    bool Unchanged() const;

    std::uint32_t Begin() const { return begin_; }
    bool Runnable() const { return runnable_; }
    // The instructions in walk order: from First() by Next() to End().
    const DecodedInstruction* First() const;
    const DecodedInstruction* End() const;
    // How the walk ends: an invalid instruction raises 0x400001FA; the
    // position last set, when the walk set one.
    bool EndsBadly() const { return endsBadly_; }
    bool SetsPosition() const { return setsPosition_; }
    std::uint32_t EndPosition() const { return endPosition_; }
    // Instructions with an operand outside its area as a data address: they
    // run the checked block function, which raises 0x400001F7 as it always did.
    unsigned Refused() const { return refused_; }

private:
    struct Found;
    void Lay_Out(std::vector<Found>& found, const std::vector<DecodedOperand>& operands);

    std::uint32_t begin_ = 0;
    bool runnable_ = false;
    bool endsBadly_ = false, setsPosition_ = false;
    std::uint32_t endPosition_ = 0;
    unsigned refused_ = 0;
    std::vector<std::uint64_t> stream_;  // the instructions and their operands
    std::vector<std::uint8_t> bytes_;  // the flash bytes the walk read
};

// On by default; tests and benches compare it with the checked walk.
void Set_Predecoding(bool on);
bool Predecoding();

// What the last preparation found.
struct PredecodeReport {
    unsigned decodes = 0;   // programs decoded since the library was loaded
    unsigned refused = 0;   // refused instructions of the current program
    bool runnable = false;  // both segments run pre-decoded
};
const PredecodeReport& Predecode_Report();

// Held by each entry call that runs cycles: decodes the program again when
// its bytes changed since the last call, and lends the decoded segments to
// Execute_Segment until it goes. Outside such a call Execute_Segment keeps
// the checked walk, whoever wrote the flash image.
class PreparedProgram {
public:
    PreparedProgram();
    ~PreparedProgram();
    PreparedProgram(const PreparedProgram&) = delete;
    PreparedProgram& operator=(const PreparedProgram&) = delete;
};

// The decoded segment starting at `begin`, while a program is prepared.
const DecodedSegment* Prepared_Segment(std::uint32_t begin);

}  // namespace simu

// The code generator: storage of every value in the five areas, the addresses
// written back into the instance records, and the code image.
//
// Its working state is static in the library and sized from the real limits:
// fixed operand arrays per block for inputs, outputs and internal variables,
// and one pool shared by the PS and parameters of all blocks (past 16384
// parameter bytes the program is refused anyway). Nothing is allocated while
// compiling, and each compilation clears only what the previous one used.
#pragma once

#include <array>
#include <cstdint>

#include "CodeImage.h"
#include "K52Entries.h"
#include "ProgramView.h"

namespace compiler {

// One value as the generator keeps it.
struct Operand {
    std::int32_t kind = 0;
    std::uint32_t value = 0;      // initial value, assembled from its bytes
    std::uint16_t address = 0;    // in its area; for an input, the word of the code (bit 15: a PS)
    std::uint16_t retention = 0;  // 1-based retention parameter, 0 none
    std::uint8_t source = 0;      // 1-based source input, 0 none
    bool hasValue = false;
    bool ownsConstant = false;    // input: the constant at `address` was made for it
    bool noInitialisation = false;
};

// What the generator keeps of one block, in generation order.
struct BlockGeneration {
    BlockInstance* block = nullptr;
    std::int16_t slot = -1;         // in the program table
    std::uint16_t typeCode = 0;     // from the model
    std::uint8_t inputs = 0;        // operand counts, from the model
    std::uint8_t outputs = 0;
    std::uint8_t ps = 0;
    std::uint8_t internals = 0;
    bool hasParameters = false;     // the model has parameters: the cyclic code names the first
    std::uint16_t parameters = 0;   // parameter operands
    std::uint32_t firstPs = 0;      // pool index of the PS, followed by the parameters
    std::uint32_t firstParameter() const { return firstPs + ps; }
};

// Next free address of each area (u16 in the controller: past 0xFFFF is an overflow).
struct StorageCounters {
    std::uint32_t dataBits = 0;
    std::uint32_t dataBytes = 0;
    std::uint32_t internalBits = 0;
    std::uint32_t internalBytes = 0;
    std::uint32_t parameters = 0;
};

// A constant made for an unconnected input, shared by later inputs of the
// same kind and value.
struct SharedConstant {
    std::int32_t kind;
    std::uint32_t value;
    std::uint16_t address;
};

class GenerationState {
public:
    static constexpr int kMaxBlocks = kProgramTableSlots;
    // Every PS and parameter takes at least one byte of the 16384; the types
    // that borrow a "TIME_SW" parameter add one operand without a byte.
    static constexpr int kPoolSize = kCodeParameterEntries + kMaxBlocks;
    static constexpr int kMaxConstants = kMaxBlocks * kInstanceMaxInputs;

    // Clears what the previous compilation used.
    void Reset();

    int blockCount = 0;
    std::array<BlockGeneration, kMaxBlocks> blocks;
    // Generation position of each table slot, -1 while not generated.
    std::array<std::int16_t, kMaxBlocks> positionOfSlot;

    std::array<std::array<Operand, kInstanceMaxInputs>, kMaxBlocks> inputs;
    std::array<std::array<Operand, kInstanceMaxOutputs>, kMaxBlocks> outputs;
    std::array<std::array<Operand, kInstanceMaxInternalVariables>, kMaxBlocks> internals;
    int poolUsed = 0;
    std::array<Operand, kPoolSize> pool;
    int constantCount = 0;
    std::array<SharedConstant, kMaxConstants> constants;

    StorageCounters counters;
    int initialisationWords = 0;
    int cyclicWords = 0;

    // Slot -1 (not in the table) or not generated: null.
    int PositionOf(int slot) const { return slot >= 0 && slot < kMaxBlocks ? positionOfSlot[slot] : -1; }
};

struct GenerationContext {
    ProgramTable& table;
    const ProgramIndex& index;
    CodeImage& image;
    K5DC41_MODELE_LOGIQUE_FN models;
    std::uint16_t pageSize;   // of the parameter area; 0: no alignment
};

// Copies the header, clears the code, then allocates and writes the code of
// every block with an order number. Answers 0 or the code that stops the
// compilation (10, 50, 52, 80 to 84, 88).
int GenerateCode(const GenerationContext& context, GenerationState& state);

// Storage passes, per block in generation order (StorageAllocation.cpp).
int AllocateBlockStorage(const GenerationContext& context, GenerationState& state, int position,
                         const BlockModelRecord& model);
int AllocateInputs(const GenerationContext& context, GenerationState& state, int position);

// Writers of the image, per block in generation order (CodeWriter.cpp).
class SegmentWriter;
int WriteInitialisation(const GenerationState& state, int position, SegmentWriter& segment);
int WriteCyclic(const GenerationState& state, int position, SegmentWriter& segment);
int WriteParameterEntries(const GenerationState& state, int position, CodeImage& image);

// Appends words to one segment, never filling its last word.
class SegmentWriter {
public:
    enum class Segment { Initialisation, Cyclic };
    SegmentWriter(CodeImage& image, Segment segment) : image_(image), segment_(segment) {}

    // Writes a whole instruction, or nothing and false when it does not fit.
    bool Put(const std::uint32_t* words, int count);
    int count() const { return count_; }

private:
    CodeImage& image_;
    Segment segment_;
    int count_ = 0;
};

} // namespace compiler

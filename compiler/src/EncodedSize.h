// The size in bytes a controller stores for a code segment: each instruction
// walked with the model of its first word, its operands counted at the
// controller's address sizes.
#pragma once

#include <array>
#include <cstdint>

#include "CodeImage.h"
#include "DeviceRecords.h"
#include "K52Entries.h"

namespace compiler {

// What the walk needs of a block model: operand counts, which operands are
// bits, and the immediate value's size.
struct ModelShape {
    bool readable = false;
    std::uint8_t inputs = 0;
    std::uint8_t outputs = 0;
    std::uint8_t ps = 0;
    std::uint8_t internals = 0;
    std::uint32_t bitInputs = 0;    // bit i: input i has a kind of 1 to 3
    std::uint32_t bitOutputs = 0;
    std::uint16_t bitInternals = 0;
    bool hasParameters = false;
    bool immediate = false;
    std::uint8_t immediateSize = 0; // 0: the kind has no size

    int words() const { return 2 + inputs + outputs + ps + internals + (hasParameters ? 1 : 0) + (immediate ? 1 : 0); }
};

ModelShape ShapeOf(const BlockModelRecord& model);

// Shapes of the types met in one compilation, each model read once.
class ModelShapes {
public:
    static constexpr int kCapacity = 4096;

    void Reset();
    const ModelShape& Get(std::uint16_t type, K5DC41_MODELE_LOGIQUE_FN models);

private:
    std::array<std::uint16_t, 0x10000> slotOfType_{}; // 0: not read yet
    std::array<std::uint16_t, kCapacity> types_{};
    std::array<ModelShape, kCapacity> shapes_{};
    int count_ = 0;
    ModelShape overflow_;
};

enum class SegmentKind { Initialisation, Cyclic };

// The encoded size of one segment, from its first word to the first zero word:
// the sum of its instructions plus 1. When a model cannot be read or an
// immediate value's kind has no size, the segment's word count instead.
std::uint32_t EncodedSegmentSize(const CodeImage& image, SegmentKind segment, int wordCount,
                                 const DES_MEM_K7& memory, ModelShapes& shapes, K5DC41_MODELE_LOGIQUE_FN models);

} // namespace compiler

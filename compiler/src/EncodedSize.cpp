/*
 * Computes how many bytes a controller stores for a code segment by walking its instructions. The
 * first word of each instruction names a block type, whose model ModelShapes reduces to a
 * ModelShape and keeps for the next instruction of that type. EncodedSegmentSize uses the shape
 * both to price the operands and to find the next instruction, so the shape must match the word
 * order in which the segment was written. The cache and the model buffer are shared state: Reset
 * must come before a walk with another model library.
 */
#include "EncodedSize.h"

#include <algorithm>

#include "ValueKinds.h"

namespace compiler {
namespace {

// The model being read: one buffer for the walk.
BlockModelRecord g_walkModel;

} // namespace

// Counts are cut to the array sizes of the record, so the loops below stay inside the arrays
// whatever the model says.
ModelShape ShapeOf(const BlockModelRecord& model)
{
    ModelShape shape;
    shape.readable = true;
    shape.inputs = std::min<std::uint8_t>(model.inputCount, kBlockModelMaxInputs);
    shape.outputs = std::min<std::uint8_t>(model.outputCount, kBlockModelMaxOutputs);
    shape.ps = std::min<std::uint8_t>(model.psCount, kBlockModelMaxPs);
    shape.internals = std::min<std::uint8_t>(model.internalVariableCount, kBlockModelMaxInternalVariables);
    for (int i = 0; i < shape.inputs; ++i)
        shape.bitInputs |= IsBitKind(model.inputs[i].kind) ? 1u << i : 0u;
    for (int i = 0; i < shape.outputs; ++i)
        shape.bitOutputs |= IsBitKind(model.outputs[i].kind) ? 1u << i : 0u;
    for (int i = 0; i < shape.internals; ++i)
        shape.bitInternals |= IsBitKind(model.internalVariables[i].kind) ? 1u << i : 0u;
    shape.hasParameters = model.parameterCount > 0;
    shape.immediate = model.immediateFlag == 1;
    // The constant has the kind of the single output or, without one, of the single internal variable.
    if (shape.outputs > 0)
        shape.immediateSize = static_cast<std::uint8_t>(ValueSize(model.outputs[0].kind));
    else if (shape.internals > 0)
        shape.immediateSize = static_cast<std::uint8_t>(ValueSize(model.internalVariables[0].kind));
    return shape;
}

// Clears only the slots listed in types_, which spares a pass over all 65536 entries.
void ModelShapes::Reset()
{
    for (int i = 0; i < count_; ++i)
        slotOfType_[types_[static_cast<std::size_t>(i)]] = 0;
    count_ = 0;
}

const ModelShape& ModelShapes::Get(std::uint16_t type, K5DC41_MODELE_LOGIQUE_FN models)
{
    // Slots are stored plus 1, so that 0 can mean not read: slot 1 is shapes_[0].
    if (const std::uint16_t slot = slotOfType_[type])
        return shapes_[slot - 1u];
    ModelShape shape;
    // A failed read leaves the default shape, with readable false. It is cached too, so the type
    // is not asked for again.
    if (models(kDc41GetModel, nullptr, &type, &g_walkModel) == kDc41Ok)
        shape = ShapeOf(g_walkModel);
    // With the cache full, the shape goes to one spare place that the next such type overwrites,
    // so the reference holds only until then.
    if (count_ == kCapacity) {
        overflow_ = shape;
        return overflow_;
    }
    types_[static_cast<std::size_t>(count_)] = type;
    shapes_[static_cast<std::size_t>(count_)] = shape;
    slotOfType_[type] = static_cast<std::uint16_t>(++count_);
    return shapes_[static_cast<std::size_t>(count_ - 1)];
}

std::uint32_t EncodedSegmentSize(const CodeImage& image, SegmentKind segment, int wordCount,
                                 const DES_MEM_K7& memory, ModelShapes& shapes, K5DC41_MODELE_LOGIQUE_FN models)
{
    auto word = [&](int i) -> std::uint32_t {
        return segment == SegmentKind::Cyclic ? image.cyclic[i] : image.initialisation[i];
    };
    const auto unknown = static_cast<std::uint32_t>(wordCount);
    std::uint64_t total = 0;
    int at = 0;
    while (at < kCodeSegmentWords && word(at) != 0) {
        const std::uint32_t type = word(at);
        if (type > 0xFFFF)
            return unknown;
        const ModelShape& shape = shapes.Get(static_cast<std::uint16_t>(type), models);
        // The length test comes before any operand is read, so an instruction running past the
        // segment ends the walk.
        if (!shape.readable || (shape.immediate && shape.immediateSize == 0) || at + shape.words() > kCodeSegmentWords)
            return unknown;
        // The type and block words count 4 bytes together. With one bit input at 1 byte and one
        // word output at 2, the instruction takes 7, and a segment holding only that answers 8.
        std::uint64_t bytes = 4;
        int operand = at + 2;
        for (int i = 0; i < shape.inputs; ++i, ++operand) {
            if (shape.bitInputs & (1u << i))
                bytes += memory.VolAdrZoneVarProgBit;
            else if (word(operand) & kCodeParameterAddressFlag)
                bytes += memory.VolAdrZoneParam;
            else
                bytes += memory.VolAdrZoneVarProgMot;
        }
        for (int i = 0; i < shape.outputs; ++i, ++operand)
            bytes += (shape.bitOutputs & (1u << i)) ? memory.VolAdrZoneVarProgBit : memory.VolAdrZoneVarProgMot;
        operand += shape.ps;
        bytes += std::uint64_t{shape.ps} * memory.VolAdrZoneParam;
        for (int i = 0; i < shape.internals; ++i, ++operand)
            bytes += (shape.bitInternals & (1u << i)) ? memory.VolAdrZoneVarIntBit : memory.VolAdrZoneVarIntMot;
        if (shape.hasParameters) {
            bytes += memory.VolAdrZoneParam;
            ++operand;
        }
        if (shape.immediate) {
            bytes += shape.immediateSize;
            ++operand;
        }
        total += bytes;
        at = operand;
    }
    // An empty segment answers 1, and a sum too large for 32 bits is held at the maximum.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(total + 1, UINT32_MAX));
}

} // namespace compiler

// Writes the instructions of one block into the segments and its entries
// into the parameter table.
#include "Generation.h"
#include "OpCodes.h"

namespace compiler {

// Takes the words as a whole or not at all, so a refused instruction leaves no part of itself in
// the segment and count_ unchanged. The test refuses an exact fit too: with five words left, four
// are accepted and five are not.
bool SegmentWriter::Put(const std::uint32_t* words, int count)
{
    // The last word of a segment always stays zero: it ends the segment.
    if (count_ + count >= kCodeSegmentWords)
        return false;
    for (int i = 0; i < count; ++i, ++count_) {
        if (segment_ == Segment::Cyclic)
            image_.cyclic[count_] = words[i];
        else
            image_.initialisation[count_] = words[i];
    }
    return true;
}

namespace {

// The longest instruction: type, block, 20 inputs, 20 outputs, 20 PS,
// 10 internal variables and a parameter.
constexpr int kMaxInstructionWords = 2 + kInstanceMaxInputs + kInstanceMaxOutputs + kInstanceMaxPs +
                                     kInstanceMaxInternalVariables + 1;

// Collects a complete instruction before any of it reaches the segment, so that Put can accept or
// refuse it in one piece. Add relies on its callers keeping to the instance limits, which give at
// most 2 + 20 + 20 + 20 + 10 + 1 = 73 words.
class Instruction {
public:
    void Add(std::uint32_t word) { words_[count_++] = word; }
    bool WriteTo(SegmentWriter& segment) const { return segment.Put(words_, count_); }

private:
    // Only the first count_ words hold values, and only those are handed to Put.
    std::uint32_t words_[kMaxInstructionWords];
    int count_ = 0;
};

// Op-code, block number, [source address], value address, [retention
// parameter address], [immediate value].
int InitialiseValue(const GenerationState& state, const BlockGeneration& generation, std::size_t at,
                    const Operand& value, InitOperation operation, SegmentWriter& segment)
{
    if (operation.opCode == 0)
        return kDc42BadInitialisation;
    // The result has four or five words: either the source address or the immediate value is
    // present, and the retention address adds the fifth.
    Instruction instruction;
    instruction.Add(operation.opCode);
    instruction.Add(generation.block->Id_IHM);
    if (operation.fromSource) {
        // Sources count from 1: source 3 is the input at index 2 and needs a block with at least
        // three inputs.
        const int input = value.source - 1;
        if (input >= generation.inputs)
            return kDc42BadInitialisation;
        const Operand& source = state.inputs[at][static_cast<std::size_t>(input)];
        // The operation was chosen from the kind of the value, without looking at the kind of the
        // source, so the two must agree here.
        if (source.kind != value.kind)
            return kDc42BadInitialisation;
        instruction.Add(source.address);
    }
    instruction.Add(value.address);
    if (operation.retained) {
        // Retention parameters count from 1 within the block's own part of the pool: with firstPs
        // 10, two PS and retention 1, the flag is pool entry 12.
        const int parameter = value.retention - 1;
        if (parameter >= generation.parameters)
            return kDc42BadInitialisation;
        const Operand& flag = state.pool[generation.firstParameter() + static_cast<std::uint32_t>(parameter)];
        if (flag.kind != kKindFlagBit)
            return kDc42BadInitialisation;
        instruction.Add(flag.address);
    }
    if (!operation.fromSource)
        instruction.Add(value.value);
    return instruction.WriteTo(segment) ? kDc42Ok : kDc42ImageOverflow;
}

} // namespace

// Sets the constants first, then the internal variables, then the outputs. The first failure ends
// the block, and instructions already put stay in the segment.
int WriteInitialisation(const GenerationState& state, int position, SegmentWriter& segment)
{
    const auto at = static_cast<std::size_t>(position);
    const BlockGeneration& generation = state.blocks[at];
    for (int i = 0; i < generation.inputs; ++i) {
        const Operand& input = state.inputs[at][static_cast<std::size_t>(i)];
        // An input that shares a constant made for another input is skipped, because the
        // instruction written for the owner already sets that address.
        if (!input.ownsConstant)
            continue;
        if (const int failed = InitialiseValue(state, generation, at, input, ConstantOperation(input.kind), segment))
            return failed;
    }
    // A value without an initial value gets no instruction: an op-code of 0
    // would end the segment.
    for (int i = 0; i < generation.internals; ++i) {
        const Operand& internal = state.internals[at][static_cast<std::size_t>(i)];
        if (internal.noInitialisation || !internal.hasValue)
            continue;
        const InitOperation operation = InternalOperation(internal.kind, internal.retention != 0, internal.source != 0);
        if (const int failed = InitialiseValue(state, generation, at, internal, operation, segment))
            return failed;
    }
    for (int i = 0; i < generation.outputs; ++i) {
        const Operand& output = state.outputs[at][static_cast<std::size_t>(i)];
        if (output.noInitialisation || !output.hasValue)
            continue;
        const InitOperation operation = OutputOperation(output.kind, output.retention != 0, output.source != 0);
        if (const int failed = InitialiseValue(state, generation, at, output, operation, segment))
            return failed;
    }
    return kDc42Ok;
}

// The order of the operands is a contract: EncodedSegmentSize finds them again by position alone,
// so a change here needs the same change there.
int WriteCyclic(const GenerationState& state, int position, SegmentWriter& segment)
{
    const auto at = static_cast<std::size_t>(position);
    const BlockGeneration& generation = state.blocks[at];
    const BlockInstance& block = *generation.block;
    Instruction instruction;
    instruction.Add(generation.typeCode);
    // Bit 15 of the block word carries a TypeDirective of 1: an Id_IHM of 5 is written as 0x8005.
    instruction.Add(block.TypeDirective == 1 ? block.Id_IHM | 0x8000u : block.Id_IHM);
    for (int i = 0; i < generation.inputs; ++i)
        instruction.Add(state.inputs[at][static_cast<std::size_t>(i)].address);
    for (int i = 0; i < generation.outputs; ++i)
        instruction.Add(state.outputs[at][static_cast<std::size_t>(i)].address);
    for (int i = 0; i < generation.ps; ++i)
        instruction.Add(state.pool[generation.firstPs + static_cast<std::uint32_t>(i)].address);
    for (int i = 0; i < generation.internals; ++i)
        instruction.Add(state.internals[at][static_cast<std::size_t>(i)].address);
    // The word depends on the model, not on the block: without parameter operands a 0 takes its
    // place, so the length of the instruction still follows from its type.
    if (generation.hasParameters)
        instruction.Add(generation.parameters > 0 ? state.pool[generation.firstParameter()].address : 0);
    return instruction.WriteTo(segment) ? kDc42Ok : kDc42ImageOverflow;
}

int WriteParameterEntries(const GenerationState& state, int position, CodeImage& image)
{
    const BlockGeneration& generation = state.blocks[static_cast<std::size_t>(position)];
    // The PS and the parameters of a block lie next to each other in the pool, so one range covers
    // both: firstPs 10 with two PS and three parameters gives entries 10 to 14, and end is 15.
    const std::uint32_t end = generation.firstParameter() + generation.parameters;
    for (std::uint32_t p = generation.firstPs; p < end; ++p) {
        // The entry count is a u16 and never reaches the table's size.
        if (image.parameterCount + 1 >= kCodeParameterEntries)
            return kDc42ImageOverflow;
        const Operand& operand = state.pool[p];
        CodeParameterEntry& entry = image.parameters[image.parameterCount++];
        entry.kind = operand.kind;
        entry.address = operand.address;
        entry.reserved[0] = entry.reserved[1] = 0;
        // The cast keeps the bits, so 0xFFFFFFFF becomes -1. An operand without a value is entered
        // as 0.
        entry.value = static_cast<std::int32_t>(operand.hasValue ? operand.value : 0);
    }
    return kDc42Ok;
}

} // namespace compiler

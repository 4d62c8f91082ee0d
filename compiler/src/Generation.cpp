// Generation order and the image as a whole: header copy, clearing, the two
// storage passes, then the segments and the parameter table.
#include "Generation.h"

#include <algorithm>
#include <cstring>

namespace compiler {

// The old counts say how much to clear, so they are set to zero only after the loops and fills
// that use them.
void GenerationState::Reset()
{
    for (int b = 0; b < blockCount; ++b) {
        const auto at = static_cast<std::size_t>(b);
        blocks[at] = BlockGeneration{};
        inputs[at].fill(Operand{});
        outputs[at].fill(Operand{});
        internals[at].fill(Operand{});
    }
    std::fill_n(pool.begin(), poolUsed, Operand{});
    std::fill_n(constants.begin(), constantCount, SharedConstant{});
    positionOfSlot.fill(-1);
    blockCount = 0;
    poolUsed = 0;
    constantCount = 0;
    counters = StorageCounters{};
    initialisationWords = 0;
    cyclicWords = 0;
}

namespace {

// The model record of the block being generated: one buffer, not one per block.
BlockModelRecord g_model;

// Copies the stretches between the gaps and leaves the gap bytes of the image untouched. The gaps
// must be in rising order without overlap, or a length would turn negative. Since last is
// inclusive, a gap from 10 to 13 copies up to byte 9 and resumes at 14.
void CopyHeader(const ProgramTable& table, CodeImage& image)
{
    const auto* header = reinterpret_cast<const std::uint8_t*>(&table.Header);
    int from = 0;
    for (const CodeImageHeaderGap& gap : kCodeImageHeaderGaps) {
        std::memcpy(image.header + from, header + from, static_cast<std::size_t>(gap.first - from));
        from = gap.last + 1;
    }
    std::memcpy(image.header + from, header + from, static_cast<std::size_t>(kCodeImageHeaderCopied - from));
}

// Starts behind the header, so the bytes CopyHeader has just written survive.
void ClearCode(CodeImage& image)
{
    auto* code = reinterpret_cast<std::uint8_t*>(&image) + kCodeImageHeaderSize;
    std::memset(code, 0, sizeof(CodeImage) - kCodeImageHeaderSize);
}

// Blocks with an order number, from the highest down to 1, in table order within a number.
void ListInGenerationOrder(const ProgramIndex& index, GenerationState& state)
{
    for (int slot = 0; slot < index.blockCount(); ++slot) {
        BlockInstance& block = index.block(slot);
        // Cleared for blocks without an order number too, so that after generation no mark of an
        // earlier run remains on them.
        block.Comp_traite = 0;
        if (block.Rang_gene < 1)
            continue;
        BlockGeneration& generation = state.blocks[static_cast<std::size_t>(state.blockCount++)];
        generation.block = &block;
        generation.slot = static_cast<std::int16_t>(slot);
    }
    // The slot breaks ties, so the order is that of the table without a stable sort's buffer.
    std::sort(state.blocks.begin(), state.blocks.begin() + state.blockCount,
              [](const BlockGeneration& a, const BlockGeneration& b) {
                  // Order numbers 3, 1 and 3 in slots 0, 1 and 2 give the order of slots 0, 2, 1.
                  if (a.block->Rang_gene != b.block->Rang_gene)
                      return a.block->Rang_gene > b.block->Rang_gene;
                  return a.slot < b.slot;
              });
}

} // namespace

int GenerateCode(const GenerationContext& context, GenerationState& state)
{
    state.Reset();
    CopyHeader(context.table, context.image);
    ClearCode(context.image);
    // An empty table is a success with the header copied and no code, whereas a table with blocks
    // but no order number is refused below.
    if (context.index.blockCount() == 0)
        return kDc42Ok;

    ListInGenerationOrder(context.index, state);
    if (state.blockCount == 0)
        return kDc42NothingOrdered;

    for (int position = 0; position < state.blockCount; ++position) {
        const BlockGeneration& generation = state.blocks[static_cast<std::size_t>(position)];
        BlockInstance& block = *generation.block;
        if (block.NumGene >= kFirstTemplateType)
            return kDc42TemplateInGeneration;
        const std::uint16_t type = block.NumGene;
        // The next block overwrites g_model, so AllocateBlockStorage must take all it needs from
        // the record during its call.
        if (context.models(kDc41GetModel, nullptr, &type, &g_model) != kDc41Ok)
            return kDc42NoModelEntry;
        state.positionOfSlot[static_cast<std::size_t>(generation.slot)] = static_cast<std::int16_t>(position);
        block.Comp_traite = 1;
        if (const int failed = AllocateBlockStorage(context, state, position, g_model))
            return failed;
    }
    // Inputs wait for a second loop because by then each generated block has its position and its
    // storage, including blocks that come later in the order.
    for (int position = 0; position < state.blockCount; ++position) {
        if (const int failed = AllocateInputs(context, state, position))
            return failed;
    }

    SegmentWriter initialisation(context.image, SegmentWriter::Segment::Initialisation);
    SegmentWriter cyclic(context.image, SegmentWriter::Segment::Cyclic);
    int failed = kDc42Ok;
    // Each block writes its initialisation, its cyclic code and its parameter entries before the
    // next one starts, so all three follow generation order. The first failure stops everything
    // and leaves the image partly written.
    for (int position = 0; position < state.blockCount && failed == kDc42Ok; ++position) {
        failed = WriteInitialisation(state, position, initialisation);
        if (failed == kDc42Ok)
            failed = WriteCyclic(state, position, cyclic);
        if (failed == kDc42Ok)
            failed = WriteParameterEntries(state, position, context.image);
    }
    // The counts are stored even after a failure. EncodedSegmentSize later answers them when it
    // cannot work out a size.
    state.initialisationWords = initialisation.count();
    state.cyclicWords = cyclic.count();
    return failed;
}

} // namespace compiler

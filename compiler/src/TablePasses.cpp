// Passes that change the table as a whole: removal of the template blocks and
// renumbering of the order.
#include "K52Entries.h"
#include "Passes.h"

namespace compiler {
namespace {

// Removes `cell` from a destination list, keeping it contiguous.
template <typename Record>
bool RemoveDestination(Record& record, const E_CNX* cell)
{
    const int count = DestinationCount(record);
    for (int d = 0; d < count; ++d) {
        if (record.Dest[d] == cell) {
            // Closes the gap in order, then clears the vacated last entry: removing b from a, b, c
            // leaves a, c, null and a count of 2.
            std::copy(record.Dest + d + 1, record.Dest + count, record.Dest + d);
            record.Dest[count - 1] = nullptr;
            record.Nb_e = static_cast<std::uint8_t>(count - 1);
            return true;
        }
    }
    return false;
}

} // namespace

// Walks the slots once, unlinking each template block from the source of its first input before
// dropping its slot. An error returns at once, with earlier removals kept and the index not
// rebuilt.
int RemovePassThroughBlocks(ProgramTable& table, CompilationState& state)
{
    int count = state.index.blockCount();
    int slot = 0;
    while (slot < count) {
        BlockInstance& block = *table.Instances[slot];
        if (block.NumGene > kLastTemplateType)
            return kDc42UnexpectedType;
        if (block.NumGene < kFirstTemplateType) {
            ++slot;
            continue;
        }
        E_CNX* cell = InputCount(block) > 0 ? block.E_FCT[0].Cnx : nullptr;
        if (!cell)
            return kDc42LinkNotFound;
        const bool unlinked = cell->SourceS ? RemoveDestination(*cell->SourceS, cell)
                            : cell->SourcePs ? RemoveDestination(*cell->SourcePs, cell)
                                             : false;
        if (!unlinked)
            return kDc42LinkNotFound;
        // The used slots stay contiguous: the table ends at the first null slot.
        std::copy(table.Instances + slot + 1, table.Instances + count, table.Instances + slot);
        // The slot is not advanced here, since the next block has just moved into it and still has
        // to be examined.
        table.Instances[--count] = nullptr;
    }
    // Removals shift the later blocks to lower slots, so the index is rebuilt from the final
    // table.
    state.index.Build(table);
    return kDc42Ok;
}

// Replaces each order number by its rank among the distinct numbers, so blocks sharing a number
// still share one: 10, 40, 40, 70 become 1, 2, 2, 3.
void Renumber(const ProgramIndex& index)
{
    std::vector<std::int32_t> numbers;
    numbers.reserve(static_cast<std::size_t>(index.blockCount()));
    for (int b = 0; b < index.blockCount(); ++b) {
        index.block(b).Comp_traite = 0;
        numbers.push_back(index.block(b).Rang_gene);
    }
    // Sorting must come first: unique drops only adjacent duplicates, and the binary search below
    // needs ascending values.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (int b = 0; b < index.blockCount(); ++b) {
        BlockInstance& block = index.block(b);
        // The search always finds an exact match, because the block's own number was collected
        // above.
        const auto position = std::lower_bound(numbers.begin(), numbers.end(), block.Rang_gene) - numbers.begin();
        block.Rang_gene = static_cast<std::int32_t>(position) + 1;
        block.Comp_traite = 1;
    }
}

} // namespace compiler

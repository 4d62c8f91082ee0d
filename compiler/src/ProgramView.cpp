/*
 * Classifies blocks by their pins and maps record addresses back to table positions. Build()
 * collects blocks, sources, input cells and instances into vectors sorted by address, which the
 * lookups then search by bisection. It must run again after the table or a pin's record changes,
 * since the index holds plain pointers.
 */
#include "ProgramView.h"

namespace compiler {

bool IsSfcElement(BlockInstance& block)
{
    bool tokenInput = false;
    for (int i = 0; i < InputCount(block) && !tokenInput; ++i)
        tokenInput = IsTokenInput(block, i);
    if (!tokenInput)
        return false;
    bool tokenOutput = false;
    ForEachSourcePin(block, [&](const SourcePin& pin) { tokenOutput = tokenOutput || pin.kind == kKindToken; });
    return tokenOutput;
}

// A block without any output or PS record also counts as a sink.
bool IsSink(BlockInstance& block)
{
    bool fed = false;
    ForEachSourcePin(block, [&](const SourcePin& pin) { fed = fed || pin.count() > 0; });
    return !fed;
}

void ProgramIndex::Build(ProgramTable& table)
{
    blocks_.clear();
    sources_.clear();
    inputs_.clear();
    instances_.clear();
    for (BlockInstance* block : table.Instances) {
        // The first null slot ends the table; blocks after it are not indexed.
        if (!block)
            break;
        blocks_.push_back(block);
    }
    for (int b = 0; b < blockCount(); ++b) {
        BlockInstance& instance = block(b);
        instances_.emplace_back(&instance, b);
        ForEachSourcePin(instance, [&](const SourcePin& pin) { sources_.emplace_back(pin.record, b); });
        for (int i = 0; i < InputCount(instance); ++i) {
            if (instance.E_FCT[i].Cnx)
                inputs_.emplace_back(instance.E_FCT[i].Cnx, InputOwner{b, i});
        }
    }
    // Stable: a record listed twice belongs to its first owner.
    auto byKey = [](const auto& a, const auto& b) { return std::less<const void*>()(a.first, b.first); };
    // Sorting must precede any lookup, as Find() bisects. `std::less` orders pointers to unrelated
    // objects, which a bare `<` does not guarantee.
    std::stable_sort(sources_.begin(), sources_.end(), byKey);
    std::stable_sort(inputs_.begin(), inputs_.end(), byKey);
    std::stable_sort(instances_.begin(), instances_.end(), byKey);
}

// lower_bound stops at the first of equal keys, which the stable sort made the first owner. Null
// records are never stored, so a null key finds nothing.
template <typename Value>
const Value* ProgramIndex::Find(const Lookup<Value>& lookup, const void* key)
{
    auto it = std::lower_bound(lookup.begin(), lookup.end(), key, [](const auto& entry, const void* k) {
        return std::less<const void*>()(entry.first, k);
    });
    return it != lookup.end() && it->first == key ? &it->second : nullptr;
}

int ProgramIndex::OwnerOfSource(const void* record) const
{
    const int* owner = Find(sources_, record);
    return owner ? *owner : -1;
}

ProgramIndex::InputOwner ProgramIndex::OwnerOfInput(const E_CNX* cell) const
{
    const InputOwner* owner = Find(inputs_, cell);
    return owner ? *owner : InputOwner{};
}

int ProgramIndex::IndexOf(const BlockInstance* block) const
{
    const int* index = Find(instances_, block);
    return index ? *index : -1;
}

} // namespace compiler

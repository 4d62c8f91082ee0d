// Bounded access to the program table and the instance records, and the
// vocabulary of the passes: token pins, SFC elements, initial steps, sinks.
//
// Nothing read from a record is trusted: counts are bounded by the record's
// capacities, a null cell is an absent pin, and sources are looked up in the
// table before a walk enters them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "BlockModelRecord.h"
#include "ProgramTable.h"

namespace compiler {

inline constexpr std::uint16_t kTypeResettableInitialStep = 42; // "RESETABLE_INITIAL_STEP"
inline constexpr std::uint16_t kTypeInitialStep = 43;           // "INITIAL_STEP"
inline constexpr std::uint16_t kFirstTemplateType = 0xFB80;     // template blocks of the palette
inline constexpr std::uint16_t kLastTemplateType = 0xFB82;

inline int InputCount(const BlockInstance& block) { return std::min<int>(block.Nb_e, kInstanceMaxInputs); }
inline int OutputCount(const BlockInstance& block) { return std::min<int>(block.Nb_s, kInstanceMaxOutputs); }
inline int PsCount(const BlockInstance& block) { return std::min<int>(block.Nb_ps, kInstanceMaxPs); }

template <typename Record>
int DestinationCount(const Record& record)
{
    return std::min<int>(record.Nb_e, kInstanceMaxDestinations);
}

// The output or PS record feeding an input cell, or null.
inline const void* SourceOf(const E_CNX& cell)
{
    return cell.SourceS ? static_cast<const void*>(cell.SourceS) : static_cast<const void*>(cell.SourcePs);
}

inline bool IsInitialStep(const BlockInstance& block)
{
    return block.NumGene == kTypeInitialStep || block.NumGene == kTypeResettableInitialStep;
}

// An input that exists and carries a token.
inline bool IsTokenInput(const BlockInstance& block, int input)
{
    return block.E_FCT[input].Cnx && block.E_FCT[input].Type == kKindToken;
}

// Stored pin names are owned copies of model names (at most 48 bytes).
inline bool NameStartsWith(const char* name, const char* prefix)
{
    return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

inline bool SameName(const char* a, const char* b)
{
    return a && b && std::strncmp(a, b, sizeof(BlockPinDescriptor::name)) == 0;
}

// One output or PS of a block, seen through what the passes share of both
// records: kind, destination list and check byte.
struct SourcePin {
    int kind = 0;
    const char* name = nullptr;
    std::uint8_t* destinationCount = nullptr;
    E_CNX** destinations = nullptr;
    std::uint8_t* checkByte = nullptr; // +261 of the record
    void* record = nullptr;

    int count() const { return std::min<int>(*destinationCount, kInstanceMaxDestinations); }
};

// Calls visit(SourcePin) for every output, then every PS, that has a record.
template <typename Visit>
void ForEachSourcePin(BlockInstance& block, Visit visit)
{
    auto pin = [](auto& entry) {
        auto* record = entry.Cnx;
        return SourcePin{entry.Type, entry.Nom, &record->Nb_e, record->Dest, &record->SfcOk, record};
    };
    for (int i = 0; i < OutputCount(block); ++i) {
        if (block.S_FCT[i].Cnx)
            visit(pin(block.S_FCT[i]));
    }
    for (int i = 0; i < PsCount(block); ++i) {
        if (block.PS_FCT[i].Cnx)
            visit(pin(block.PS_FCT[i]));
    }
}

// A block with at least one token input and at least one token output or PS.
bool IsSfcElement(BlockInstance& block);

// A block none of whose outputs and PS has a destination.
bool IsSink(BlockInstance& block);

// The blocks of a program table and who owns which cell, rebuilt whenever the
// table changes.
class ProgramIndex {
public:
    struct InputOwner {
        int block = -1;
        int input = -1;
    };

    // Takes the leading non-null slots of the table.
    void Build(ProgramTable& table);

    int blockCount() const { return static_cast<int>(blocks_.size()); }
    BlockInstance& block(int index) const { return *blocks_[static_cast<std::size_t>(index)]; }

    // The block owning an output or PS record, or -1.
    int OwnerOfSource(const void* record) const;
    // The block and input owning an input cell, or block -1.
    InputOwner OwnerOfInput(const E_CNX* cell) const;
    // The table index of an instance record, or -1.
    int IndexOf(const BlockInstance* block) const;

private:
    template <typename Value>
    using Lookup = std::vector<std::pair<const void*, Value>>;

    template <typename Value>
    static const Value* Find(const Lookup<Value>& lookup, const void* key);

    std::vector<BlockInstance*> blocks_;
    Lookup<int> sources_;
    Lookup<InputOwner> inputs_;
    Lookup<int> instances_;
};

// Calls visit(input, sourceIndex) for every input of the block that has a
// source, in input order; false, at once, for a source not in the table.
template <typename Visit>
bool ForEachLinkedInput(const ProgramIndex& index, const BlockInstance& block, Visit visit)
{
    for (int input = 0; input < InputCount(block); ++input) {
        const E_CNX* cell = block.E_FCT[input].Cnx;
        const void* source = cell ? SourceOf(*cell) : nullptr;
        if (!source)
            continue;
        const int sourceIndex = index.OwnerOfSource(source);
        if (sourceIndex < 0)
            return false;
        visit(input, sourceIndex);
    }
    return true;
}

} // namespace compiler

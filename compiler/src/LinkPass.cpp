/*
 * Rebuilds what a compilation derives from the diagram's links: check flags, the list of SFC
 * elements, their chain numbers and the reset links inside each chain. The steps share
 * `CompilationState` and depend on their order: the index comes first, the flag step fills
 * `elements`, numbering spreads chain numbers over that list, and reset linking reads both. Old
 * reset links are cleared first because linking passes over an input that already has a source.
 * Links change while the records keep their owners, so one index serves the whole run.
 */
#include "LinkPass.h"

#include "K52Entries.h"

namespace compiler {
namespace {

// Used as a prefix to clear links and to pick a step's outputs; an input must then match the
// output's whole name, so an output "INV2" feeds inputs named "INV2", not "INV".
constexpr char kResetPinName[] = "INV";

// Reset links are the compiler's own: drop those of the previous compilation
// before linking anew, so that no input keeps a link to a step that left its
// chain or was deleted (the old source is not read: it may be gone).
void ClearResetLinks(const ProgramIndex& index)
{
    for (int b = 0; b < index.blockCount(); ++b) {
        BlockInstance& block = index.block(b);
        for (int i = 0; i < InputCount(block); ++i) {
            E_CNX* cell = block.E_FCT[i].Cnx;
            if (cell && NameStartsWith(block.E_FCT[i].Nom, kResetPinName)) {
                cell->SourceS = nullptr;
                cell->SourcePs = nullptr;
            }
        }
        for (int i = 0; i < OutputCount(block); ++i) {
            S_CNX* record = block.S_FCT[i].Cnx;
            if (record && NameStartsWith(block.S_FCT[i].Nom, kResetPinName)) {
                // Count and list are emptied together: LinkResetPins appends at `Nb_e`, so it
                // fills from slot 0 again.
                record->Nb_e = 0;
                std::fill(std::begin(record->Dest), std::end(record->Dest), nullptr);
            }
        }
    }
}

// The element position of each block, -1 for blocks that are not elements.
std::vector<int> ElementPositions(const CompilationState& state)
{
    std::vector<int> positions(static_cast<std::size_t>(state.index.blockCount()), -1);
    for (std::size_t e = 0; e < state.elements.size(); ++e)
        positions[static_cast<std::size_t>(state.elements[e].block)] = static_cast<int>(e);
    return positions;
}

// Links each "INV" output of a resettable initial step to the "INV" inputs of
// the other elements of its chain, in element order, as long as the output's
// destination list has room (the list stays contiguous).
void LinkResetPins(CompilationState& state)
{
    const ProgramIndex& index = state.index;
    // Starts at 1, so elements left at chain 0 get no reset links.
    for (int chain = 1; chain <= state.chainCount; ++chain) {
        for (const SfcElement& step : state.elements) {
            BlockInstance& stepBlock = index.block(step.block);
            if (step.chain != chain || stepBlock.NumGene != kTypeResettableInitialStep)
                continue;
            for (int o = 0; o < OutputCount(stepBlock); ++o) {
                S_CNX* output = stepBlock.S_FCT[o].Cnx;
                const char* name = stepBlock.S_FCT[o].Nom;
                if (!output || !NameStartsWith(name, kResetPinName))
                    continue;
                for (const SfcElement& other : state.elements) {
                    if (other.chain != chain || other.block == step.block)
                        continue;
                    BlockInstance& otherBlock = index.block(other.block);
                    for (int i = 0; i < InputCount(otherBlock); ++i) {
                        E_CNX* cell = otherBlock.E_FCT[i].Cnx;
                        // An input takes one source: the first output to link it keeps it, and
                        // later ones pass it over.
                        if (!cell || cell->SourceS || !SameName(otherBlock.E_FCT[i].Nom, name))
                            continue;
                        // Leaves only the input loop; at each later element the full list stops
                        // the first match in the same way, before `Dest` is written.
                        if (output->Nb_e >= kInstanceMaxDestinations)
                            break;
                        cell->SourceS = output;
                        output->Dest[output->Nb_e++] = cell;
                    }
                }
            }
        }
    }
}

} // namespace

// Check flags are only raised here; RunSfcChecks calls this first and then lowers those it
// rejects. Elements are listed in table order with chain 0, so NumberChains must run before a
// chain number is used.
void SetLinkFlags(CompilationState& state)
{
    state.elements.clear();
    state.chainCount = 0;
    const ProgramIndex& index = state.index;
    for (int b = 0; b < index.blockCount(); ++b) {
        BlockInstance& block = index.block(b);
        bool tokenInput = false;
        bool tokenOutput = false;
        bool otherKind = false;
        for (int i = 0; i < InputCount(block); ++i) {
            E_CNX* cell = block.E_FCT[i].Cnx;
            const int kind = block.E_FCT[i].Type;
            if (!cell || kind == 0)
                continue;
            cell->Verif = 1;
            (kind == kKindToken ? tokenInput : otherKind) = true;
        }
        ForEachSourcePin(block, [&](const SourcePin& pin) {
            if (pin.kind == 0)
                return;
            *pin.checkByte = 1;
            (pin.kind == kKindToken ? tokenOutput : otherKind) = true;
        });
        const bool element = tokenInput && tokenOutput;
        if (element || otherKind)
            block.Verif_sfc = 1;
        if (element)
            state.elements.push_back(SfcElement{b, 0});
    }
}

void NumberChains(CompilationState& state)
{
    const ProgramIndex& index = state.index;
    const std::vector<int> positions = ElementPositions(state);
    for (SfcElement& element : state.elements)
        element.chain = 0;
    state.chainCount = 0;

    std::vector<int> pending;
    // Marks an element when it is pushed, not when it is popped, so each enters `pending` at most
    // once and a closed chain still ends. A block of -1 (owner not found) or one that is no
    // element is dropped here, so lookup results can be passed in directly.
    auto reach = [&](int block, int chain) {
        if (block < 0)
            return;
        const int position = positions[static_cast<std::size_t>(block)];
        if (position < 0 || state.elements[static_cast<std::size_t>(position)].chain != 0)
            return;
        state.elements[static_cast<std::size_t>(position)].chain = chain;
        pending.push_back(block);
    };
    for (SfcElement& start : state.elements) {
        // An initial step already reached starts no chain: with A, B and C linked in a row, A and
        // C initial, and D initial on its own, the first three get 1 and D gets 2.
        if (start.chain != 0 || !IsInitialStep(index.block(start.block)))
            continue;
        const int chain = ++state.chainCount;
        reach(start.block, chain);
        while (!pending.empty()) {
            BlockInstance& block = index.block(pending.back());
            pending.pop_back();
            ForEachSourcePin(block, [&](const SourcePin& pin) {
                if (pin.kind != kKindToken)
                    return;
                for (int d = 0; d < pin.count(); ++d) {
                    if (pin.destinations[d])
                        reach(index.OwnerOfInput(pin.destinations[d]).block, chain);
                }
            });
            // Going up as well as down brings in branches that join the chain below its initial
            // step.
            for (int i = 0; i < InputCount(block); ++i) {
                if (IsTokenInput(block, i))
                    reach(index.OwnerOfSource(SourceOf(*block.E_FCT[i].Cnx)), chain);
            }
        }
    }
}

void RunLinkPass(ProgramTable& table, CompilationState& state)
{
    state.index.Build(table);
    ClearResetLinks(state.index);
    SetLinkFlags(state);
    if (state.elements.empty())
        return;
    NumberChains(state);
    LinkResetPins(state);
}

} // namespace compiler

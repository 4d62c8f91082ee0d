// The structure checks of the SFC chains. A rejected element gets
// `Verif_sfc` 0 and a rejected link its check byte 0; the diagram shows them.
#include "K52Entries.h"
#include "LinkPass.h"

namespace compiler {
namespace {

// Elements that no initial step reaches.
bool FlagUnreachable(CompilationState& state)
{
    bool found = false;
    for (const SfcElement& element : state.elements) {
        if (element.chain == 0) {
            state.index.block(element.block).Verif_sfc = 0;
            found = true;
        }
    }
    return found;
}

// Chains holding more than one resettable initial step.
bool FlagSeveralResettableSteps(CompilationState& state)
{
    std::vector<int> resettable(static_cast<std::size_t>(state.chainCount) + 1, 0);
    for (const SfcElement& element : state.elements) {
        if (state.index.block(element.block).NumGene == kTypeResettableInitialStep)
            ++resettable[static_cast<std::size_t>(element.chain)];
    }
    bool found = false;
    for (const SfcElement& element : state.elements) {
        BlockInstance& block = state.index.block(element.block);
        if (block.NumGene == kTypeResettableInitialStep && resettable[static_cast<std::size_t>(element.chain)] > 1) {
            block.Verif_sfc = 0;
            found = true;
        }
    }
    return found;
}

// A token output or PS feeding more than one input: the output, its element
// and the elements it feeds are flagged.
bool FlagTokenFanOut(CompilationState& state, const std::vector<bool>& isElement)
{
    bool found = false;
    for (const SfcElement& element : state.elements) {
        BlockInstance& block = state.index.block(element.block);
        ForEachSourcePin(block, [&](const SourcePin& pin) {
            if (pin.kind != kKindToken || pin.count() <= 1)
                return;
            found = true;
            block.Verif_sfc = 0;
            *pin.checkByte = 0;
            for (int d = 0; d < pin.count(); ++d) {
                E_CNX* cell = pin.destinations[d];
                const int owner = cell ? state.index.OwnerOfInput(cell).block : -1;
                if (owner >= 0 && isElement[static_cast<std::size_t>(owner)]) {
                    state.index.block(owner).Verif_sfc = 0;
                    cell->Verif = 0;
                }
            }
        });
    }
    return found;
}

// An element with an unconnected token output or PS, or whose token inputs,
// taken in pairs, are not connected as its kind requires: an initial step all
// pairs or none, any other element all pairs and at least one.
bool FlagUnconnected(CompilationState& state)
{
    bool found = false;
    for (const SfcElement& element : state.elements) {
        BlockInstance& block = state.index.block(element.block);
        ForEachSourcePin(block, [&](const SourcePin& pin) {
            if (pin.kind == kKindToken && pin.count() == 0) {
                found = true;
                block.Verif_sfc = 0;
                *pin.checkByte = 0;
            }
        });

        int tokenInputs[kInstanceMaxInputs];
        int tokenCount = 0;
        for (int i = 0; i < InputCount(block); ++i) {
            if (IsTokenInput(block, i))
                tokenInputs[tokenCount++] = i;
        }
        auto connected = [&](int t) { return SourceOf(*block.E_FCT[tokenInputs[t]].Cnx) != nullptr; };
        const int pairs = (tokenCount + 1) / 2;
        int connectedPairs = 0;
        for (int p = 0; p < pairs; ++p) {
            if (connected(2 * p) || (2 * p + 1 < tokenCount && connected(2 * p + 1)))
                ++connectedPairs;
        }
        const bool ok = IsInitialStep(block) ? (connectedPairs == 0 || connectedPairs == pairs)
                                             : (pairs > 0 && connectedPairs == pairs);
        if (ok)
            continue;
        found = true;
        block.Verif_sfc = 0;
        for (int p = 0; p < pairs; ++p) {
            const bool pairConnected = connected(2 * p) || (2 * p + 1 < tokenCount && connected(2 * p + 1));
            if (pairConnected && connectedPairs > 0)
                continue;
            for (int t = 2 * p; t < std::min(2 * p + 2, tokenCount); ++t)
                block.E_FCT[tokenInputs[t]].Cnx->Verif = 0;
        }
    }
    return found;
}

} // namespace

int RunSfcChecks(ProgramTable& table, CompilationState& state)
{
    state.index.Build(table);
    SetLinkFlags(state);
    if (state.elements.empty())
        return kDc42Ok;
    NumberChains(state);

    if (FlagUnreachable(state))
        return kDc42SfcUnreachable;
    if (FlagSeveralResettableSteps(state))
        return kDc42SfcTwoResettable;

    std::vector<bool> isElement(static_cast<std::size_t>(state.index.blockCount()), false);
    for (const SfcElement& element : state.elements)
        isElement[static_cast<std::size_t>(element.block)] = true;
    const bool fanOut = FlagTokenFanOut(state, isElement);
    const bool unconnected = FlagUnconnected(state);
    if (fanOut && unconnected)
        return kDc42SfcWarnings;
    if (fanOut)
        return kDc42SfcFanOut;
    return unconnected ? kDc42SfcUnconnected : kDc42Ok;
}

} // namespace compiler

// The accelerated order: each block lists its upstream blocks once; a marking
// walk from the terminal blocks and sinks flags the entries that close loops;
// the order numbers then follow the unflagged entries, each source numbered
// above every block it feeds. The marking enters each block once, and the
// numbering visits each entry once, in an order where every block comes after
// the blocks it feeds; a cycle left unflagged (no sink downstream, or closed
// through token links) is numbered by a walk that never enters a block already
// on its path, so it ends too.
#include "K52Entries.h"
#include "Passes.h"

namespace compiler {
namespace {

struct AcceleratedFrame {
    int block;
    int nextEntry;
};

// One upstream entry per source block; the token flag is set when any input
// from that source is a token input. At most 256 entries.
int BuildUpstreamLists(const ProgramIndex& index)
{
    for (int b = 0; b < index.blockCount(); ++b) {
        BlockInstance& block = index.block(b);
        UpstreamList& list = block.BLOCS_AMONTS;
        list.NbBlocs = 0;
        const bool found = ForEachLinkedInput(index, block, [&](int input, int sourceIndex) {
            BlockInstance* sourceBlock = &index.block(sourceIndex);
            const bool token = block.E_FCT[input].Type == kKindToken;
            TYPE_LIEN* entry = nullptr;
            for (int e = 0; e < list.NbBlocs && !entry; ++e) {
                if (list.Liens[e].Bloc == sourceBlock)
                    entry = &list.Liens[e];
            }
            if (entry) {
                entry->TypeLien |= token ? 1 : 0;
            } else if (list.NbBlocs < kInstanceMaxUpstream) {
                list.Liens[list.NbBlocs++] = TYPE_LIEN{sourceBlock, token ? 1 : 0, 0};
            }
        });
        if (!found)
            return kDc42LinkNotFound;
    }
    return kDc42Ok;
}

int UpstreamCount(const BlockInstance& block)
{
    return std::min<int>(block.BLOCS_AMONTS.NbBlocs, kInstanceMaxUpstream);
}

// The walk over the upstream lists shared by marking and ordering.
class UpstreamWalk {
public:
    enum class Mode { MarkLoops, Order };

    UpstreamWalk(const ProgramIndex& index, WalkControl& control, Mode mode)
        : index_(index), control_(control), mode_(mode),
          visited_(static_cast<std::size_t>(index.blockCount()), false)
    {
        stack_.reserve(static_cast<std::size_t>(index.blockCount()) + 1);
    }

    bool visited(int block) const { return visited_[static_cast<std::size_t>(block)]; }

    int From(int root)
    {
        stack_.clear();
        if (control_.StopRequested())
            return kDc42Stopped;
        Enter(root);
        while (!stack_.empty()) {
            const AcceleratedFrame frame = stack_.back();
            BlockInstance& block = index_.block(frame.block);
            if (frame.nextEntry >= UpstreamCount(block)) {
                block.Comp_traite = 0;
                stack_.pop_back();
                continue;
            }
            ++stack_.back().nextEntry;
            TYPE_LIEN& entry = block.BLOCS_AMONTS.Liens[frame.nextEntry];
            if (entry.TypeCoupure == 1)
                continue;
            const int sourceIndex = index_.IndexOf(entry.Bloc);
            if (sourceIndex < 0)
                continue;
            BlockInstance& source = index_.block(sourceIndex);
            if (source.Comp_traite) {
                if (mode_ == Mode::MarkLoops && entry.TypeLien == 0)
                    entry.TypeCoupure = 1;
                continue;
            }
            if (IsInitialStep(block) && entry.TypeLien == 1)
                continue;
            if (mode_ == Mode::MarkLoops) {
                if (visited(sourceIndex))
                    continue;
            } else {
                if (source.Rang_gene > block.Rang_gene)
                    continue;
                source.Rang_gene = block.Rang_gene + 1;
            }
            if (control_.StopRequested())
                return kDc42Stopped;
            Enter(sourceIndex);
        }
        return kDc42Ok;
    }

private:
    void Enter(int block)
    {
        index_.block(block).Comp_traite = 1;
        visited_[static_cast<std::size_t>(block)] = true;
        stack_.push_back(AcceleratedFrame{block, 0});
    }

    const ProgramIndex& index_;
    WalkControl& control_;
    Mode mode_;
    std::vector<bool> visited_;
    std::vector<AcceleratedFrame> stack_;
};

// True for the entries the numbering follows.
bool Followed(const BlockInstance& block, const TYPE_LIEN& entry)
{
    return entry.TypeCoupure != 1 && !(IsInitialStep(block) && entry.TypeLien == 1);
}

// Numbers the blocks of the unflagged graph that no unflagged cycle holds: a
// block is numbered once all the blocks it feeds are, then raises its sources.
// Answers which blocks were numbered.
std::vector<bool> NumberAcyclicPart(const ProgramIndex& index)
{
    const auto count = static_cast<std::size_t>(index.blockCount());
    std::vector<int> pendingFed(count, 0); // fed blocks not yet numbered
    for (int b = 0; b < index.blockCount(); ++b) {
        const BlockInstance& block = index.block(b);
        for (int e = 0; e < UpstreamCount(block); ++e) {
            const TYPE_LIEN& entry = block.BLOCS_AMONTS.Liens[e];
            const int source = index.IndexOf(entry.Bloc);
            if (source >= 0 && Followed(block, entry))
                ++pendingFed[static_cast<std::size_t>(source)];
        }
    }
    std::vector<int> ready;
    for (int b = 0; b < index.blockCount(); ++b) {
        if (pendingFed[static_cast<std::size_t>(b)] == 0)
            ready.push_back(b);
    }
    std::vector<bool> numbered(count, false);
    while (!ready.empty()) {
        const int b = ready.back();
        ready.pop_back();
        numbered[static_cast<std::size_t>(b)] = true;
        const BlockInstance& block = index.block(b);
        for (int e = 0; e < UpstreamCount(block); ++e) {
            const TYPE_LIEN& entry = block.BLOCS_AMONTS.Liens[e];
            const int source = index.IndexOf(entry.Bloc);
            if (source < 0 || !Followed(block, entry))
                continue;
            BlockInstance& sourceBlock = index.block(source);
            sourceBlock.Rang_gene = std::max(sourceBlock.Rang_gene, block.Rang_gene + 1);
            if (--pendingFed[static_cast<std::size_t>(source)] == 0)
                ready.push_back(source);
        }
    }
    return numbered;
}

} // namespace

int RunAcceleratedOrder(CompilationState& state, WalkControl& control)
{
    const ProgramIndex& index = state.index;
    if (index.blockCount() == 0)
        return kEmptyProgram;
    if (const int result = BuildUpstreamLists(index))
        return result;
    for (int b = 0; b < index.blockCount(); ++b) {
        index.block(b).Comp_traite = 0;
        index.block(b).Rang_gene = 1;
    }

    UpstreamWalk marking(index, control, UpstreamWalk::Mode::MarkLoops);
    for (int b = 0; b < index.blockCount(); ++b) {
        BlockInstance& block = index.block(b);
        if ((block.Terminal == 1 || IsSink(block)) && !marking.visited(b)) {
            if (const int result = marking.From(b))
                return result;
        }
    }
    if (control.StopRequested())
        return kDc42Stopped;

    const std::vector<bool> numbered = NumberAcyclicPart(index);
    UpstreamWalk ordering(index, control, UpstreamWalk::Mode::Order);
    for (int b = 0; b < index.blockCount(); ++b) {
        if (numbered[static_cast<std::size_t>(b)])
            continue;
        if (const int result = ordering.From(b))
            return result;
    }
    return kDc42Ok;
}

} // namespace compiler

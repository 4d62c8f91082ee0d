// The standard order: depth-first walks up the links from every block, then
// from every terminal block and sink. A walk raises each source's order number
// above the block it feeds and follows every path; a source already on the
// path closes a loop, which is counted and not followed. The walks keep an
// explicit stack, so a chain of 2048 blocks needs no deep recursion.
#include "K52Entries.h"
#include "Passes.h"

namespace compiler {
namespace {

struct Frame {
    int block;
    int nextInput;
};

class StandardWalk {
public:
    StandardWalk(const ProgramIndex& index, WalkControl& control) : index_(index), control_(control)
    {
        stack_.reserve(static_cast<std::size_t>(index.blockCount()) + 1);
    }

    int From(int root)
    {
        stack_.clear();
        if (control_.StopRequested())
            return kDc42Stopped;
        Enter(root);
        while (!stack_.empty()) {
            const Frame frame = stack_.back();
            BlockInstance& block = index_.block(frame.block);
            if (frame.nextInput >= InputCount(block)) {
                block.Comp_traite = 0;
                stack_.pop_back();
                continue;
            }
            ++stack_.back().nextInput;
            const int input = frame.nextInput;
            const E_CNX* cell = block.E_FCT[input].Cnx;
            const void* source = cell ? SourceOf(*cell) : nullptr;
            if (!source)
                continue;
            const int sourceIndex = index_.OwnerOfSource(source);
            if (sourceIndex < 0)
                return kDc42LinkNotFound;
            BlockInstance& sourceBlock = index_.block(sourceIndex);
            if (sourceBlock.Comp_traite) {
                if (control_.CountLoop())
                    return kDc42Stopped;
                continue;
            }
            // The token inputs of an initial step close the chain: not followed.
            if (IsInitialStep(block) && block.E_FCT[input].Type == kKindToken)
                continue;
            sourceBlock.Rang_gene = std::max(sourceBlock.Rang_gene, block.Rang_gene + 1);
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
        stack_.push_back(Frame{block, 0});
    }

    const ProgramIndex& index_;
    WalkControl& control_;
    std::vector<Frame> stack_;
};

} // namespace

int RunStandardOrder(CompilationState& state, WalkControl& control)
{
    const ProgramIndex& index = state.index;
    if (index.blockCount() == 0)
        return kEmptyProgram;
    for (int b = 0; b < index.blockCount(); ++b) {
        index.block(b).Comp_traite = 0;
        index.block(b).Rang_gene = 1;
    }
    StandardWalk walk(index, control);
    for (int b = 0; b < index.blockCount(); ++b) {
        if (const int result = walk.From(b))
            return result;
    }
    for (int b = 0; b < index.blockCount(); ++b) {
        BlockInstance& block = index.block(b);
        if (block.Terminal == 1 || IsSink(block)) {
            if (const int result = walk.From(b))
                return result;
        }
    }
    return kDc42Ok;
}

} // namespace compiler

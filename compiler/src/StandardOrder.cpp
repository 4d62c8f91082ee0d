// The standard order: depth-first walks up the links from every block, then
// from every terminal block and sink. A walk raises each source's order number
// above the block it feeds and follows every path; a source already on the
// path closes a loop, which is counted and not followed.
//
// Following every path costs as much as there are paths, which grows
// exponentially with the length of a chained program. When the followed links
// (all but the token inputs of initial steps) hold no cycle, the walks' result
// is computed instead in one pass over the blocks in topological order: a
// block's final number is one more than the longest run of followed links from
// any block down to it, and the loops the walks would count are the paths that
// reach an initial step through one of its token sources, counted from the
// number of paths into each block. Programs whose followed links hold a cycle
// take the walks, which keep an explicit stack (a chain of 2048 blocks needs no
// deep recursion); a walk entering a block from which no cycle is reached
// going up only raises numbers, so it is not repeated for a number no higher
// than the one it already carried up from there.
#include "K52Entries.h"
#include "Passes.h"

#include <cstdint>
#include <limits>
#include <span>

namespace compiler {
namespace {

struct Frame {
    int block;
    int nextInput;
};

void ResetRanks(const ProgramIndex& index)
{
    for (int b = 0; b < index.blockCount(); ++b) {
        index.block(b).Comp_traite = 0;
        index.block(b).Rang_gene = 1;
    }
}

// Terminal blocks and sinks start a second walk after every block's first.
bool IsExtraRoot(BlockInstance& block)
{
    return block.Terminal == 1 || IsSink(block);
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t product;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<std::uint64_t>::max() : product;
}

// One input's link, from the block up to its source; the token inputs of an
// initial step are looked at (a loop is counted there) but never followed.
struct WalkLink {
    int source;
    bool followed;
};

// The links of every block in input order, looked up once.
class WalkGraph {
public:
    int Build(const ProgramIndex& index)
    {
        const int count = index.blockCount();
        first_.assign(static_cast<std::size_t>(count) + 1, 0);
        links_.clear();
        for (int b = 0; b < count; ++b) {
            first_[static_cast<std::size_t>(b)] = static_cast<int>(links_.size());
            const BlockInstance& block = index.block(b);
            const bool found = ForEachLinkedInput(index, block, [&](int input, int sourceIndex) {
                const bool token = IsInitialStep(block) && block.E_FCT[input].Type == kKindToken;
                links_.push_back(WalkLink{sourceIndex, !token});
            });
            if (!found)
                return kDc42LinkNotFound;
        }
        first_[static_cast<std::size_t>(count)] = static_cast<int>(links_.size());
        return kDc42Ok;
    }

    int blockCount() const { return static_cast<int>(first_.size()) - 1; }

    std::span<const WalkLink> LinksOf(int block) const
    {
        const auto begin = static_cast<std::size_t>(first_[static_cast<std::size_t>(block)]);
        const auto end = static_cast<std::size_t>(first_[static_cast<std::size_t>(block) + 1]);
        return std::span<const WalkLink>(links_).subspan(begin, end - begin);
    }

    // Every block before its sources along the followed links; fewer than
    // all blocks when those links hold a cycle.
    std::vector<int> TopologicalOrder() const
    {
        std::vector<int> feeding(static_cast<std::size_t>(blockCount()), 0); // followed links into the source
        for (const WalkLink& link : links_) {
            if (link.followed)
                ++feeding[static_cast<std::size_t>(link.source)];
        }
        std::vector<int> order;
        order.reserve(feeding.size());
        for (int b = 0; b < blockCount(); ++b) {
            if (feeding[static_cast<std::size_t>(b)] == 0)
                order.push_back(b);
        }
        for (std::size_t next = 0; next < order.size(); ++next) {
            for (const WalkLink& link : LinksOf(order[next])) {
                if (link.followed && --feeding[static_cast<std::size_t>(link.source)] == 0)
                    order.push_back(link.source);
            }
        }
        return order;
    }

private:
    std::vector<int> first_;
    std::vector<WalkLink> links_;
};

class StandardWalk {
public:
    // `settled`: the blocks whose walks are not repeated for a number they
    // already carried (see BlocksReachingNoCycle), or null for none.
    StandardWalk(const ProgramIndex& index, WalkControl& control, const std::vector<bool>* settled)
        : index_(index), control_(control), settled_(settled)
    {
        stack_.reserve(static_cast<std::size_t>(index.blockCount()) + 1);
        if (settled_)
            carried_.assign(static_cast<std::size_t>(index.blockCount()), 0);
    }

    int From(int root)
    {
        stack_.clear();
        if (control_.StopRequested())
            return kDc42Stopped;
        if (AlreadyCarried(root))
            return kDc42Ok;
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
            if (AlreadyCarried(sourceIndex))
                continue;
            Enter(sourceIndex);
        }
        return kDc42Ok;
    }

private:
    // Whether a walk from a settled block would repeat one that already
    // carried at least its number up; otherwise notes the number it carries.
    bool AlreadyCarried(int block)
    {
        if (!settled_ || !(*settled_)[static_cast<std::size_t>(block)])
            return false;
        int& carried = carried_[static_cast<std::size_t>(block)];
        const int rank = index_.block(block).Rang_gene;
        if (rank <= carried)
            return true;
        carried = rank;
        return false;
    }

    void Enter(int block)
    {
        index_.block(block).Comp_traite = 1;
        stack_.push_back(Frame{block, 0});
    }

    const ProgramIndex& index_;
    WalkControl& control_;
    const std::vector<bool>* settled_;
    std::vector<int> carried_; // the highest number a walk carried up from each settled block
    std::vector<Frame> stack_;
};


// The blocks from which no cycle of links (followed or not) is reached going
// up. A walk entering one never meets a block on its path there: it counts no
// loop and only raises numbers, each to at least the entry number plus its
// distance, so a second walk from it with no higher number changes nothing.
// Strongly connected components (Tarjan, with an explicit stack): a component
// is settled when it is one block without a link to itself whose sources are
// all settled, which the components found before it tell.
std::vector<bool> BlocksReachingNoCycle(const WalkGraph& graph)
{
    const auto count = static_cast<std::size_t>(graph.blockCount());
    std::vector<int> found(count, -1), low(count, 0);
    std::vector<bool> open(count, false), settled(count, false);
    std::vector<int> component;
    struct Visit {
        int block;
        std::size_t nextLink;
    };
    std::vector<Visit> visits;
    int counter = 0;
    const auto discover = [&](int block) {
        const auto b = static_cast<std::size_t>(block);
        found[b] = low[b] = counter++;
        component.push_back(block);
        open[b] = true;
        visits.push_back(Visit{block, 0});
    };
    for (int root = 0; root < graph.blockCount(); ++root) {
        if (found[static_cast<std::size_t>(root)] >= 0)
            continue;
        discover(root);
        while (!visits.empty()) {
            const int block = visits.back().block;
            const auto b = static_cast<std::size_t>(block);
            const std::span<const WalkLink> links = graph.LinksOf(block);
            if (visits.back().nextLink < links.size()) {
                const int source = links[visits.back().nextLink++].source;
                const auto s = static_cast<std::size_t>(source);
                if (found[s] < 0)
                    discover(source);
                else if (open[s])
                    low[b] = std::min(low[b], found[s]);
                continue;
            }
            visits.pop_back();
            if (!visits.empty()) {
                const auto caller = static_cast<std::size_t>(visits.back().block);
                low[caller] = std::min(low[caller], low[b]);
            }
            if (low[b] != found[b])
                continue;
            bool alone = component.back() == block;
            for (const WalkLink& link : links)
                alone = alone && link.source != block && settled[static_cast<std::size_t>(link.source)];
            int member;
            do {
                member = component.back();
                component.pop_back();
                open[static_cast<std::size_t>(member)] = false;
                settled[static_cast<std::size_t>(member)] = alone;
            } while (member != block);
        }
    }
    return settled;
}

// The loops the walks on every path would count over an acyclic graph of
// followed links: at an initial step u reached on a path, each token input
// whose source s is on that path. Such paths run from a root down to s, then
// from s down to u: their number is (walks reaching s) x (paths from s to u).
std::uint64_t CountLoopEncounters(const ProgramIndex& index, const WalkGraph& graph, const std::vector<int>& order)
{
    const auto count = static_cast<std::size_t>(graph.blockCount());
    std::vector<std::uint64_t> reaching; // walks arriving at a block, one per root and path
    std::vector<std::uint64_t> toStep(count);
    std::uint64_t loops = 0;
    for (int u = 0; u < graph.blockCount(); ++u) {
        bool hasTokenLink = false;
        for (const WalkLink& link : graph.LinksOf(u))
            hasTokenLink = hasTokenLink || !link.followed;
        if (!hasTokenLink)
            continue;
        if (reaching.empty()) {
            reaching.assign(count, 0);
            for (const int b : order) {
                auto& here = reaching[static_cast<std::size_t>(b)];
                here = SaturatingAdd(here, IsExtraRoot(index.block(b)) ? 2 : 1);
                for (const WalkLink& link : graph.LinksOf(b)) {
                    if (link.followed) {
                        auto& there = reaching[static_cast<std::size_t>(link.source)];
                        there = SaturatingAdd(there, here);
                    }
                }
            }
        }
        // Paths from each block down to u, sources before the blocks they feed.
        for (auto b = order.rbegin(); b != order.rend(); ++b) {
            std::uint64_t paths = *b == u ? 1 : 0;
            for (const WalkLink& link : graph.LinksOf(*b)) {
                if (link.followed)
                    paths = SaturatingAdd(paths, toStep[static_cast<std::size_t>(link.source)]);
            }
            toStep[static_cast<std::size_t>(*b)] = paths;
        }
        for (const WalkLink& link : graph.LinksOf(u)) {
            if (!link.followed) {
                const auto s = static_cast<std::size_t>(link.source);
                loops = SaturatingAdd(loops, SaturatingMultiply(reaching[s], toStep[s]));
            }
        }
    }
    return loops;
}

// Every block's walk, then every terminal block's and sink's.
int RunWalks(const ProgramIndex& index, WalkControl& control, const std::vector<bool>* settled)
{
    ResetRanks(index);
    StandardWalk walk(index, control, settled);
    for (int b = 0; b < index.blockCount(); ++b) {
        if (const int result = walk.From(b))
            return result;
    }
    for (int b = 0; b < index.blockCount(); ++b) {
        if (IsExtraRoot(index.block(b))) {
            if (const int result = walk.From(b))
                return result;
        }
    }
    return kDc42Ok;
}

} // namespace

int RunStandardOrderOnEveryPath(CompilationState& state, WalkControl& control)
{
    if (state.index.blockCount() == 0)
        return kEmptyProgram;
    return RunWalks(state.index, control, nullptr);
}

int RunStandardOrder(CompilationState& state, WalkControl& control)
{
    const ProgramIndex& index = state.index;
    if (index.blockCount() == 0)
        return kEmptyProgram;
    if (control.StopRequested())
        return kDc42Stopped;
    WalkGraph graph;
    if (const int result = graph.Build(index))
        return result;
    const std::vector<int> order = graph.TopologicalOrder();
    if (order.size() != static_cast<std::size_t>(index.blockCount())) {
        const std::vector<bool> settled = BlocksReachingNoCycle(graph);
        return RunWalks(index, control, &settled);
    }

    ResetRanks(index);
    if (control.CountLoops(CountLoopEncounters(index, graph, order)))
        return kDc42Stopped;
    for (const int b : order) {
        if (control.StopRequested())
            return kDc42Stopped;
        const int rank = index.block(b).Rang_gene;
        for (const WalkLink& link : graph.LinksOf(b)) {
            BlockInstance& source = index.block(link.source);
            if (link.followed)
                source.Rang_gene = std::max(source.Rang_gene, rank + 1);
        }
    }
    return kDc42Ok;
}

} // namespace compiler

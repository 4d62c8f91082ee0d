/*
 * Answers the edit view's questions about links and placement from the values passed in: whether
 * two pins may be joined, how a new link is drawn, which terminal a block meets and where a block
 * can go. No state is kept between calls, so the order of calls is free. A refused link gives a
 * message number and an allowed one 0; a search without result gives an empty optional.
 */
#include "views/IhmEditViewRules.h"

#include "gfx/GfxRect.h"

namespace editview {

std::uint32_t CheckLinkRule(const PinFacts& start, const PinFacts& target, int editState)
{
    constexpr int kMovingLinkEnd = 7;
    if (start.input && target.input)
        return kMsgTwoInputs;
    if (!start.input && !target.input)
        return kMsgTwoOutputs;
    // The kinds come before the connection: an ANA output on a taken TOR
    // input says the kinds differ.
    if (start.kind != target.kind)
        return kMsgPinKinds;
    // From here one pin is an input and the other an output. Only the input's connection counts,
    // so an output that already has links can take another.
    if (!start.input)
        return target.connected ? kMsgInputTaken : 0;
    if (!start.connected || editState == kMovingLinkEnd)
        return 0;
    return kMsgInputTaken;
}

bool ChooseLinkWiring(bool viewWired, const OutputLinks& output)
{
    // A first link that says false still decides; only its absence lets the list, then the view,
    // choose.
    if (output.firstLinkWired)
        return *output.firstLinkWired;
    if (output.hasList)
        return output.listWired;
    return viewWired;
}

std::optional<std::size_t> ChooseTerminal(const BaseRect& block, bool inputBlock,
                                          const std::vector<TerminalCandidate>& terminals)
{
    std::optional<std::size_t> best;
    long long bestArea = 0;
    for (std::size_t i = 0; i < terminals.size(); ++i) {
        const TerminalCandidate& terminal = terminals[i];
        if (!terminal.free || terminal.input != inputBlock)
            continue;
        const BaseRect common = gfx::IntersectRect(block, terminal.rect);
        const long long area = static_cast<long long>(common.right - common.left) * (common.bottom - common.top);
        // Strictly greater: a terminal with no common area is not chosen, and of two equal areas
        // the earlier one stays.
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

BasePoint RefusedBlockTopLeft(const BaseRect& block, const BaseRect& terminal, bool inputTerminal)
{
    // A terminal 20 wide gives a step of 45: a block at left 100 goes to 145 for an input
    // terminal, to 55 for an output.
    const int step = 2 * (terminal.right - terminal.left) + 5;
    return {block.left + (inputTerminal ? step : -step), terminal.top};
}

std::optional<BasePoint> FirstFreePlace(const BaseRect& block, BasePoint start, int inwards, int step,
                                        const BaseRect& sheet, const std::function<bool(const BaseRect&)>& free)
{
    const int width = block.right - block.left;
    const int height = block.bottom - block.top;
    if (step <= 0 || width <= 0 || height <= 0)
        return std::nullopt;
    const auto freeInRow = [&](int top) -> std::optional<BasePoint> {
        // The sign of inwards sets the direction, and zero would never leave the row. A place may
        // still overhang the sheet's side.
        for (int left = start.x; left + width > sheet.left && left < sheet.right; left += inwards * step) {
            const BaseRect at{left, top, left + width, top + height};
            if (free(at))
                return BasePoint{left, top};
        }
        return std::nullopt;
    };
    // Rows alternate outwards from the start: with y 100 and step 10 they are 100, 110, 90, 120,
    // 80. The search ends once both directions have left the sheet.
    for (int distance = 0;; distance += step) {
        const int below = start.y + distance;
        const int above = start.y - distance;
        const bool belowOnSheet = below + height <= sheet.bottom;
        const bool aboveOnSheet = above >= sheet.top;
        if (!belowOnSheet && !aboveOnSheet)
            return std::nullopt;
        if (belowOnSheet)
            if (auto place = freeInRow(below))
                return place;
        if (distance > 0 && aboveOnSheet)
            if (auto place = freeInRow(above))
                return place;
    }
}

}  // namespace editview

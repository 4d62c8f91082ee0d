// The decisions of the program edit view that need no window: whether two
// pins may be joined, which wiring mode a new link takes, and which
// terminal a dropped input or output block goes to. The view gathers the
// facts from its graphics and acts on the answer.
#pragma once

#include "base/BaseTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace editview {

// Messages of the link rules.
inline constexpr std::uint32_t kMsgPinKinds = 37004;
inline constexpr std::uint32_t kMsgTwoInputs = 37005;
inline constexpr std::uint32_t kMsgTwoOutputs = 37006;
inline constexpr std::uint32_t kMsgInputTaken = 37007;

// What the rules look at of one end of a link being drawn.
struct PinFacts {
    bool input = false;     // group 1; outputs and parameter outputs are not
    int kind = 0;           // the pin's model kind
    bool connected = false;
};

// 0 when the link start and the target may be joined, else the number of
// the message that says why not. While a link end is moved (edit state 7)
// the start may be the input this very link holds.
std::uint32_t CheckLinkRule(const PinFacts& start, const PinFacts& target, int editState);

// What a new link's output already carries.
struct OutputLinks {
    bool hasList = false;
    bool listWired = true;                 // the list's mode
    std::optional<bool> firstLinkWired;    // the mode of its first link, when linked
};
// Every link leaving one output has the same mode: the output's links
// decide, the view's mode only for an output without any.
bool ChooseLinkWiring(bool viewWired, const OutputLinks& output);

// One terminal a dropped block lies on.
struct TerminalCandidate {
    BaseRect rect;
    bool free = true;      // no block attached yet
    bool input = true;
};
// The free terminal of the block's direction with the largest overlap,
// the first on a tie; nullopt when none overlaps.
std::optional<std::size_t> ChooseTerminal(const BaseRect& block, bool inputBlock,
                                          const std::vector<TerminalCandidate>& terminals);

// Where a block a terminal did not take goes: away from the edge by twice
// the terminal's width and 5 more, aligned with the terminal's top.
BasePoint RefusedBlockTopLeft(const BaseRect& block, const BaseRect& terminal, bool inputTerminal);

// The first top-left corner, from `start`, where the block's rectangle is
// `free`: along `start`'s row away from the edge (`inwards` +1 rightwards,
// -1 leftwards), then along the rows below and above it in turn, `step`
// apart, as far as the sheet goes; nullopt when none is.
std::optional<BasePoint> FirstFreePlace(const BaseRect& block, BasePoint start, int inwards, int step,
                                        const BaseRect& sheet, const std::function<bool(const BaseRect&)>& free);

}  // namespace editview

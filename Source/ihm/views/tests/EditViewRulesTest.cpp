// The edit view's decisions without a window: which pins may be joined,
// which wiring mode a new link takes and which terminal a dropped block
// goes to.
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/GfxRect.h"
#include "views/IhmEditViewRules.h"

using namespace editview;

namespace {
// The first two are pin kinds, the other three edit states passed to CheckLinkRule.
constexpr int kLogic = 2;
constexpr int kAnalog = 5;
constexpr int kIdle = 0;
constexpr int kDrawing = 4;
constexpr int kMovingEnd = 7;
}  // namespace

// The checks run in a fixed order: same direction, then differing kinds, then an input already
// taken. Cases that break two rules at once pin down which message wins.
TEST(EditViewRules, LinkRulesRefuseInOrderAndLetAMovedLinkKeepItsInput)
{
    struct Case {
        const char* what;
        PinFacts start;
        PinFacts target;
        int state;
        std::uint32_t expected;
    };
    // The fields are: is an input, pin kind, already linked.
    const PinFacts freeIn{true, kLogic, false};
    const PinFacts takenIn{true, kLogic, true};
    const PinFacts out{false, kLogic, false};
    const PinFacts linkedOut{false, kLogic, true};
    const PinFacts anaOut{false, kAnalog, false};
    // An output against the analog output differs in kind as well, yet reports two outputs. State
    // 7 excuses a taken input only as the start pin; as the target it is still refused.
    const Case cases[] = {
        {"output to free input", out, freeIn, kDrawing, 0},
        {"linked output to free input (fan-out)", linkedOut, freeIn, kDrawing, 0},
        {"free input to output", freeIn, out, kDrawing, 0},
        {"two inputs", freeIn, takenIn, kDrawing, kMsgTwoInputs},
        {"two outputs", out, linkedOut, kDrawing, kMsgTwoOutputs},
        {"output to parameter output (both outputs)", out, {false, kAnalog, false}, kDrawing, kMsgTwoOutputs},
        {"ANA to TOR before the connection check", anaOut, takenIn, kDrawing, kMsgPinKinds},
        {"output to taken input", out, takenIn, kDrawing, kMsgInputTaken},
        {"output to taken input while moving an end", out, takenIn, kMovingEnd, kMsgInputTaken},
        {"taken input to output", takenIn, out, kDrawing, kMsgInputTaken},
        {"taken input to output while moving its link's end", takenIn, out, kMovingEnd, 0},
        {"taken input to output when idle", takenIn, out, kIdle, kMsgInputTaken},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckLinkRule(c.start, c.target, c.state), c.expected) << c.what;
}

// The first link decides if there is one, then the output's list, and the view's own mode only
// when there is no list. So a wired view with a wired list still gives a textual link when the
// first link is textual.
TEST(EditViewRules, TheOutputsLinksDecideTheWiringModeOfANewLink)
{
    struct Case {
        const char* what;
        bool viewWired;
        OutputLinks output;
        bool expected;
    };
    const Case cases[] = {
        {"no list: the view's wired", true, {}, true},
        {"no list: the view's textual", false, {}, false},
        {"an empty textual list", true, {true, false, std::nullopt}, false},
        {"an empty wired list", false, {true, true, std::nullopt}, true},
        {"a textual first link", true, {true, true, false}, false},
        {"a wired first link", false, {true, false, true}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseLinkWiring(c.viewWired, c.output), c.expected) << c.what;
}

TEST(EditViewRules, TheFreeTerminalOfTheBlocksDirectionWithTheLargestOverlapIsChosen)
{
    // The block is 50 by 43. In the first case the terminals share 15 by 23 and 15 by 33 with it,
    // so index 1 wins; in the tie both share 15 by 33 and the lower index stays.
    const BaseRect block{100, 100, 150, 143};
    struct Case {
        const char* what;
        bool inputBlock;
        std::vector<TerminalCandidate> terminals;
        std::optional<std::size_t> expected;
    };
    // After the rectangle come two flags, free and input terminal, both true when left out. In the
    // last case the edges meet at x = 100, which leaves a shared width of zero.
    const Case cases[] = {
        {"larger overlap wins", true, {{{60, 80, 115, 123}}, {{60, 110, 115, 153}}}, 1},
        {"first on a tie", true, {{{60, 90, 115, 133}}, {{60, 110, 115, 153}}}, 0},
        {"an occupied terminal is never chosen", true, {{{60, 110, 115, 153}, false}, {{60, 80, 115, 105}}}, 1},
        {"an output block on an input terminal stays", false, {{{60, 110, 115, 153}, true, true}}, std::nullopt},
        {"an output block takes the output terminal", false,
         {{{60, 110, 115, 153}, true, true}, {{140, 100, 195, 143}, true, false}}, 1},
        {"touching only is no overlap", true, {{{45, 100, 100, 143}}}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseTerminal(block, c.inputBlock, c.terminals), c.expected) << c.what;
}

// The terminal is 55 wide, so the shift is 2 * 55 + 5 = 115, counted from the block's own left
// edge: 100 + 115 = 215 from an input terminal, 600 - 115 = 485 from an output one. The top
// becomes the terminal's 65.
TEST(EditViewRules, ARefusedBlockMovesTwiceTheTerminalWidthAndFiveInwardsToTheTerminalsTop)
{
    const BaseRect terminal{66, 65, 121, 108};
    EXPECT_EQ(RefusedBlockTopLeft({100, 70, 143, 113}, terminal, true), (BasePoint{215, 65}));
    EXPECT_EQ(RefusedBlockTopLeft({600, 70, 643, 113}, {611, 65, 666, 108}, false), (BasePoint{485, 65}));
}

// Taken places are blocks standing on the sheet; the block is 40 by 40.
TEST(EditViewRules, ARefusedBlockGoesOnToTheNearestPlaceClearOfTheOthers)
{
    const BaseRect sheet{100, 20, 500, 300};
    const BaseRect block{0, 0, 40, 40};
    struct Case {
        const char* what;
        BasePoint start;
        int inwards;
        std::vector<BaseRect> taken;
        std::optional<BasePoint> expected;
    };
    // Places are tried in steps of 10, along the row first. From x = 140 the block is clear of the
    // neighbour at 200, where edges only touch. With the row at 60 full, 20 and 100 are equally
    // near and the lower row wins. From 100, the row above is clear at 50 (distance 50), the one
    // below only at 160 (distance 60).
    const Case cases[] = {
        {"the place itself when free", {140, 60}, 1, {{300, 60, 340, 100}}, BasePoint{140, 60}},
        {"past a neighbour on the row", {140, 60}, 1, {{150, 50, 200, 90}}, BasePoint{200, 60}},
        {"leftwards from an output terminal", {400, 60}, -1, {{380, 60, 440, 100}}, BasePoint{340, 60}},
        {"a full row: the first clear row below", {100, 60}, 1, {{100, 60, 500, 100}}, BasePoint{100, 100}},
        {"a nearer clear row above before a farther one below", {100, 100}, 1, {{100, 95, 500, 160}},
         BasePoint{100, 50}},
        {"touching the sheet's bottom row", {100, 260}, 1, {{100, 250, 500, 300}}, BasePoint{100, 210}},
        {"the whole sheet taken", {100, 60}, 1, {sheet}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto free = [&](const BaseRect& rect) {
            // The union equals the sheet only when the place lies wholly inside it; starting at
            // 260, a row further down would pass the bottom at 300, so the search must go up to
            // 210.
            if (gfx::UnionRect(sheet, rect) != sheet)
                return false;
            for (const BaseRect& taken : c.taken)
                if (!gfx::IsRectEmpty(gfx::IntersectRect(rect, taken)))
                    return false;
            return true;
        };
        EXPECT_EQ(FirstFreePlace(block, c.start, c.inwards, 10, sheet, free), c.expected) << c.what;
    }
}

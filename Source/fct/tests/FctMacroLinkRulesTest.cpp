// The links a macro's own view accepts, one row per rule and outcome.
#include "fct/FctMacroLinkRules.h"

#include <gtest/gtest.h>

namespace {

using Role = MacroLinkPin::Role;

// The defaults describe a free pin of kind 2, so a row spells out only what its rule looks at. Two
// pins built with defaults share a kind, which keeps the kind check from deciding a row meant for
// another rule.
MacroLinkPin Pin(Role role, int kind = 2, bool connected = false, bool exposed = false)
{
    return MacroLinkPin{role, kind, connected, exposed};
}

// The direction of the drawing is part of a case: start is the pin the link is drawn from, other
// the pin it reaches. The same two roles therefore appear both ways round, as with a block input
// and a macro input point.
struct LinkCase {
    const char* what;
    MacroLinkPin start;
    MacroLinkPin other;
    bool accepted;
    // The texts expected, in the order they are reported. Accepted rows expect none.
    std::vector<std::uint32_t> messages;
};

// Inside the macro's view a macro output point counts as an input and a macro input point as an
// output, hence the first two rows. A linked block input is refused from either side, while a
// linked block output may still feed a macro output point. An exposed block output drawn to a
// bound macro output point breaks two rules and expects two texts.
const LinkCase kCases[] = {
    {"input to input", Pin(Role::BlockInput), Pin(Role::MacroOutputPoint), false, {kTextLinkInputToInput}},
    {"output to output", Pin(Role::BlockOutput), Pin(Role::MacroInputPoint), false, {kTextLinkOutputToOutput}},
    {"kinds differ", Pin(Role::BlockOutput, 2), Pin(Role::BlockInput, 5), false, {kTextLinkKindsDiffer}},
    {"macro input to macro output", Pin(Role::MacroInputPoint, 6), Pin(Role::MacroOutputPoint, 6), false,
     {kTextLinkMacroInToMacroOut}},
    // Rule 4: drawing from a block input.
    {"block input already linked", Pin(Role::BlockInput, 2, true), Pin(Role::BlockOutput), false,
     {kTextLinkInputTaken}},
    {"block input already a macro input", Pin(Role::BlockInput, 2, false, true), Pin(Role::MacroInputPoint), false,
     {kTextLinkInputTaken}},
    {"block input to a bound macro input", Pin(Role::BlockInput), Pin(Role::MacroInputPoint, 2, true), false,
     {kTextMacroInputTaken}},
    {"block input to a free macro input", Pin(Role::BlockInput), Pin(Role::MacroInputPoint), true, {}},
    // Rule 5: drawing from a macro output point.
    {"bound macro output", Pin(Role::MacroOutputPoint, 5, true), Pin(Role::BlockOutput, 5), false,
     {kTextMacroOutputTaken}},
    {"macro output to an exposed block output", Pin(Role::MacroOutputPoint), Pin(Role::BlockOutput, 2, false, true),
     false, {kTextBlockOutputTwoMacroOutputs}},
    {"macro output to a linked block output", Pin(Role::MacroOutputPoint), Pin(Role::BlockOutput, 2, true), true,
     {}},
    // Rule 6: drawing from a macro input point.
    {"bound macro input", Pin(Role::MacroInputPoint, 2, true), Pin(Role::BlockInput), false,
     {kTextMacroInputTaken}},
    {"macro input to a linked block input", Pin(Role::MacroInputPoint), Pin(Role::BlockInput, 2, true), false,
     {kTextLinkInputTaken}},
    {"macro input to an exposed block input", Pin(Role::MacroInputPoint), Pin(Role::BlockInput, 2, false, true),
     false, {kTextLinkInputTaken}},
    {"macro input to a free block input", Pin(Role::MacroInputPoint), Pin(Role::BlockInput), true, {}},
    // Rule 7: drawing from a block output; the first refusal does not end
    // the checks.
    {"exposed output to a free macro output", Pin(Role::BlockOutput, 2, false, true), Pin(Role::MacroOutputPoint),
     false, {kTextBlockOutputTwoMacroOutputs}},
    {"exposed output to a bound macro output", Pin(Role::BlockOutput, 2, false, true),
     Pin(Role::MacroOutputPoint, 2, true), false, {kTextBlockOutputTwoMacroOutputs, kTextMacroOutputTaken}},
    {"output to a bound macro output", Pin(Role::BlockOutput), Pin(Role::MacroOutputPoint, 2, true), false,
     {kTextMacroOutputTaken}},
    {"output to a linked input", Pin(Role::BlockOutput), Pin(Role::BlockInput, 2, true), false,
     {kTextLinkInputTaken}},
    {"exposed output to a free input", Pin(Role::BlockOutput, 2, false, true), Pin(Role::BlockInput), true, {}},
    {"output to a free macro output", Pin(Role::BlockOutput, 6), Pin(Role::MacroOutputPoint, 6), true, {}},
};

TEST(FctMacroLinkRules, EachRuleRefusesWithItsTexts)
{
    for (const LinkCase& c : kCases) {
        // A new list for each row, so that texts left by one row cannot count in the next.
        std::vector<std::uint32_t> messages;
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's
        // label tells which one failed.
        EXPECT_EQ(CheckMacroLink(c.start, c.other, messages), c.accepted) << c.what;
        // Whole lists are compared, so an extra, missing or reordered text fails even where the
        // verdict is right.
        EXPECT_EQ(messages, c.messages) << c.what;
    }
}

}  // namespace

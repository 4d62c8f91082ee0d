/*
 * Decides whether a link may be drawn between two pins and collects the text ids that explain a
 * refusal. Rules that hold for any pair come first: opposite directions, equal kinds, and not two
 * connexion points. The role of the starting pin then selects which occupancy checks apply. The
 * pins are only read, so making the link is left to the caller.
 */
#include "fct/FctMacroLinkRules.h"

namespace {

using Role = MacroLinkPin::Role;

bool Refuse(std::vector<std::uint32_t>& messages, std::uint32_t text)
{
    messages.push_back(text);
    return false;
}

// An exposed pin counts as occupied even without a link inside the macro.
bool Taken(const MacroLinkPin& pin)
{
    return pin.connected || pin.exposed;
}

}  // namespace

bool CheckMacroLink(const MacroLinkPin& start, const MacroLinkPin& other, std::vector<std::uint32_t>& messages)
{
    if (start.IsSheetInput() && other.IsSheetInput())
        return Refuse(messages, kTextLinkInputToInput);
    if (!start.IsSheetInput() && !other.IsSheetInput())
        return Refuse(messages, kTextLinkOutputToOutput);
    if (start.kind != other.kind)
        return Refuse(messages, kTextLinkKindsDiffer);
    if (start.IsConnexionPoint() && other.IsConnexionPoint())
        return Refuse(messages, kTextLinkMacroInToMacroOut);

    switch (start.role) {
    case Role::BlockInput:
        if (Taken(start))
            return Refuse(messages, kTextLinkInputTaken);
        if (other.IsConnexionPoint() && other.connected)
            return Refuse(messages, kTextMacroInputTaken);
        return true;
    case Role::MacroOutputPoint:
        if (start.connected)
            return Refuse(messages, kTextMacroOutputTaken);
        if (!other.IsConnexionPoint() && other.exposed)
            return Refuse(messages, kTextBlockOutputTwoMacroOutputs);
        return true;
    case Role::MacroInputPoint:
        if (start.connected)
            return Refuse(messages, kTextMacroInputTaken);
        if (!other.IsConnexionPoint() && Taken(other))
            return Refuse(messages, kTextLinkInputTaken);
        return true;
    case Role::BlockOutput:
        break;
    }

    // Unlike the other roles, a block output can report two reasons: if it is already exposed and
    // the target point is connected, both messages are added.
    bool accepted = true;
    if (start.exposed && other.IsConnexionPoint()) {
        messages.push_back(kTextBlockOutputTwoMacroOutputs);
        accepted = false;
    }
    if (other.IsConnexionPoint() && other.connected)
        return Refuse(messages, kTextMacroOutputTaken);
    if (!other.IsConnexionPoint() && Taken(other))
        return Refuse(messages, kTextLinkInputTaken);
    return accepted;
}

// Whether a link drawn in a macro's own view may join two pins. A macro's
// pins appear there as connection points on the sheet's edges: an input of
// the macro feeds inner blocks (it acts as an output on the sheet), an
// output of the macro is fed by one inner block output. Every inner block
// pin may stand for one macro pin at most, and an inner input has one
// source, whether a link or a macro pin. The rules only look at what the
// view knows of each pin, so that they can be checked without a view.
#pragma once

#include <cstdint>
#include <vector>

struct MacroLinkPin {
    enum class Role {
        BlockInput,
        BlockOutput,
        MacroInputPoint,   // a macro input's connection point (a source on the sheet)
        MacroOutputPoint,  // a macro output's connection point (a destination on the sheet)
    };
    Role role = Role::BlockInput;
    int kind = 2;            // pin kind: 2 logic, 3 SFC flow, 5 and 6 analogue
    bool connected = false;  // carries a link (a connection point: bound to a macro pin)
    bool exposed = false;    // a block pin that already stands for a macro pin

    bool IsConnexionPoint() const { return role == Role::MacroInputPoint || role == Role::MacroOutputPoint; }
    // Inputs on the sheet take a source: block inputs and macro output points.
    bool IsSheetInput() const { return role == Role::BlockInput || role == Role::MacroOutputPoint; }
};

inline constexpr std::uint32_t kTextLinkInputToInput = 37005;
inline constexpr std::uint32_t kTextLinkOutputToOutput = 37006;
inline constexpr std::uint32_t kTextLinkKindsDiffer = 37004;
inline constexpr std::uint32_t kTextLinkInputTaken = 37007;
inline constexpr std::uint32_t kTextLinkMacroInToMacroOut = 37659;
inline constexpr std::uint32_t kTextMacroOutputTaken = 37660;
inline constexpr std::uint32_t kTextBlockOutputTwoMacroOutputs = 37661;
inline constexpr std::uint32_t kTextMacroInputTaken = 37662;

// Checks a link from the pin where drawing started to another pin. The
// texts to show are appended to `messages` in order; a block output that
// already stands for a macro output is reported and the remaining checks
// still run, so one gesture may report two texts.
bool CheckMacroLink(const MacroLinkPin& start, const MacroLinkPin& other, std::vector<std::uint32_t>& messages);

// Test support for the front panel: a started simulated controller with the
// front panel, keys pressed as the loader presses them, and the screen as text.
#pragma once

#include <string>

#include "FrontPanel.h"
#include "PanelCore.h"
#include "SimTest.h"

namespace simu::panel::test {

// Bank-17 cells as ASCII (other codes as \xNN), cells of another bank as
// [bank:NN]; a line without its trailing spaces.
// `built`: the screen as the panel built it, before the cursor overlay.
inline std::string Cell_Text(unsigned cell, bool built = false)
{
    char buffer[16];
    const std::uint8_t code = built ? IS144_Ecran_Old[cell] : IS144_Ecran[cell];
    const std::uint8_t bank = built ? IS144_Bank_Old[cell] : IS144_Bank[cell];
    if (bank != kBankText)
        std::snprintf(buffer, sizeof buffer, "[%u:%02X]", bank, code);
    else if (code >= 32 && code < 127)
        std::snprintf(buffer, sizeof buffer, "%c", code);
    else
        std::snprintf(buffer, sizeof buffer, "\\x%02X", code);
    return buffer;
}

inline std::string Line(unsigned line, bool built = false)
{
    std::string text;
    for (unsigned c = 0; c < 18; ++c)
        text += Cell_Text(line * 18 + c, built);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

inline std::string Cells(unsigned from, unsigned count)
{
    std::string text;
    for (unsigned c = from; c < from + count && c < 72; ++c)
        text += Cell_Text(c);
    return text;
}

inline std::string Built_Line(unsigned line)
{
    return Line(line, true);
}

class PanelTest : public simu::test::SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        Set_Panel(&Front_Panel());
    }
    // A controller with the given status after initialisation.
    // A loaded (empty) program, so RUN holds.
    void Start(std::uint32_t status = kRun)
    {
        W8(kProgramLoaded, kProgramLoadedMark);
        Initialise();
        SetStatus((Status() & ~kRun) | status);
    }
    // One simulator step with `keys` held (0 = none).
    static void Hold(std::uint8_t keys)
    {
        IS147_ToucheSim = keys;
        Step();
    }
    // Pressed for one step and released for one.
    static void Press(std::uint8_t keys)
    {
        Hold(keys);
        Hold(0);
    }
    static void Press_All(std::initializer_list<std::uint8_t> keys)
    {
        for (std::uint8_t key : keys)
            Press(key);
    }
};

}  // namespace simu::panel::test

// The front panel driven by keys, read from its screen (English build).
#include "PanelTest.h"

namespace simu::panel::test {
namespace {

using Screen = std::vector<std::string>;

// Reads the four visible lines after key presses, with the cursor overlay included, so the list
// arrow appears in the expected text. Press runs one step with the key held and one without, while
// Hold runs a single step and shows what lies between. The later tests also look at the status
// word and at the state number.
Screen Lines()
{
    return {Line(0), Line(1), Line(2), Line(3)};
}

TEST_F(PanelTest, MainMenuScrollsAndReturnsHome)
{
    Start();
    EXPECT_EQ(Etat_courant, 0);
    Press(kOk);
    Press(0);
    EXPECT_EQ(Etat_courant, 4);
    EXPECT_EQ(Lines(), (Screen{"MENU:         1/ 5", "\\xC7PARAMETER", " RUN/STOP", " SYSTEM"}));
    // A heading and three items fit on the screen, so going from item 1 to item 4 scrolls the list
    // to items 2 to 4.
    Press_All({kDown, kDown, kDown});
    EXPECT_EQ(Lines(), (Screen{"MENU:         4/ 5", " RUN/STOP", " SYSTEM", "\\xC7INTERFACE"}));
    Press(kOk);
    EXPECT_EQ(Etat_courant, 305);
    Press(kEsc);
    EXPECT_EQ(Etat_courant, 0);
}

TEST_F(PanelTest, StoppingARunningProgram)
{
    Start(kRun);
    Press_All({kOk, 0, kDown});
    // Just one step is run, to catch the screen that asks about RUN. The next step finds the
    // program running and asks about STOP instead.
    Hold(kOk);
    EXPECT_EQ(Line(0), "RUN CONTROLLER?");
    Hold(0);
    EXPECT_EQ(Lines(), (Screen{"STOP CONTROLLER?", "\\xC7YES", " NO", ""}));
    Press(kOk);
    EXPECT_FALSE(StatusHas(kRun));
    Press(0);
    EXPECT_EQ(Etat_courant, 3);
    EXPECT_EQ(Lines(), (Screen{"MENU:         2/ 5", " PARAMETER", "\\xC7RUN/STOP", " SYSTEM"}));
}

TEST_F(PanelTest, HomeShowsTheBaseInputsOutputsAndClock)
{
    SimuHardwareProfile profile{};
    profile.fromProgram = 1;
    profile.baseInputs = 8;
    profile.baseOutputs = 4;
    profile.descHard = 1;
    K52dc37_Profil_Materiel(&profile);
    Start();
    // 0x5 sets bits 0 and 2, so inputs 1 and 3 are drawn as bank-18 cells in place of their
    // digits.
    W16(kBaseInputWord, 0x5);
    Press(0);
    EXPECT_EQ(Line(0), "[18:74]2[18:74]45678");
    EXPECT_EQ(Line(1), "BASE");
    EXPECT_EQ(Line(2), "1234");
    EXPECT_EQ(Line(3), "             00:00");
}

}  // namespace
}  // namespace simu::panel::test

namespace simu::panel::test {
namespace {

TEST_F(PanelTest, StatusWordAndBusyWheel)
{
    Start();
    SetErrorCode(0x04000001);
    W16(19087, 1);
    Press(0);
    // 0x80B is the wheel value 8 shifted up by eight bits, the 8 that remains in the checks below,
    // and two low bits that are gone once the error and the word are cleared.
    EXPECT_EQ(R32(kPanelStatus), 0x80Bu);
    SetErrorCode(0);
    W16(19087, 0);
    std::vector<int> wheel;
    for (int i = 0; i < 4; ++i) {
        // Setting the counter before every step makes the wheel move on each one, through 16, 32,
        // 8 and back to 16.
        GestionRoueTourne = 1666;
        Hold(0);
        wheel.push_back(R8(kBlinkValue));
        EXPECT_EQ(R32(kPanelStatus), 0x8u | std::uint32_t(wheel.back()) << 8);
    }
    EXPECT_EQ(wheel, (std::vector<int>{16, 32, 8, 16}));
    ClearStatusBits(kRun);
    W8(kProgramLoaded, 0);
    // With RUN off and the program mark gone, even a larger count leaves the wheel at 16.
    GestionRoueTourne = 5000;
    Hold(0);
    EXPECT_EQ(R8(kBlinkValue), 16);
}

TEST_F(PanelTest, RestrictedPanelOpensTheParametersAndReturnsHome)
{
    W8(kPanelRestricted, 1);
    Start();
    Press_All({kEsc, 0});
    EXPECT_EQ(Etat_courant, 14);  // no block: NO PARAMETER
    Press(kOk);
    EXPECT_EQ(Etat_courant, 0);
}

}  // namespace
}  // namespace simu::panel::test

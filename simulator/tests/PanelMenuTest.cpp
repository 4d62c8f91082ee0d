// The system, communication and parameter menus (English build).
#include <cstring>

#include "MenuIds.h"
#include "Menus.h"
#include "OpcodeTable.h"
#include "ParamViewer.h"
#include "PanelTest.h"

namespace simu::panel::test {
namespace {

using simu::test::Operands;
using simu::test::Segment;

// Walks the menus by key presses and checks the state reached, the text built and the bytes
// stored. Start_With installs a hardware profile and starts the controller, Open_Main_Item goes
// from home into a main menu entry, and further presses lead to the screen under test. Key paths
// depend on where the cursor stands, so a change in the order of menu items breaks the presses as
// well as the expected state numbers. Text is read with Built_Line, before the cursor overlay, so
// blinking cannot alter it.
class PanelMenu : public PanelTest {
protected:
    // descHard chooses the hardware variant and thereby the communication menu. The profile is
    // installed before Start because Start runs the initialisation. Calling this again inside a
    // loop begins the next case from a fresh start.
    void Start_With(std::uint32_t descHard, std::uint32_t status = kRun)
    {
        SimuHardwareProfile profile{};
        profile.fromProgram = 1;
        profile.baseInputs = 8;
        profile.baseOutputs = 4;
        profile.descHard = descHard;
        K52dc37_Profil_Materiel(&profile);
        Start(status);
    }
    // Home → main menu → item `item` (0 PARAMETER … 4 COMMUNICATION) → OK.
    static void Open_Main_Item(int item)
    {
        Press(kOk);
        // The main menu opens on item 0, so the number of DOWN presses equals the item number: 2
        // reaches SYSTEM and 4 reaches COMMUNICATION.
        for (int i = 0; i < item; ++i)
            Press(kDown);
        Press(kOk);
    }
};

// ---- System -----------------------------------------------------------------------------

TEST_F(PanelMenu, FaultCodes)
{
    Start_With(1);
    const struct {
        std::uint32_t error;
        std::uint16_t code;
    } cases[] = {{0x400001FA, 506}, {0x04000BCB, 3019}, {0, 0}};
    // The displayed code is the low part of the error word, without the high flag bits: 0x400001FA
    // ends in 0x1FA, which is 506, and 0x04000BCB ends in 0xBCB, which is 3019.
    for (const auto& c : cases) {
        SetErrorCode(c.error);
        Show_Fault_Code();
        EXPECT_EQ(VAR_Temp_U16, c.code) << std::hex << c.error;
    }
    SetErrorCode(0x400001FA);
    // A non-zero fault word is planted beside the error code so the test can see that one OK
    // clears both.
    W32(kFaultWord, 7);
    Open_Main_Item(2);
    Press(kDown);
    Press(kOk);
    EXPECT_EQ(Built_Line(0), "FAULT   : 506");
    EXPECT_EQ(Built_Line(3), "CLEAR PRESS OK");
    Press(kOk);
    EXPECT_EQ(ErrorCode(), 0u);
    EXPECT_EQ(R32(kFaultWord), 0u);
    EXPECT_EQ(Etat_courant, 224);
}

TEST_F(PanelMenu, SummerTimeScreen)
{
    Start_With(1);
    // Mode 3 is EUROPE, and the four bytes that follow the mode in memory are its settings.
    W8(kDstMode, 3);
    const std::uint8_t europe[4] = {3, 5, 10, 5};
    std::memcpy(Rec() + kDstMode + 1, europe, 4);
    Open_Main_Item(2);
    Press_All({kOk, kDown, kOk});
    ASSERT_EQ(Etat_courant, 270);
    EXPECT_EQ(Built_Line(0), "ZONE     EUROPE");
    // Choose USA and leave with ESC: the setting is stored.
    Press_All({kOk, kUp, kOk, 0});
    EXPECT_EQ(Etat_courant, 270);
    EXPECT_EQ(Built_Line(0), "ZONE     USA");
    Press(kEsc);
    // One UP went from mode 3 to mode 2. Choosing a zone also replaces the four settings bytes,
    // here 3, 5, 10, 5 by 4, 1, 10, 5, and ESC is the key that stores them.
    EXPECT_EQ(R8(kDstMode), 2);
    EXPECT_EQ(std::vector<int>(Rec() + kDstMode + 1, Rec() + kDstMode + 5), (std::vector<int>{4, 1, 10, 5}));
    // With DISABLE, UP and DOWN stay on the mode.
    W8(kDstMode, 0);
    // Reopens the screen so that it works with the mode 0 just written.
    Press(kOk);
    ASSERT_EQ(Etat_courant, 270);
    Press(kUp);
    EXPECT_EQ(Etat_courant, 270);
    Press(kDown);
    EXPECT_EQ(Etat_courant, 270);
}

TEST_F(PanelMenu, RunWithAndWithoutReset)
{
    // Status 0 starts the controller stopped, so the run bits seen below come from the actions.
    Start_With(1, 0);
    Action(aRunWithReset);
    // Of the two bits in 0x220, both actions set 0x200, and 0x20 is set just by the run without
    // reset. Clearing both between the calls keeps the first result out of the second.
    EXPECT_EQ(Status() & 0x220, 0x200u);
    ClearStatusBits(0x220);
    Action(aRunWithoutReset);
    EXPECT_EQ(Status() & 0x220, 0x220u);
}

TEST_F(PanelMenu, BaseVersion)
{
    Start_With(1);
    Open_Main_Item(2);
    Press_All({kDown, kDown, kOk, kOk});
    ASSERT_EQ(Etat_courant, 215);
    EXPECT_EQ(Built_Line(0), "MODULE K52 BASE");
    EXPECT_EQ(Built_Line(1), "HARDWARE   1.0. 3");
}

// ---- Communication ---------------------------------------------------------------------

TEST_F(PanelMenu, CommunicationRoutesByVariantAndLocks)
{
    // GPRS leads to 309, Ethernet to 400, and a base with neither to 306.
    const struct {
        std::uint32_t descHard;
        std::uint16_t state;
    } cases[] = {{kSimuGprs | 1, 309}, {kSimuEthernet | 1, 400}, {1, 306}};
    for (const auto& c : cases) {
        Start_With(c.descHard);
        Open_Main_Item(4);
        EXPECT_EQ(Etat_courant, c.state) << std::hex << c.descHard;
    }
    Start_With(kSimuEthernet | 1);
    // An Ethernet base is held at 306 by a '0' in this identity byte, or by the fault code set
    // below once the byte is 'A'. When both are out of the way, the same OK key opens 400.
    W8(kBaseIdentity7, '0');
    Open_Main_Item(4);
    EXPECT_EQ(Etat_courant, 306);
    W8(kBaseIdentity7, 'A');
    SetErrorCode(0x04000BCB);
    Press(kOk);
    EXPECT_EQ(Etat_courant, 306);
    SetErrorCode(0);
    Press(kOk);
    EXPECT_EQ(Etat_courant, 400);
}

// Adds the way to the IPv4 address screen and a digit editor. UP and DOWN have two roles here:
// outside the editor they move between digits, inside it they change the selected digit.
class PanelAddress : public PanelMenu {
protected:
    // COMMUNICATION → ADDRESSES (static) → IPv4 ADDRESS: the rightmost digit of
    // 192.168.001.052 is selected.
    void Open_Ipv4()
    {
        Start_With(kSimuEthernet | 1);
        Open_Main_Item(4);
        Press_All({kDown, kOk, kDown, kOk});
        // ASSERT_EQ needs a function returning void, and on failure it leaves just this helper;
        // the calling test goes on with its next line.
        ASSERT_EQ(Etat_courant, 353);
    }
    // Changes the selected digit by `steps` (UP when positive).
    static void Edit_Digit(int steps)
    {
        // The first OK opens the digit and the second closes it. The final 0 runs the panel with
        // no key held, so the screen is rebuilt before it is read.
        Press(kOk);
        for (int i = 0; i < std::abs(steps); ++i)
            Press(steps > 0 ? kUp : kDown);
        Press_All({kOk, 0});
    }
};

TEST_F(PanelAddress, OutOfRangeGroupsShowTheRangeScreen)
{
    Open_Ipv4();
    EXPECT_EQ(Built_Line(1), "   192.168.001.052");
    Edit_Digit(4);  // 052 → 056
    Press_All({kUp, kUp});
    Edit_Digit(2);  // → 256
    EXPECT_EQ(Built_Line(1), "   192.168.001.256");
    // Two DOWN presses return from the hundreds to the rightmost digit, and the third leaves the
    // address. That is when the groups are checked and 256 is refused.
    Press_All({kDown, kDown, kDown});
    EXPECT_EQ(Etat_courant, 374);
    Press(kOk);
    Press(0);
    EXPECT_EQ(Built_Line(0), "ENTER VALUES");
    Press(kOk);
    EXPECT_EQ(Etat_courant, 353);
    EXPECT_EQ(IS144_PosCur[0], 35);
}

TEST_F(PanelAddress, AValidAddressIsApplied)
{
    Open_Ipv4();
    Edit_Digit(-2);  // 052 → 050
    Press(kUp);
    Edit_Digit(-4);  // → 010
    // The tens digit was edited last, so one DOWN returns to the units and the second leaves the
    // address.
    Press_All({kDown, kDown});
    Press_All({kOk, 0});
    EXPECT_EQ(std::vector<int>(ParamEth + 21, ParamEth + 25), (std::vector<int>{192, 168, 1, 10}));
    // Accepting the address also sets this byte and the request flag, besides the four address
    // bytes.
    EXPECT_EQ(ParamEth[39], 1);
    EXPECT_EQ(DemandeParametrageCf, 1);
    EXPECT_EQ(Etat_courant, 351);
}

TEST_F(PanelAddress, DynamicModeShowsTheAddressesReadOnly)
{
    Start_With(kSimuEthernet | 1);
    Open_Main_Item(4);
    Press(kOk);
    EXPECT_EQ(Built_Line(1), "STATIC STATE");
    Press(kOk);  // to dynamic addressing
    EXPECT_EQ(Etat_courant, 400);
    EXPECT_EQ(Address_Mode(), 0);
    EXPECT_EQ(ParamEth[20], 0);
    EXPECT_EQ(ParamEth[39], 1);
    // Changing the mode leaves the stored address as it was.
    EXPECT_EQ(std::vector<int>(ParamEth + 21, ParamEth + 25), (std::vector<int>{192, 168, 1, 52}));
    // The same keys as in Open_Ipv4, yet they end at 416 instead of 353, because the mode is now
    // dynamic.
    Press_All({kDown, kOk, kDown, kOk});
    EXPECT_EQ(Etat_courant, 416);
    EXPECT_EQ(Built_Line(1), "   192.168.001.052");
    InfoReseauEth[3] = 53;  // the network changed the address: shown at the next pass
    Hold(0);
    EXPECT_EQ(Built_Line(1), "   192.168.001.053");
    Press(kEsc);
    EXPECT_EQ(Etat_courant, 409);
}

TEST_F(PanelAddress, MacAddress)
{
    Start_With(kSimuEthernet | 1);
    const std::uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    // The six bytes are planted before the menu opens. They appear as two hex digits each, joined
    // by dashes.
    std::memcpy(IdentifiantEth + 13, mac, 6);
    Open_Main_Item(4);
    Press_All({kDown, kOk, kOk});
    EXPECT_EQ(Built_Line(0), "MAC:");
    EXPECT_EQ(Built_Line(1), " 00-1A-2B-3C-4D-5E");
}

TEST_F(PanelMenu, LabelChangeSignsTheConfigurationOnlyWhileStopped)
{
    for (const bool running : {true, false}) {
        Start_With(kSimuEthernet | 1, running ? kRun : 0);
        for (std::uint32_t i = 0; i < 100; ++i)  // bytes of the table before its settings
            W8(kConfiguration + i, i * 7);
        // A known 0 shows afterwards whether the checksum was written again.
        W16(kConfigurationCrc, 0);
        Open_Main_Item(2);
        Press_All({kDown, kDown, kDown, kOk});
        ASSERT_EQ(Etat_courant, 352);
        EXPECT_EQ(Built_Line(0), "K52 LABEL:");
        EXPECT_EQ(Built_Line(1), "K52 ETHERNET");
        Press_All({kOk, kUp, kOk, 0});  // K → L
        Press_All({kUp, kOk, 0});
        // While running, the label and the checksum both stay as they were. While stopped, the
        // label becomes L52 and the checksum is computed over 564 bytes of the table. The
        // parameter request is raised in both cases.
        if (running) {
            EXPECT_EQ(std::string(ParamEth, ParamEth + 3), "K52");
            EXPECT_EQ(R16(kConfigurationCrc), 0);
        } else {
            EXPECT_EQ(std::string(ParamEth, ParamEth + 3), "L52");
            EXPECT_EQ(R8(kConfigurationChanged), 2);
            EXPECT_EQ(R16(kConfigurationCrc), Crc16_Modbus(Rec() + kConfiguration, 564));
            EXPECT_EQ(ParamEth[40], 1);
        }
        EXPECT_EQ(DemandeParametrageCf, 1);
    }
}

TEST_F(PanelMenu, PinDigitsNotEnteredStoreFF)
{
    Start_With(kSimuGprs | 1);
    Open_Main_Item(4);
    Press_All({kOk, kOk});
    ASSERT_EQ(Etat_courant, 321);
    EXPECT_EQ(Built_Line(0), "PIN CODE:");
    EXPECT_EQ(Built_Line(1), "              ****");
    Press_All({kOk, kUp, kUp, kOk, 0});  // the rightmost digit: * → 0 → 1
    Press_All({kDown, kOk});
    // The digits are stored from the right: the rightmost one, 1, comes first, and the three
    // untouched places hold 0xFF.
    EXPECT_EQ(std::vector<int>(ParamGPRS + 25, ParamGPRS + 29), (std::vector<int>{1, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(DemandeParametrageCf, 1);
}

TEST_F(PanelMenu, EscapingAPinDigitThenEditingTheClockStoresTheClock)
{
    Start_With(kSimuGprs | 1);
    Open_Main_Item(4);
    Press_All({kOk, kOk, kOk, kUp});  // the rightmost PIN digit in its editor
    EXPECT_EQ(ModifCodePin, 1);
    Press_All({kEsc, 0});
    // ESC must drop this flag along with the half-made edit. The clock edit at the end checks that
    // the next digit editor no longer works for the PIN.
    EXPECT_EQ(ModifCodePin, 0);
    EXPECT_EQ(Etat_courant, 321);
    Press_All({kEsc, kEsc, kEsc, kEsc});
    ASSERT_EQ(Etat_courant, 0);
    EXPECT_EQ(std::vector<int>(Masque_Code_Pin, Masque_Code_Pin + 4), (std::vector<int>{0xFF, 0xFF, 0xFF, 0xFF}));
    // Main menu → SYSTEM → CLOCK → DATE/HOUR SETUP → the minute.
    Open_Main_Item(2);
    Press_All({kOk, kOk, kUp});
    ASSERT_EQ(Etat_courant, 239);
    const std::uint8_t minute = R8(kClock + 1);
    Press_All({kOk, kUp, kOk, 0});
    // The minute was read before the edit, and the remainder covers the step from 59 to 0.
    EXPECT_EQ(R8(kClock + 1), (minute + 1) % 60);
}

}  // namespace
}  // namespace simu::panel::test

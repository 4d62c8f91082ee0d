#include "Cycle.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Clock.h"
#include "Interpreter.h"
#include "IoImages.h"
#include "Memory.h"
#include "Operands.h"
#include "Panel.h"
#include "SimuEntries.h"

namespace simu {
namespace {

LibraryState g_state;

constexpr std::uint8_t kInitialClock[7] = {0, 0, 0, 0, 1, 1, 1};  // Monday 2001-01-01 00:00:00
constexpr std::uint32_t kStartClearedWarnings[] = {0x04000007, 0x040003E9, 0x040007D2};
constexpr std::uint32_t kMismatchCodes[3] = {kBaseMismatch, kFirstExtensionMismatch,
                                             kSecondExtensionMismatch};

// Extension link status codes: 5, 6, 7 and 2 raise these (first, second extension).
struct LinkCode {
    std::uint8_t status;
    std::uint32_t code[2];
};
constexpr LinkCode kLinkCodes[] = {{5, {0x040003E8, 0x040007D0}},
                                   {6, {0x040003E9, 0x040007D2}},
                                   {7, {0x040003EA, 0x040007D3}},
                                   {2, {0x400005DD, 0x400009C5}}};

// The simulated extension link is always healthy.
std::uint8_t Extension_Link_Status(int) { return 0; }

bool IdentityMatches(int module)
{
    const IdentityOffsets& present = kPresentIdentity[module];
    const IdentityOffsets& expected = kExpectedIdentity[module];
    return std::memcmp(Rec() + present.code, Rec() + expected.code, 7) == 0 &&
           R8(present.byte7) == R8(expected.byte7) && R8(present.byte8) == R8(expected.byte8);
}

void Set_Extension_Markers()
{
    for (int ext = 0; ext < 2; ++ext)
        if (R8(kPresentIdentity[ext + 1].code) == '8')
            g_state.extensionMarkers[ext] = kExtensionPresent;
}

void Check_Configuration()
{
    if (!ProgramLoaded())
        return;
    for (int module = 2; module >= 0; --module) {
        if (ErrorCode() == kMismatchCodes[module])
            SetErrorCode(0);
        if (!IdentityMatches(module))
            Raise(kMismatchCodes[module]);
    }
}

void Check_Extensions()
{
    for (int ext = 0; ext < 2; ++ext) {
        if (g_state.extensionMarkers[ext] == 0)
            continue;
        const std::uint8_t status = Extension_Link_Status(ext);
        for (const LinkCode& link : kLinkCodes)
            if (link.status == status)
                Raise(link.code[ext]);
    }
}

void Start_Program()
{
    W8(kFirstCycle, 1);
    const std::uint32_t code = ErrorCode();
    if (std::find(std::begin(kStartClearedWarnings), std::end(kStartClearedWarnings), code) !=
        std::end(kStartClearedWarnings))
        SetErrorCode(0);
    for (std::uint32_t counter : kStartCounters)
        W32(counter, 0);
    // A cold start (the one after a write among them) resets the saved
    // values: what the init segment leaves alone (the steps under a
    // resettable initial step) starts from nothing, not from what an earlier
    // program or run left. A warm start keeps them; the parameter zone stays
    // either way.
    Clear_Data_Areas(StatusHas(kWarmStart) ? 1 : 0);
    Set_Extension_Markers();
    Check_Configuration();
    if (ProgramLoaded())
        Execute_Segment(kInitSegment);
    SetStatus((Status() | kRun) & ~kStart);
    const std::uint16_t cycle = CycleTime();
    const std::uint8_t c = std::uint8_t(2 * cycle);
    Nb_Char_Affi_Cycle = c <= 6 ? std::uint8_t(3 * cycle) : 18;
    Nb_Ligne_Affiche = c >= 40 ? 2 : 1;
    g_state.extensionMarkers[0] = g_state.extensionMarkers[1] = 0;
}

void Run_Cyclic_Segment()
{
    if (FlagSimuRunABlanc || !StatusHas(kRun))
        return;
    if (ProgramLoaded()) {
        Execute_Segment(kCyclicSegment);
        if (R8(kSecondCycle) == 1)
            ClearStatusBits(kWarmStart);
        Clear_One_Shot_Forcing();
    } else if (StatusHas(kWarmStart)) {
        ClearStatusBits(kWarmStart);
    } else {
        ClearStatusBits(kRun);
    }
}

std::uint8_t SubCycles()
{
    return Nb_Sous_Cycle ? Nb_Sous_Cycle : 1;
}

void Panel_Sub_Cycle()
{
    const std::uint8_t n = SubCycles();
    const std::uint8_t sub = R8(kPanelSubCycle);
    PanelHooks& panel = Panel();
    if (sub == 0) {
        panel.Menu_Step();
        IS144_Ecran_Ready = 0;
        panel.Clear_Screen();
        panel.Build_Screen();
        panel.Update_Panel_Status();
    } else if (sub < n - 1) {
        panel.Cursor_Overlay();
    } else {
        panel.Open_Display_Registration();
        Check_Extensions();
    }
    W8(kPanelSubCycle, (sub + 1) % n);
}

void Check_Cycle_Overrun()
{
    if (R8(kCycleTimeUsed) != 1 || R8(kFirstCycle) != 0 || StatusHas(kMonitor | kPanelEdit))
        return;
    switch (R8(kOverrunReaction)) {
    case 1: Raise(kOverrunWarning); break;
    case 2: Raise(kOverrunError); break;
    default: break;
    }
}

// Nothing advances the controller's timer in simulation: the condition is
// evaluated once, so every cycle counts as having used its whole time.
void Wait_Cycle_Time()
{
    const std::uint16_t cycle = CycleTime();
    if (StatusHas(kRun)) {
        const std::uint8_t low = std::uint8_t(cycle);
        if (low < 1 || low > 45)
            return;
        W8(kCycleTimeUsed, 1);
        if (DC51_Timer < 20u * cycle)
            W8(kCycleTimeUsed, 0);
        Check_Cycle_Overrun();
        return;
    }
    Nb_Char_Affi_Cycle = 18;
    if ((DescHard1 & 0xF) == 1) {
        Nb_Sous_Cycle = 9;
    } else {
        Nb_Char_Affi_Cycle = 3;
        Nb_Sous_Cycle = 3;
    }
    Nb_Ligne_Affiche = 1;
    if (DC51_Timer < 120)
        W8(kCycleTimeUsed, 0);
}

void Update_Error_State()
{
    const std::uint32_t code = ErrorCode();
    if (code & 0x40000000) {
        SetStatus((Status() & ~kRun) | kFault);
        return;
    }
    if (code & 0x04000000)
        SetStatusBits(kFault);
    else
        ClearStatusBits(kFault);
    if (StatusHas(kRun) && (R32(kLinkCounters[0]) || R32(kLinkCounters[1])))
        Raise(kLinkWarning);
    else if (code == kLinkWarning)
        SetErrorCode(0);
}

void End_Of_Cycle()
{
    Apply_Output_Fallbacks(IoModule::Base);
    Apply_Output_Fallbacks(IoModule::FirstExtension);
    Apply_Output_Fallbacks(IoModule::SecondExtension);
    if (R8(kFirstCycle) == 1) {
        W8(kFirstCycle, 0);
        W8(kSecondCycle, 1);
        g_state.powerUpMarker = 5;
    } else if (R8(kSecondCycle) == 1) {
        W8(kSecondCycle, 0);
    }
}

// Cycles that keep the program's first-cycle flags and status (its low 16 bits).
class SavedCycleFlags {
public:
    SavedCycleFlags() : first_(R8(kFirstCycle)), second_(R8(kSecondCycle)), status_(std::uint16_t(Status())) {}
    void Restore() const
    {
        SetStatus(status_);
        W8(kFirstCycle, first_);
        W8(kSecondCycle, second_);
    }

private:
    std::uint8_t first_, second_;
    std::uint16_t status_;
};

// Blank cycles run every phase but the program and move no clock.
void Blank_Cycles(int count)
{
    const SavedCycleFlags saved;
    FlagSimuRunABlanc = 1;
    for (int i = 0; i < count; ++i)
        Run_Cycle();
    FlagSimuRunABlanc = 0;
    saved.Restore();
}

void Advance_Time()
{
    const std::uint32_t elapsed = std::uint32_t(SimuTime) * CycleTime();
    W16(kMilliseconds, R16(kMilliseconds) + elapsed);
    GestionRoueTourne += elapsed;  // the busy wheel's time
    NanoHeureLocale += std::uint64_t(elapsed) * 10'000;
    Clock_From_FileTime(NanoHeureLocale);
}

// Accelerated cycles only draw the cursor: a middle panel sub-cycle.
std::uint8_t Accelerated_Sub_Cycle()
{
    return Nb_Sous_Cycle >= 3 && Nb_Sous_Cycle < 9 ? std::uint8_t(Nb_Sous_Cycle - 2) : 6;
}

}  // namespace

void Latch_Keys()
{
    if (!g_state.keysPending)
        return;
    g_state.keysPending = false;
    ++Nbre_Appels_RUN_SIMU;
    W8(kStepKeys, IS147_ToucheSim);
    const std::uint8_t keys = R8(kStepKeys);
    if (keys != Combi_touche) {
        Auto_repeat = Nbre_Appels_RUN_SIMU;
        Combi_touche = keys;
        Touches = Combi_touche;
    } else if (std::uint16_t(Nbre_Appels_RUN_SIMU - Auto_repeat) >= 6) {
        Touches = Combi_touche;
    }
}

LibraryState& Library_State()
{
    return g_state;
}

std::uint32_t Sub_Cycle_Count(std::uint8_t cyclesPerStep, std::uint32_t factor)
{
    if ((factor && 0xFFFFFFFFu / factor < cyclesPerStep) ||
        (cyclesPerStep && 0xFFFFFFFFu / cyclesPerStep < factor))
        return 0xFFFFFFFF;
    return cyclesPerStep * factor - 1;
}

void Run_Cycle()
{
    if (StatusHas(kStart))
        Start_Program();
    Set_Extension_Markers();
    Latch_Keys();
    Run_Cyclic_Segment();
    Panel_Sub_Cycle();
    Wait_Cycle_Time();
    Update_Error_State();
    End_Of_Cycle();
}

void Reset_Panel()
{
    W32(kPanelStatus, 0);
    W8(kBlinkValue, 8);
    std::fill(std::begin(DC65_Curseur), std::end(DC65_Curseur), 0);
    Etat_courant = 0;
    Nb_Char_Affi_Cycle = 18;
    Nb_Ligne_Affiche = 1;
    std::fill(std::begin(IS204_Backlight) + 1, std::end(IS204_Backlight), 0);
    Panel().Reset_Panel_Tables();
    // A display cleared as at power-up: with nine sub-cycles the first panel
    // pass comes only with the first step, and a screen read before it would
    // otherwise show the cells of a fresh module (bank 0, code 0: block glyphs)
    // or the last screen of an earlier run.
    Panel().Clear_Screen();
}

void Initialise()
{
    DC37_Lecture_Identite_Hard();
    W16(kMilliseconds, 0);
    std::copy(std::begin(kInitialClock), std::end(kInitialClock), Clock_Bytes());
    g_state.keysPending = false;
    Nbre_Appels_RUN_SIMU = 0;
    Update_Local_Time();

    for (std::uint32_t word : {kBaseInputWord, kBaseOutputWord})
        W16(word, 0);
    // An extension's block: its digital word and eight analog words.
    for (std::uint32_t block : {kFirstExtensionInputWord, kSecondExtensionInputWord,
                                kFirstExtensionOutputWord, kSecondExtensionOutputWord})
        std::memset(Rec() + block, 0, 18);
    std::fill(std::begin(AnaInBase), std::end(AnaInBase), 0);
    std::fill(std::begin(AnaOutBase), std::end(AnaOutBase), 0);

    W8(kPanelSubCycle, Nb_Sous_Cycle);
    SetStatus(kStart | kInitialised);
    SetErrorCode(0);
    Reset_Panel();
    DC51_Timer = 0xFFFFFFFF;

    Run_Cycle();  // starts the program
    // The panel renders over six more cycles with the program held.
    const SavedCycleFlags saved;
    ClearStatusBits(kRun);
    for (int i = 0; i < 6; ++i)
        Run_Cycle();
    saved.Restore();
}

std::int32_t Step()
{
    g_state.keysPending = true;
    Clock_From_FileTime(NanoHeureLocale);
    Save_Clock();
    Blank_Cycles(2);

    const std::uint8_t savedSubCycle = R8(kPanelSubCycle);
    const std::uint8_t savedRegistration = R8(kDisplayRegistration);
    W8(kDisplayRegistration, 0);
    if (Coeff_Acceleration == 0)
        return 1;

    const std::uint32_t accelerated =
        std::min(Sub_Cycle_Count(NbrCycleSimu, Coeff_Acceleration), kMaxProgramCyclesPerCall - 1);
    for (std::uint32_t i = 0; i < accelerated; ++i) {
        Advance_Time();
        W8(kPanelSubCycle, Accelerated_Sub_Cycle());
        Run_Cycle();
    }
    Advance_Time();
    Save_Clock();
    W8(kPanelSubCycle, savedSubCycle);
    W8(kDisplayRegistration, savedRegistration);
    Run_Cycle();

    Blank_Cycles(6);
    // The program or the panel set the clock: the local time follows it.
    if (Clock_Changed())
        Update_Local_Time();
    return 0;
}

void Take_Over_Clock()
{
    Update_Local_Time();
    W32(kSummerState, 2);
    Update_Summer_Time();
}

}  // namespace simu

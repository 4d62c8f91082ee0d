// Each simulator build shows its own panel texts; every build is loaded in
// a process of its own, as the program loads one.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BuiltProgramFolder.h"
#include "SimuEntries.h"
#include "SimuInterface.h"

namespace {

// The keys are separate bits, so a held combination is the OR of its keys and kNone is the
// released keypad.
enum Key : std::uint8_t { kNone = 0, kOk = 1, kEsc = 2, kUp = 4, kDown = 8 };

// A simulator build driven as the loader drives it.
class Build {
public:
    // The interface is opened before the build that binds to it. The addresses are read only after
    // both loads, because loading a build initialises the interface again.
    explicit Build(int language)
        : interf_(dlopen(BuiltProgramFile("K7dc4c_Interf.so").c_str(), RTLD_NOW | RTLD_LOCAL)),
          build_(dlopen(BuiltProgramFile("K7dc44_SimuFBD_" + std::to_string(language) + ".so").c_str(),
                        RTLD_NOW | RTLD_LOCAL))
    {
        // Leaves entry_ null, so Loaded() answers false and the test stops at its ASSERT.
        if (!interf_ || !build_)
            return;
        entry_ = reinterpret_cast<DC44_SIMUFBD_Fn>(dlsym(build_, "DC44_SIMUFBD"));
        // This symbol and the next are pointer variables, so their content is read to reach the
        // buffer. The screen, bank, key and state symbols are the data themselves, and their
        // address is kept as it is.
        record_ = *Data<std::uint8_t*>("K52dc37_Interface");
        flash_ = *Data<std::uint8_t*>("K52dc37_Flash_Utilisateur");
        screen_ = Data<std::uint8_t>("IS144_Ecran");
        banks_ = Data<std::uint8_t>("IS144_Bank");
        builtScreen_ = Data<std::uint8_t>("IS144_Ecran_Old");
        builtBanks_ = Data<std::uint8_t>("IS144_Bank_Old");
        key_ = Data<std::uint8_t>("IS147_ToucheSim");
        state_ = Data<std::uint16_t>("Etat_courant");
    }
    ~Build()
    {
        // The build goes first because it uses the interface's memory.
        if (build_)
            dlclose(build_);
        if (interf_)
            dlclose(interf_);
    }
    // A test has to assert this before it does anything else, since the members below use the
    // pointers unchecked.
    bool Loaded() const { return entry_ && record_ && screen_ && key_ && state_; }

    // Looks in the interface module, not in the build: the panel's screen, keys and state live
    // there.
    template <typename T>
    T* Data(const char* name) const
    {
        return static_cast<T*>(dlsym(interf_, name));
    }
    std::uint8_t* Record() const { return record_; }
    std::uint8_t* Flash() const { return flash_; }
    // Returned by reference so that a test can also force the panel into a state.
    std::uint16_t& State() const { return *state_; }

    // The loaded mark has to be set before command 1. The run bit is ORed in so that the other
    // status bits stay as the start left them.
    void Start()
    {
        record_[simu::kProgramLoaded] = simu::kProgramLoadedMark;
        entry_(1, nullptr);
        record_[simu::kStatus] |= simu::kRun;
    }
    void Take_Over_Clock() { entry_(3, nullptr); }
    // Makes a single call of command 2 with this key mask. The mask stays set afterwards, so the
    // keys remain down until the next Hold.
    void Hold(std::uint8_t keys)
    {
        *key_ = keys;
        entry_(2, nullptr);
    }
    // Each key is followed by a call with the keypad released, so the same key twice in a row
    // counts as two presses. A kNone in the list simply gives the panel two idle calls.
    void Press(std::initializer_list<std::uint8_t> keys)
    {
        for (std::uint8_t k : keys) {
            Hold(k);
            Hold(kNone);
        }
    }
    // The cells: bank 17 as text, others as [bank:NN]; `built`: as the panel
    // built them, before the cursor blinks over them.
    std::string Cells(unsigned from, unsigned count, bool built = false) const
    {
        const std::uint8_t* screen = built ? builtScreen_ : screen_;
        const std::uint8_t* banks = built ? builtBanks_ : banks_;
        std::string text;
        // The screen has 72 cells, four lines of 18, and a longer request stops at the last one.
        // Positions count cells, not characters of the result: one cell of bank 18 with code 3A
        // adds the seven characters [18:3A].
        for (unsigned c = from; c < from + count && c < 72; ++c) {
            char buffer[16];
            if (banks[c] != 17)
                std::snprintf(buffer, sizeof buffer, "[%u:%02X]", banks[c], screen[c]);
            else if (screen[c] >= 32 && screen[c] < 127)
                std::snprintf(buffer, sizeof buffer, "%c", screen[c]);
            else
                std::snprintf(buffer, sizeof buffer, "\\x%02X", screen[c]);
            text += buffer;
        }
        // Only blanks at the end are dropped. A leading blank stays, which is why unselected menu
        // lines are expected as " SYSTEM" while the selected one starts with \xC7.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    }
    std::string Line(unsigned line, bool built = false) const { return Cells(line * 18, 18, built); }

private:
    void* interf_;
    void* build_;
    DC44_SIMUFBD_Fn entry_ = nullptr;
    std::uint8_t* record_ = nullptr;
    std::uint8_t* flash_ = nullptr;
    std::uint8_t* screen_ = nullptr;
    std::uint8_t* banks_ = nullptr;
    std::uint8_t* builtScreen_ = nullptr;
    std::uint8_t* builtBanks_ = nullptr;
    std::uint8_t* key_ = nullptr;
    std::uint16_t* state_ = nullptr;
};

// The values are the numbers in the build file names, so the order matters: kGerman is 2 and loads
// K7dc44_SimuFBD_2.so.
enum Language { kFrench, kEnglish, kGerman, kSpanish, kItalian };

// Main menu → SYSTEM → the given item of the system list.
void Open_System(Build& build)
{
    // Must start from the home screen. OK opens the main menu, two downs reach its third entry and
    // OK opens it. The panel is left on the first item of the system list, and the callers go on
    // from there.
    build.Press({kOk, kDown, kDown, kOk});
}

std::string Main_Menu(Build& build)
{
    // The menu is left open, so a caller needs one Esc before using a helper that starts from
    // home.
    build.Press({kOk});
    return build.Line(1) + "|" + build.Line(2) + "|" + build.Line(3);
}

// The label item, last of the system list.
std::string Label_Item(Build& build)
{
    Open_System(build);
    build.Press({kDown, kDown, kDown});
    return build.Line(3);
}

// A user display with one YES/NO value (type 27) at cell 0 showing 0.
std::string No_Text(Build& build)
{
    // As words: opcode 7, block 1, input bit 0, value address 0x6000, item list at offset 0x0100
    // of the parameter zone, and the closing 0.
    const std::uint8_t program[] = {7, 0, 1, 0, 0, 0, 0x00, 0x60, 0x00, 0x01, 0, 0};
    std::memcpy(build.Flash() + simu::kCyclicSegment, program, sizeof program);
    const std::uint8_t items[] = {0x80, 0, 0, 0, 27, 0, 0, 0};
    std::memcpy(build.Record() + simu::kParameterZone + 0x100, items, sizeof items);
    build.Start();
    // Bit 0 is the display block's input, and the block is shown only while it is set.
    build.Record()[simu::kBitArea] = 1;
    build.Hold(kNone);
    build.Hold(kNone);
    return build.Cells(0, 3);
}

// The GAIN block's upper limit (parameter 3) in the parameter viewer.
std::string Upper_Limit_Title(Build& build)
{
    // As words: opcode 9, block number 4, the operands 0, 0, 0 and 0x0020, and the closing 0.
    const std::uint8_t program[] = {9, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0};
    std::memcpy(build.Flash() + simu::kCyclicSegment, program, sizeof program);
    build.Start();
    build.Press({kOk, kOk, kNone, kDown, kOk, kUp, kUp, kUp, kOk, kNone});
    // Reads the screen as built, so the title does not depend on whether the blinking cursor
    // covers a cell at this moment.
    return build.Line(2, true);
}

TEST(PanelBuild, French)
{
    Build build(kFrench);
    ASSERT_TRUE(build.Loaded());
    build.Start();
    EXPECT_EQ(Main_Menu(build), "\\xC7PARAMETRES| MARCHE/ARRET| SYSTEME");
    build.Press({kEsc});
    EXPECT_EQ(Label_Item(build), "\\xC7K52 LABEL");
    // The summer-time modes by their French names.
    build.Press({kEsc, kEsc});
    std::vector<std::string> modes;
    const std::uint8_t rules[4][4] = {{0, 0, 0, 0}, {3, 5, 10, 5}, {4, 1, 10, 5}, {2, 2, 2, 2}};
    build.Press({kOk, kDown, kDown, kOk, kOk, kDown});
    // The mode byte is followed by its four rule bytes in the record. OK opens the page with the
    // values just written, the last nine cells of the top line give the mode's name, and Esc goes
    // back to the list so that the next round opens the page afresh.
    for (std::uint8_t mode = 0; mode < 4; ++mode) {
        build.Record()[19730] = mode;
        std::memcpy(build.Record() + 19731, rules[mode], 4);
        build.Press({kOk});
        modes.push_back(build.Cells(9, 9));
        build.Press({kEsc});
    }
    EXPECT_EQ(modes, (std::vector<std::string>{"DEVALIDE", "EUROPE", "USA", "MANUEL"}));
    // Forcing the state avoids the need for a key path; the idle call after it lets the panel draw
    // the screen.
    build.State() = 339;
    build.Hold(kNone);
    EXPECT_EQ(build.Line(0), "MODBUS:");
}

TEST(PanelBuild, English)
{
    Build build(kEnglish);
    ASSERT_TRUE(build.Loaded());
    build.Start();
    EXPECT_EQ(Main_Menu(build), "\\xC7PARAMETER| RUN/STOP| SYSTEM");
    build.Press({kEsc});
    EXPECT_EQ(Label_Item(build), "\\xC7K52 LABEL");
    build.State() = 339;  // the Modbus screen (the panel never opens it itself)
    build.Hold(kNone);
    EXPECT_EQ(build.Line(0), "MODBUS:");
}

TEST(PanelBuild, German)
{
    Build build(kGerman);
    ASSERT_TRUE(build.Loaded());
    build.Start();
    build.Press({kOk});
    // Five cells are read, and the fourth is a character of bank 18.
    EXPECT_EQ(build.Cells(0, 5), "MEN[18:3A]:");
    build.Press({kEsc});
    Open_System(build);
    build.Press({kOk});
    // The second clock item is cut at the end of the screen: 35 cells.
    EXPECT_EQ(build.Cells(37, 35), "UMSCHALTUNG ZWISCHEN SOMMER-/WINTER");
    // One Esc for each level: clock list, system list, main menu. Label_Item needs the home
    // screen, which is state 0.
    build.Press({kEsc, kEsc, kEsc});
    EXPECT_EQ(build.State(), 0);
    EXPECT_EQ(Label_Item(build), "\\xC7K52-BEZEICHNUNG");
    build.State() = 339;
    build.Hold(kNone);
    EXPECT_EQ(build.Line(0), "MODBUS:");
    // Comes last because it replaces the program and starts it again.
    EXPECT_EQ(No_Text(build), "NEI");
}

TEST(PanelBuild, Spanish)
{
    Build build(kSpanish);
    ASSERT_TRUE(build.Loaded());
    build.Start();
    // The fault hint is cut at the last cell.
    Open_System(build);
    build.Press({kDown, kOk});
    // The text fills all 18 cells of the bottom line, 54 to 71.
    EXPECT_EQ(build.Line(3), "PULSE OK PARA ELIM");
    build.Press({kEsc, kEsc, kEsc});
    EXPECT_EQ(Label_Item(build), "\\xC7IDENTIFICADOR K52");
    build.State() = 339;
    build.Hold(kNone);
    EXPECT_EQ(build.Line(0), "MODBUS:");
    EXPECT_EQ(Upper_Limit_Title(build), "L[18:5B]MITESUPERIOR");
}

TEST(PanelBuild, Italian)
{
    Build build(kItalian);
    ASSERT_TRUE(build.Loaded());
    build.Start();
    build.Record()[simu::kClock + 4] = 5;  // Friday 5 January 2001
    // Sent after the clock byte is changed in the record and before the screen that shows the
    // weekday is opened.
    build.Take_Over_Clock();
    Open_System(build);
    build.Press({kOk, kOk, kNone});
    EXPECT_EQ(build.Cells(7, 10), "VENERD\\x8D");
    build.State() = 339;
    build.Hold(kNone);
    EXPECT_EQ(build.Line(0), "MODBUS:");
}

}  // namespace

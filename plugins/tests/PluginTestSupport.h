// What the plug-in libraries' tests share: the libraries of the program
// folder reached through their two entries, and a simulated instance whose
// operands the test sets and reads through the shared interface's table.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "MetierEntries.h"
#include "SimuInterface.h"
#include "platform/DrawSurface.h"

#include <vector>

namespace plugintest {

// A surface of fixed metrics (10 units a character, rows 12 high) that
// keeps what is drawn.
class FixedSurface : public k52::platform::IDrawSurface {
public:
    struct Text {
        int x, y;
        std::u16string text;
    };
    struct Line {
        int x1, y1, x2, y2;
    };
    void SetFont(std::u16string_view, int, int) override {}
    void SetColour(k52::platform::SurfaceColour) override {}
    k52::platform::SurfaceSize MeasureText(std::u16string_view text) override
    {
        return {static_cast<int>(text.size()) * 10, 12};
    }
    void DrawText(int x, int y, std::u16string_view text) override { texts.push_back({x, y, std::u16string(text)}); }
    void DrawLine(int x1, int y1, int x2, int y2) override { lines.push_back({x1, y1, x2, y2}); }
    void DrawPicture(int, int, const k52::platform::PictureHandle&) override {}

    std::vector<Text> texts;
    std::vector<Line> lines;
};

// Command 1 of an entry in a language; its result.
int InitialiseEntry(MetierEntry entry, std::uint32_t language);

// A plug-in library of the program folder, loaded once for the process.
class MetierModule {
public:
    static MetierModule& Get(const std::string& name);

    int Call(MetierArgs args) const { return m_entry(args); }
    int Call(std::uint32_t command) const
    {
        MetierArgs args{};
        args.command = command;
        return m_entry(args);
    }
    void Simulate() const { m_simu(); }
    MetierSimuEntry SimuEntry() const { return m_simu; }
    const std::string& path() const { return m_path; }

    // Command 1 in a language; answers its result.
    int Initialise(std::uint32_t language = 0) const;

private:
    std::string m_path;
    MetierEntry m_entry = nullptr;
    MetierSimuEntry m_simu = nullptr;
};

std::string ProgramFolder();
// The widget application of the test process (made on first use).
void EnsureApplication();

// One instance's operands: words by operand offset (bits as written, so a
// written 2 stays visible), and the parameter table by byte.
struct Operands {
    std::map<std::uint32_t, std::uint16_t> words;
    std::map<std::uint32_t, std::uint32_t> rawBits;  // last value written to a bit pin
    std::array<std::uint8_t, 256> params{};
    std::uint32_t skipped = 0;

    std::uint16_t Word(std::uint32_t offset) const
    {
        const auto it = words.find(offset);
        return it == words.end() ? 0 : it->second;
    }
    void SetParamWord(std::uint32_t index, std::uint16_t value)
    {
        params[index] = static_cast<std::uint8_t>(value);
        params[index + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    std::uint16_t ParamWord(std::uint32_t index) const
    {
        return static_cast<std::uint16_t>(params[index] | (params[index + 1] << 8));
    }
};

// Installs operations over `operands` in the shared table while it lives,
// and runs routines on them.
class SimulatedInstance {
public:
    SimulatedInstance();
    ~SimulatedInstance();
    SimulatedInstance(const SimulatedInstance&) = delete;
    SimulatedInstance& operator=(const SimulatedInstance&) = delete;

    // One cycle of `routine` over `operands`.
    static void Run(SimuRoutine routine, Operands& operands);
    // The simulated clock; weekday 0..6, year minus 2000.
    static void SetClock(int hour, int minute, int weekday, int day = 12, int month = 12, int year = 26);

private:
    SimuOperation m_previous[kSimuOperationSlots];
};

}  // namespace plugintest

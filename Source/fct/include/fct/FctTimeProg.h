// The time program of a time switch: the events held in its parameter table,
// as the list its parameter page edits, sorted by channel.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class CFctBase;

struct TimeProgEntry {
    std::uint8_t channel = 0;     // 0..63 (at most 50 in an FBD program)
    std::uint32_t kind = 0;       // 0 weekly, 1 yearly
    std::uint8_t year = 0;        // two digits
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t values[4] = {};  // weekly events use the third and fourth
    std::uint8_t subtype = 0;     // weekly 0, 1 or 2; yearly 3
    std::uint32_t flag = 0;
};

class CFctTimeProgBase {
public:
    explicit CFctTimeProgBase(const CFctBase& block) : m_block(block) {}

    // A new yearly event of today's date on that channel; none when the
    // channel is beyond 50 in an FBD program.
    static std::optional<TimeProgEntry> NewEntry(int channel);
    // Before the first entry of a greater channel; equal channels keep their
    // arrival order.
    static void InsertEntrySorted(const TimeProgEntry& entry, std::vector<TimeProgEntry>& list);
    // Appends the block's weekly then yearly events, each inserted sorted.
    void LoadEntries(std::vector<TimeProgEntry>& list) const;

private:
    const CFctBase& m_block;
};

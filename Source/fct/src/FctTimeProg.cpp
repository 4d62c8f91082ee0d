/*
 * Turns a flat parameter record into time-program entries. LoadEntries walks the record in two
 * runs, six values per entry in the first and five in the second; for each entry NewEntry supplies
 * today's date and default fields, the record's values then overwrite part of them, and
 * InsertEntrySorted files the result by channel in the caller's list. The second run starts where
 * the first one's count says it ends, so a wrong first count shifts everything after it.
 */
#include "fct/FctTimeProg.h"

#include "fct/FctBase.h"
#include "fct/FctServices.h"

#include <algorithm>

namespace {

constexpr int kFbdLastChannel = 50;

}  // namespace

std::optional<TimeProgEntry> CFctTimeProgBase::NewEntry(int channel)
{
    IFctDocument* document = GetActiveProjetDoc();
    // The range test needs an active FBD document; without one, or with another program type, the
    // channel passes unchecked. LoadEntries masks channels to 0..63, so under FBD it loses entries
    // for 51..63.
    if (document && document->GetProgramType() == kFctProgramFbd && (channel < 0 || channel > kFbdLastChannel))
        return std::nullopt;
    const QDate today = FctToday();
    TimeProgEntry entry;
    entry.year = static_cast<std::uint8_t>(today.year() % 100);
    entry.month = static_cast<std::uint8_t>(today.month());
    entry.day = static_cast<std::uint8_t>(today.day());
    entry.values[0] = 0x1F;
    entry.values[1] = 0x7F;
    entry.flag = 1;
    entry.channel = static_cast<std::uint8_t>(channel);
    entry.kind = 1;
    entry.subtype = 3;
    return entry;
}

void CFctTimeProgBase::InsertEntrySorted(const TimeProgEntry& entry, std::vector<TimeProgEntry>& list)
{
    // Stops at the first strictly greater channel, so equal channels keep their insertion order: a
    // second 3 put into 1, 3, 5 lands just before 5. The list must already be sorted by channel.
    const auto place = std::find_if(list.begin(), list.end(),
                                    [&](const TimeProgEntry& other) { return other.channel > entry.channel; });
    list.insert(place, entry);
}

void CFctTimeProgBase::LoadEntries(std::vector<TimeProgEntry>& list) const
{
    // The counts come from parameter values: nothing is read at or beyond
    // the record's parameter count.
    const std::int64_t count = m_block.GetInstanceParamCount();
    // Positions are 64-bit so that a huge count times six cannot overflow before this test. With 8
    // parameters, fits(2, 6) accepts indexes 2 to 7 and fits(3, 6) refuses.
    auto fits = [count](std::int64_t first, int width) { return first >= 0 && first + width <= count; };
    auto P = [this](std::int64_t n) { return m_block.GetParamValue(static_cast<int>(n)); };
    auto byte = [](std::int32_t value) { return static_cast<std::uint8_t>(value); };

    if (!fits(1, 1))
        return;
    const std::int64_t weekly = P(1);
    for (std::int64_t j = 0; j < weekly; ++j) {
        const std::int64_t a = 2 + 6 * j;
        if (!fits(a, 6))
            return;
        // The low six bits hold the channel and a value of 64 or more sets the flag: 70 gives
        // channel 6 with flag 1.
        std::optional<TimeProgEntry> entry = NewEntry(P(a) & 0x3F);
        // Skipping one entry keeps the rest aligned, since each position is computed from the
        // index and not from a running cursor.
        if (!entry)
            continue;
        entry->year = byte(P(a + 1));
        entry->month = byte(P(a + 2));
        entry->day = byte(P(a + 3));
        entry->values[2] = byte(P(a + 4));
        entry->values[3] = byte(P(a + 5));
        entry->flag = P(a) >= 64 ? 1 : 0;
        entry->kind = 0;
        // A stored year gives subtype 2. A zero year becomes the current one, and the month then
        // decides: stored gives 0, zero gives the current month and subtype 1.
        if (entry->year != 0) {
            entry->subtype = 2;
        } else {
            const QDate today = FctToday();
            entry->year = static_cast<std::uint8_t>(today.year() % 100);
            if (entry->month != 0) {
                entry->subtype = 0;
            } else {
                entry->month = static_cast<std::uint8_t>(today.month());
                entry->subtype = 1;
            }
        }
        InsertEntrySorted(*entry, list);
    }

    // With two entries in the first run the second count sits at index 14. A negative first count
    // makes this index negative, and fits then ends the load.
    const std::int64_t yearlyAt = 6 * weekly + 2;
    if (!fits(yearlyAt, 1))
        return;
    const std::int64_t yearly = P(yearlyAt);
    for (std::int64_t k = 0; k < yearly; ++k) {
        const std::int64_t b = 6 * weekly + 3 + 5 * k;
        if (!fits(b, 5))
            return;
        std::optional<TimeProgEntry> entry = NewEntry(P(b) & 0x3F);
        if (!entry)
            continue;
        for (int v = 0; v < 4; ++v)
            entry->values[v] = byte(P(b + 1 + v));
        // Both bits above the channel must be set here: 197 gives channel 5 with flag 1, 133 gives
        // channel 5 with flag 0.
        entry->flag = P(b) >= 192 ? 1 : 0;
        entry->kind = 1;
        entry->subtype = 3;
        InsertEntrySorted(*entry, list);
    }
}

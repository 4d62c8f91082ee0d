// The menu of the front panel as data: one row per state (its first
// transition, its action, its screen) and the transitions in state order.
#pragma once

#include <cstdint>
#include <span>

#include "MenuIds.h"

namespace simu::panel {

struct Transition {
    std::uint8_t predicate;
    std::uint16_t next;
};

struct StateRow {
    std::uint16_t firstTransition;  // the state's transitions end where the next row's begin
    std::uint8_t action;
    std::uint8_t screen;
};

// `rows` holds one row per state and a last row that only ends the
// transitions of the last state.
struct MenuTable {
    std::span<const StateRow> rows;
    std::span<const Transition> transitions;
    std::uint16_t StateCount() const { return rows.empty() ? 0 : std::uint16_t(rows.size() - 1); }
};

inline constexpr std::uint16_t kStateCount = 419;
const MenuTable& Front_Panel_Table();

}  // namespace simu::panel

// The table-driven menu engine: each step takes at most one transition of the
// current state and runs the new state's action.
#pragma once

#include <cstdint>

#include "StateTable.h"

namespace simu::panel {

struct MenuRoutines {
    bool (*predicate)(std::uint8_t id);
    void (*action)(std::uint8_t id);
};

// The table and routines the engine runs (the front panel's, or a test's).
void Use_Menu(const MenuTable& table, const MenuRoutines& routines);

// One step; then no key is pending and display registration is closed.
void Menu_Step();
// `Etat_courant` = state, then its action (used by the actions that move the
// machine themselves). A state outside the table sends the panel home.
void Enter_State(std::uint16_t state);
// Etat_depart = Etat_courant, then Enter_State (8-bit state numbers).
void Goto_State(std::uint8_t state);
// Menu stack: push the current level, pop it (and run the restored state's
// action). A full or empty stack sends the panel home.
bool Push_Menu();
void Pop_Menu();
// State 0 and its action, at the end of the current step's work.
void Request_Home();

}  // namespace simu::panel

// The three working-mode commands of the "&Mode" menu: edition (32811),
// simulation (32812) and debugging (32813). The document does the work of
// the change; the frame follows with its bars, menus and run state.
#pragma once

#include "platform/ui/Commands.h"

class CIhmMainFrame;

inline constexpr unsigned kCmdModeEdition = 32811;
inline constexpr unsigned kCmdModeSimulation = 32812;
inline constexpr unsigned kCmdModeDebugging = 32813;

// The mode a command asks for; any other id is taken as edition.
int ModeOfCommand(unsigned command);

// Changes the active document's mode: 1 when done, 0 when refused or failed.
// Without an active document the frame returns to its edition bars.
int SetWorkingMode(CIhmMainFrame& frame, unsigned command);

// The frame's side of a mode the active document has just entered: the
// front face, the menus, the function and standard bars, the blocks drawn
// again and the simulation bar. A write that goes on debugging enters the
// mode by itself and then asks the frame for this.
void ShowWorkingMode(CIhmMainFrame& frame, int oldMode, int newMode);

// The state of a mode command: the current mode's is checked; the others
// are open only from edition or back to it; nothing without a document or
// for an imported one or the front panel's. In edition the simulation and
// front-face bars are hidden.
void UpdateWorkingModeCommand(CIhmMainFrame& frame, unsigned command, k52::ui::CommandState& state);

// Puts the three commands on the frame's route.
void InstallWorkingModeCommands(CIhmMainFrame& frame);

// A text block's parameters (by position: the flag, the blanks before the
// text, its length, its display codes, four variable slots and a 0) read
// into a display zone and written back from one. Tables come from files:
// reading keeps to the 72 cells and to the entries the table holds, and
// skips slots that make no sense.
#pragma once

#include <array>
#include <optional>

#include "BlockInstance.h"
#include "display/IhmTextZone.h"

// The five values of a text block variable in a zone.
enum TextVarValue { kTextVarAllowed = 0, kTextVarMayModify = 1, kTextVarInUse = 2, kTextVarKind = 3, kTextVarKey = 4 };
// Keys of the date, time and calibration variables; values have their slot (0..3).
inline constexpr int kTextKeyDate = 128;
inline constexpr int kTextKeyTime = 129;
inline constexpr int kTextKeyCalibration = 130;

// The entries a table holds: up to the first without a name.
int TextBlockEntryCount(const ParamBlock& params);

// The display and its variables into the zone (18 x 4). With `connected`,
// a value variable of an input not connected is dropped; without, it stays.
// Each variable shows "?" until the page gives it its placeholder.
void ReadTextBlockZone(const ParamBlock& params, CIhmTextZone& zone, const std::array<bool, 4>* connected);

// The zone into the table from entry 0: value variables in their input's
// slot, then date, time and calibration in the first free slots (dropped
// without one), empty slots as 0x80, 255, 20, then a 0. Cells under the
// variables are stored blank. False, and nothing written, when the table
// holds too few entries.
bool WriteTextBlockZone(const CIhmTextZone& zone, ParamBlock& params);

// What the compile worker asks of the program model: the program table's
// instance slots ordered by block number before the compiler reads them.
// The program model installs its own routine; until then the used slots
// (contiguous from the first) are sorted by their block number here.
#pragma once

#include "ProgramTable.h"

using InstanceSorter = void (*)(ProgramTable* table);

// Sorts with the installed routine (null restores the built-in one).
void SetInstanceSorter(InstanceSorter sorter);
void SortInstancesByNumber(ProgramTable* table);

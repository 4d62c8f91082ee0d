// What the pages of the network label sections share: the address rows
// other blocks of the type already hold, and the decimals lists.
#pragma once

#include <cstdint>
#include <vector>

class CFctBase;
class QComboBox;
struct RangeChoice_s;

// Removes from the rows the first row of each code another block of the
// type holds in the active document's program (blocks inside macros
// included); the code of no range ("?": 0, or 64 for Modbus clients) is
// never removed.
void DropRowsOfOtherBlocks(std::vector<const RangeChoice_s*>& rows, const CFctBase* self, std::uint16_t type,
                           int noRangeCode = 0);

// Six items "1/1" .. "1/100000": the item index is the number of decimals.
inline constexpr int kDecimalChoices = 6;
void FillDecimalList(QComboBox& list);
// A stored number of decimals as a list index (0 for one out of range).
int DecimalIndex(int decimals);

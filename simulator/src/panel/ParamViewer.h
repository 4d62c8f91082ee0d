// The parameter viewer: the program's blocks with panel parameters, one
// block at a time.
#pragma once

#include <cstdint>

namespace simu::panel {

void Find_Block(std::uint8_t mode);  // 0 first, 1 next, 2 previous
void Open_Block_Params();
void Next_Param();
void Previous_Param();
void Reset_Viewer();

// The current parameter (or event, or cam) record and the block's
// description; null when no block is open.
const std::uint8_t* Current_Param_Record();
const std::uint8_t* Current_Description();
std::uint8_t Param_Count();
bool One_Param();
// Low 4 bits of the description's kind byte; 0xFF without a block.
std::uint8_t Params_Kind();
// Kind of the current time-program event: 0 weekly, 1 date, 2 yearly, 3 monthly.
int Event_Kind();
bool No_Block();

}  // namespace simu::panel

// BlocksCalendar.cpp again, over operands decoded when the program was loaded.
#define K52_BLOCK_VARIANT predecoded
#include "../BlocksCalendar.cpp"

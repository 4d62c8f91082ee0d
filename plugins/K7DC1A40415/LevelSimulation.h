// The level block's simulation routine (the library's K5DC1A_SIMU).
#pragma once

namespace level {
void Simulate();
}

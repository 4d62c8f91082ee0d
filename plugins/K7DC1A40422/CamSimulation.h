// The cam block's simulation routine (the library's K5DC1A_SIMU).
#pragma once

namespace cam {
void Simulate();
}

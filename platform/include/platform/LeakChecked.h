// K52_LEAK_CHECKED is defined where the address sanitizer's leak checker
// runs, whose interface then comes with it: code that keeps heap blocks
// reachable only through memory the checker does not scan tells it so.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define K52_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define K52_LEAK_CHECKED 1
#endif
#endif
#ifdef K52_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

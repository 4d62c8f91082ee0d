/*
 * Offers a millisecond counter and a sleep. The counter is cut to 32 bits and wraps after about
 * 49.7 days, so compare ticks by unsigned subtraction.
 */
#include "platform/Time.h"

#include <chrono>
#include <thread>

namespace k52::platform {

std::uint32_t TickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Sleep(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace k52::platform

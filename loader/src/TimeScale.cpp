/*
 * Fixed waits sleep for their milliseconds times one factor, settled on first use and then kept
 * for the whole process, while link time-outs bypass it.
 */
#include "TimeScale.h"

#include "CommLinkTimeout.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace loader {

double TimeScale()
{
    static const double scale = [] {
        const char* text = std::getenv("K52_LOADER_TIME_SCALE");
        if (!text || !*text)
            return 1.0;
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        // The whole text must be a number from 0 to 100: 0.5 halves the waits, 0 drops them, and
        // 0.5x or 200 falls back to 1.
        return (*end == '\0' && value >= 0.0 && value <= 100.0) ? value : 1.0;
    }();
    return scale;
}

std::uint32_t LinkTimeoutMs(std::uint32_t standard)
{
    return CommLinkTimeoutMs(standard);
}

void WaitMs(std::uint32_t ms)
{
    const auto scaled = std::chrono::duration<double, std::milli>(ms * TimeScale());
    std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(scaled));
}

} // namespace loader

#include "TimeScale.h"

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
        return (*end == '\0' && value >= 0.0 && value <= 100.0) ? value : 1.0;
    }();
    return scale;
}

std::uint32_t LinkTimeoutMs(std::uint32_t standard)
{
    static const std::uint32_t given = [] {
        const char* text = std::getenv("K52_LOADER_LINK_TIMEOUT_MS");
        if (!text || !*text)
            return std::uint32_t{0};
        char* end = nullptr;
        const unsigned long value = std::strtoul(text, &end, 10);
        return (*end == '\0' && value >= 1 && value <= 600000) ? static_cast<std::uint32_t>(value) : std::uint32_t{0};
    }();
    return given != 0 ? given : standard;
}

void WaitMs(std::uint32_t ms)
{
    const auto scaled = std::chrono::duration<double, std::milli>(ms * TimeScale());
    std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(scaled));
}

} // namespace loader

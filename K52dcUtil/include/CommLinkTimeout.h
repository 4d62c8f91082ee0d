// The time-out of the loader's link to a controller: how long one exchange
// waits for the controller's answer. The loader gives it to every link, and
// the workshop's monitoring gives up an exchange that outlasts it.
#pragma once

#include <cstdint>
#include <cstdlib>

inline constexpr std::uint32_t kCommLinkTimeoutMs = 7000;

// `standard`, unless K52_LOADER_LINK_TIMEOUT_MS (read once) gives 1 to
// 600000 ms, so that tests can meet a silent controller without waiting the
// full time.
inline std::uint32_t CommLinkTimeoutMs(std::uint32_t standard = kCommLinkTimeoutMs)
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

// The time-out of the loader's link to a controller: how long one exchange
// waits for the controller's answer. The loader gives it to every link, and
// the workshop's monitoring gives up an exchange that outlasts it.
#pragma once

#include <cstdint>
#include <cstdlib>

inline constexpr std::uint32_t kCommLinkTimeoutMs = 7000;

// `standard`, unless K52_LOADER_LINK_TIMEOUT_MS gives 1 to 600000 ms, so
// that tests can meet a silent controller without waiting the full time.
// Read again for every link it is given to, so that a run that sets it for
// itself and restores it leaves the next run the standard time-out.
inline std::uint32_t CommLinkTimeoutMs(std::uint32_t standard = kCommLinkTimeoutMs)
{
    const char* text = std::getenv("K52_LOADER_LINK_TIMEOUT_MS");
    if (!text || !*text)
        return standard;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return (*end == '\0' && value >= 1 && value <= 600000) ? static_cast<std::uint32_t>(value) : standard;
}

#include "link/LinkCause.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

std::int32_t LinkCause::CopyOut(char* detail, std::uint32_t capacity) const
{
    if (detail && capacity > 0) {
        // A separator between every two fields, empty ones too: each field
        // is known by its place.
        std::string joined;
        for (std::size_t index = 0; index < fields_.size(); ++index) {
            if (index > 0)
                joined += '\n';
            joined += fields_[index];
        }
        const std::size_t length = std::min<std::size_t>(joined.size(), capacity - 1);
        std::memcpy(detail, joined.data(), length);
        detail[length] = '\0';
    }
    return code_;
}

std::string EndpointText(std::uint32_t ipNetworkOrder, std::uint16_t port)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &ipNetworkOrder, sizeof bytes);
    // snprintf, not std::to_string: the latter's digit table is a unique
    // symbol that would keep the module from ever being unloaded.
    char text[24];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", bytes[0], bytes[1], bytes[2], bytes[3], port);
    return text;
}

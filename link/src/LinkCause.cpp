#include "link/LinkCause.h"

#include <algorithm>
#include <cstring>

std::int32_t LinkCause::CopyOut(char* detail, std::uint32_t capacity) const
{
    if (detail && capacity > 0) {
        std::string joined;
        for (const std::string& field : fields_) {
            if (!joined.empty())
                joined += '\n';
            joined += field;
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
    return std::to_string(bytes[0]) + '.' + std::to_string(bytes[1]) + '.' + std::to_string(bytes[2]) + '.'
           + std::to_string(bytes[3]) + ':' + std::to_string(port);
}

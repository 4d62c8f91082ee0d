// Why a link failed, kept for the workshop to tell the person: one of the
// causes of CommEntries.h and its subjects (an address, a file, a device).
#pragma once

#include "CommEntries.h"

#include <cstdint>
#include <string>
#include <vector>

class LinkCause {
public:
    void Clear()
    {
        code_ = kCommCauseNone;
        fields_.clear();
    }
    void Set(std::int32_t code, std::vector<std::string> fields)
    {
        code_ = code;
        fields_ = std::move(fields);
    }
    std::int32_t Code() const { return code_; }
    const std::vector<std::string>& Fields() const { return fields_; }

    // The fields joined by line feeds into `detail`, cut to `capacity` bytes
    // with the terminator; answers the code.
    std::int32_t CopyOut(char* detail, std::uint32_t capacity) const;

private:
    std::int32_t code_ = kCommCauseNone;
    std::vector<std::string> fields_;
};

// "a.b.c.d:port" of an address in network byte order and a port in host order.
std::string EndpointText(std::uint32_t ipNetworkOrder, std::uint16_t port);

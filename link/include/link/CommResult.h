// Results of K52_COMM: the designed set of codes a caller may see.
#pragma once

#include <cstdint>

enum class CommResult : std::int32_t {
    Success = 0,
    // Unknown command; a frame not sent whole; no reply, or a reply that does
    // not parse or does not match the request; a read answered with another
    // count; a write answered with an error; a close that failed.
    Failure = 1,
    // Socket not created, connection or TLS handshake failed; or a write
    // answered with CONNECTION_REJECTED.
    ConnectionFailed = 4,
    // A link record was given whose link kind is not TCP.
    WrongLinkKind = 5,
    // The request could not be built (too large, or no buffer for the data).
    RequestNotBuilt = 6,
};

inline constexpr std::int32_t ToInt(CommResult result) { return static_cast<std::int32_t>(result); }

// One line of meaning for a result code; "unknown result" for a code outside the set.
const char* CommResultMeaning(std::int32_t code);

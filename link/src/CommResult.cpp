/*
 * Turns a numeric result code into fixed English text by searching one table, so a new code needs
 * its own row there.
 */
#include "link/CommResult.h"

namespace {

struct ResultRow {
    CommResult result;
    const char* meaning;
};

constexpr ResultRow kResults[] = {
    {CommResult::Success, "success"},
    {CommResult::Failure, "no valid reply, or the request was refused"},
    {CommResult::ConnectionFailed, "connection or TLS handshake failed, or connection rejected"},
    {CommResult::WrongLinkKind, "the link record is not for a TCP link"},
    {CommResult::RequestNotBuilt, "the request could not be built"},
};

} // namespace

const char* CommResultMeaning(std::int32_t code)
{
    for (const ResultRow& row : kResults)
        if (ToInt(row.result) == code)
            return row.meaning;
    // Codes without a row end here, so callers never get null.
    return "unknown result";
}

/*
 * Writes a recipient directory without entries and steps over a stored one, leaving the stream at
 * the data behind it. Skipping reads the fields in stream order into throwaway variables and
 * checks for the end of the data as it goes.
 */
#include "FctLegacyDirectory.h"

#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseObjet.h"

#include <QString>

namespace {

constexpr std::uint32_t kKindDirectory = 0x20000013;
constexpr int kEntryFlags = 3;
constexpr int kEntryValues = 6;

}  // namespace

namespace fct_legacy {

void WriteEmptyRecipientDirectory(CBaseBuffer& stream)
{
    CBaseObjet header;
    stream.WriteDword(kKindDirectory);
    stream.WriteDword(header.GetId());
    stream.WriteWord(0);
}

void SkipRecipientDirectory(CBaseBuffer& stream)
{
    stream.SkipQword();
    std::uint16_t count = 0;
    stream.ReadWord(count);
    // The count is checked before it bounds the loop, and the check after each entry stops a count
    // of up to 65535 at the first entry that runs out of data.
    RequireNotPastEnd(stream);
    for (int e = 0; e < count; ++e) {
        stream.SkipQword();
        QString address;
        stream.ReadString(address);
        stream.ReadString(address);
        bool flag = false;
        for (int f = 0; f < kEntryFlags; ++f)
            stream.ReadBool(flag);
        std::uint32_t value = 0;
        for (int v = 0; v < kEntryValues; ++v)
            stream.ReadDword(value);
        RequireNotPastEnd(stream);
    }
}

void RequireNotPastEnd(CBaseBuffer& stream)
{
    if (stream.HasReadPastEnd())
        ThrowBaseException(CBaseException::kUnexpectedData);
}

}  // namespace fct_legacy

// The recipient directory of the earlier controller range, in its
// stand-alone stream form, as the "MESSAGE" block carries one: a header
// (kind, id), a 16-bit count and the entries (header, two address strings,
// three flags, six values). Blocks only write an empty one and skip one.
#pragma once

class CBaseBuffer;

namespace fct_legacy {

void WriteEmptyRecipientDirectory(CBaseBuffer& stream);
// Reads a directory and drops it; short data throws the stream's error.
void SkipRecipientDirectory(CBaseBuffer& stream);
// File streams note a read past their end instead of failing: legacy
// sections, whose counts come from the file, stop there with the error.
void RequireNotPastEnd(CBaseBuffer& stream);

}  // namespace fct_legacy

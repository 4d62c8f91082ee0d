// The 8-bit names of block records: u32 length n, then n bytes of
// Windows-1252 text and a zero. Lengths and counts read from a stream are
// checked against what remains before anything is read or allocated.
#pragma once

#include "base/BaseBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

class CBaseGestObjet;
class CBaseObjet;
struct FctStoredPin;

namespace fct_stream {

// A name: n, then n + 1 bytes (one zero byte for an empty name).
void WriteName(CBaseBuffer& stream, const char* text, std::size_t max);
// A stored pin name: u32 0 when there is none, else as WriteName.
void WritePinName(CBaseBuffer& stream, const char* text, std::size_t max);
// Reads a name written by WriteName; the text ends at its first zero.
std::string ReadName(CBaseBuffer& stream);
// Reads a pin name: nothing follows a length of 0.
std::string ReadPinName(CBaseBuffer& stream);
// A u32 count; above max throws the stream's unexpected-data error.
std::uint32_t ReadCount(CBaseBuffer& stream, std::uint32_t max);
// The pins of one group of a block record: a count (at most max), then each
// pin's u32 kind and, in a file, its name.
std::vector<FctStoredPin> ReadStoredPins(CBaseBuffer& stream, std::uint32_t max);

bool IsFileStream(const CBaseBuffer& stream);
// Whether the object's record is already in the stream.
bool WasWritten(const CBaseBuffer& stream, const CBaseObjet& object);

// The elements of the plain list that the load read under that id: the list
// leaves the load and is deleted, its elements are the caller's. Nothing
// when the id names no plain list, or names `except`.
std::vector<CBaseObjet*> TakeLoadedList(std::uint32_t storedId, const CBaseObjet* except = nullptr);

// The tail of a macro block's record: the definition's id, the id of a
// list of the inner blocks, that list's record and every inner block's
// record (none when blocks is null). A reader takes the blocks back with
// TakeLoadedList.
void StoreInnerBlocks(CBaseBuffer& stream, std::uint32_t definitionId, const CBaseGestObjet* blocks);

}  // namespace fct_stream

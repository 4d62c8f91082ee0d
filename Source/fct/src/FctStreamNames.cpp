/*
 * Reads and writes the parts that block records share: names, pin lists and the inner blocks of
 * macros. The readers mirror the writers byte for byte, so a change to one side needs the same
 * change on the other. Bad lengths and counts end in an exception, not in a shortened result.
 */
#include "FctStreamNames.h"

#include "base/BaseException.h"
#include "base/BaseGestObjet.h"
#include "base/BaseLoader.h"
#include "base/BaseTypes.h"
#include "fct/FctBase.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace fct_stream {

namespace {

std::string ReadNameBody(CBaseBuffer& stream, std::uint32_t length)
{
    // Widened before adding: a length of 0xFFFFFFFF would otherwise wrap to 0 and pass the check.
    const std::uint64_t size = std::uint64_t(length) + 1;
    stream.RequireBytes(size);
    std::vector<char> bytes(size);
    if (stream.ReadRaw(bytes.data(), static_cast<std::uint32_t>(size)) != size)
        ThrowBaseException(CBaseException::kUnexpectedData);
    return std::string(bytes.data(), strnlen(bytes.data(), length));
}

}  // namespace

void WriteName(CBaseBuffer& stream, const char* text, std::size_t max)
{
    // A null text is written like an empty one, and a longer text is cut at max. "abc" takes 4 + 3
    // + 1 = 8 bytes, an empty name 5.
    const std::uint32_t length = text ? static_cast<std::uint32_t>(strnlen(text, max)) : 0;
    stream.WriteDword(length);
    if (length != 0)
        stream.WriteRaw(text, length);
    stream.WriteByte(0);
}

void WritePinName(CBaseBuffer& stream, const char* text, std::size_t max)
{
    const std::uint32_t length = text ? static_cast<std::uint32_t>(strnlen(text, max)) : 0;
    // An empty pin name takes 4 bytes, not 5, so it must be read with ReadPinName; ReadName would
    // swallow the first byte of what follows.
    if (length == 0) {
        stream.WriteDword(0);
        return;
    }
    WriteName(stream, text, max);
}

std::string ReadName(CBaseBuffer& stream)
{
    std::uint32_t length = 0;
    stream.RequireBytes(4);
    stream.ReadDword(length);
    return ReadNameBody(stream, length);
}

std::string ReadPinName(CBaseBuffer& stream)
{
    std::uint32_t length = 0;
    stream.RequireBytes(4);
    stream.ReadDword(length);
    return length == 0 ? std::string() : ReadNameBody(stream, length);
}

std::uint32_t ReadCount(CBaseBuffer& stream, std::uint32_t max)
{
    std::uint32_t count = 0;
    stream.RequireBytes(4);
    stream.ReadDword(count);
    if (count > max)
        ThrowBaseException(CBaseException::kUnexpectedData);
    return count;
}

std::vector<FctStoredPin> ReadStoredPins(CBaseBuffer& stream, std::uint32_t max)
{
    const bool file = IsFileStream(stream);
    // ReadCount checks the limit before the vector is sized.
    std::vector<FctStoredPin> pins(ReadCount(stream, max));
    for (FctStoredPin& pin : pins) {
        std::uint32_t kind = 0;
        stream.ReadDword(kind);
        pin.kind = static_cast<std::int32_t>(kind);
        // Outside a file the record holds kinds only, and the names stay empty.
        if (file)
            pin.name = ReadPinName(stream);
    }
    return pins;
}

bool IsFileStream(const CBaseBuffer& stream)
{
    return stream.GetMedium() == kBaseMediumFile;
}

std::vector<CBaseObjet*> TakeLoadedList(std::uint32_t storedId, const CBaseObjet* except)
{
    auto* list = storedId ? dynamic_cast<CBaseGestObjet*>(FindLoadedObject(storedId)) : nullptr;
    if (!list || list == except || list->GetKind() != BaseKind::kGestObjet)
        return {};
    // The order matters: the list leaves the load map before it is deleted, and its elements are
    // copied and its ownership given up before it is emptied, so that they survive it.
    DetachFromLoadMap(list);
    std::vector<CBaseObjet*> elements(list->Elements().begin(), list->Elements().end());
    list->SetOwnsChildren(false);
    list->RemoveAll();
    delete list;
    return elements;
}

bool WasWritten(const CBaseBuffer& stream, const CBaseObjet& object)
{
    const std::uint32_t id = object.GetId();
    return std::ranges::any_of(stream.GetObjectPositions(), [id](const sPosObjet& entry) { return entry.id == id; });
}

void StoreInnerBlocks(CBaseBuffer& stream, std::uint32_t definitionId, const CBaseGestObjet* blocks)
{
    // The list is the record's own; the blocks stay their owner's.
    CBaseGestObjet inner;
    if (blocks) {
        for (CBaseObjet* element : blocks->Elements())
            inner.Add(element);
    }
    stream.WriteDword(definitionId);
    // The temporary list's id goes ahead of its record, so a reader can pass it to TakeLoadedList.
    stream.WriteDword(inner.GetId());
    inner.Serialize(stream);
    inner.SerializeElements(stream, 0);
    inner.RemoveAll();
}

}  // namespace fct_stream

// Small helpers shared by the sources of CFctBase.
#pragma once

#include "fct/FctBase.h"
#include "platform/CodePage1252.h"

#include <QString>

class CBaseAbonne;

#include <cstdlib>
#include <cstring>

namespace fct_detail {

// The connection point of (group, index) among a block graphic's subscribers.
CBaseAbonne* FindConnexion(CBaseAbonne* graphic, int group, int index);

// Model names fill at most their 48-byte field.
inline constexpr std::size_t kModelNameSize = 48;
// Stored pin names (labels) are copied up to this length.
inline constexpr std::size_t kPinNameMax = 255;

inline bool InRange(int i, int count)
{
    return i >= 0 && i < count;
}

// A zeroed cell of the record's allocation rule (calloc/free).
template <typename Cell>
Cell* Allocate()
{
    return static_cast<Cell*>(std::calloc(1, sizeof(Cell)));
}

// A calloc'ed copy of at most `max` bytes of a text; null for null.
inline char* CopyText(const char* text, std::size_t max)
{
    if (!text)
        return nullptr;
    const std::size_t length = strnlen(text, max);
    char* copy = static_cast<char*>(std::calloc(length + 1, 1));
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}

// A pin keeps a copy of its model name when that name begins with "INV".
inline char* InvNameCopy(const char* modelName)
{
    if (!modelName || std::strncmp(modelName, "INV", 3) != 0)
        return nullptr;
    return CopyText(modelName, kModelNameSize);
}

// The output whose model name is "INV" carries the reset links of an SFC
// chain: the compiler makes them anew at each compilation and no drawn link
// leaves that output, so no link record holds them.
inline bool IsResetOutput(const CFctBase& block, int output)
{
    const char* name = block.GetOutputModelName(output);
    return name && std::strcmp(name, "INV") == 0;
}

inline void FreeText(char*& text)
{
    std::free(text);
    text = nullptr;
}

inline QString DecodeName(const char* text, std::size_t max)
{
    if (!text)
        return {};
    const std::u16string decoded = k52::platform::DecodeCp1252(std::string_view(text, strnlen(text, max)));
    return QString::fromStdU16String(decoded);
}

// Whether a bounded name equals another, byte for byte.
inline bool SameName(const char* a, const char* b)
{
    return a && b && std::strncmp(a, b, kModelNameSize) == 0;
}

}  // namespace fct_detail

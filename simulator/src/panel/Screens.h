// Screen descriptions: records of fixed texts, values and special fields,
// and for list screens their items.
#pragma once

#include <cstdint>
#include <span>

#include "TextIds.h"

namespace simu::panel {

enum class RecordKind : std::uint8_t { Text, Value, Special };

struct ScreenRecord {
    RecordKind kind;
    std::uint8_t cell;
    std::uint8_t a;  // text number, value type or special sub-kind
    std::uint8_t b;  // variable-table index or special argument
};
constexpr ScreenRecord Text(std::uint8_t cell, TextId text) { return {RecordKind::Text, cell, text, 0}; }
constexpr ScreenRecord Value(std::uint8_t cell, std::uint8_t type, std::uint8_t index)
{
    return {RecordKind::Value, cell, type, index};
}
constexpr ScreenRecord Special(std::uint8_t cell, std::uint8_t sub, std::uint8_t arg)
{
    return {RecordKind::Special, cell, sub, arg};
}

struct ListItem {
    std::uint8_t cell;  // before scrolling (item k at 19 + 18k)
    TextId text;
};

// A list screen has items; its records are the title (and the counter).
struct ScreenDescription {
    std::span<const ScreenRecord> records;
    std::span<const ListItem> items;
};

inline constexpr std::uint8_t kScreenCount = 58;
extern const ScreenDescription kScreens[kScreenCount];

}  // namespace simu::panel

// The tables the menu bar and the context menus are built from.
#pragma once

#include <cstdint>
#include <span>

namespace menus {

enum ItemType : std::uint32_t { kSubmenu = 0, kCommand = 1, kSeparator = 2, kEnd = 3 };

// One item: a command id or a submenu key (0 for a separator), its type,
// the number of its caption text, and its filter mask.
struct MenuItem {
    std::uint32_t idOrKey;
    std::uint32_t type;
    std::uint32_t caption;
    std::uint32_t mask;
};

struct SubmenuEntry {
    std::uint32_t key;
    const MenuItem* items;  // ends with a kEnd record
};

// The 11 top-level rows, all submenus, in order.
std::span<const MenuItem> TopLevelRows();
// The directory of submenu item lists (23 pairs; the last pair of a key wins).
std::span<const SubmenuEntry> SubmenuDirectory();
// The item list of a key, or null.
const MenuItem* FindSubmenu(std::uint32_t key);

// Keys of the top-level menus whose presence the frame keeps.
inline constexpr std::uint32_t kKeyEdit = 1;
inline constexpr std::uint32_t kKeyOptions = 10;
inline constexpr std::uint32_t kKeyView = 11;
inline constexpr std::uint32_t kKeyTools = 17;
inline constexpr std::uint32_t kKeyDrawing = 22;

// A context-menu record: command id, caption text number, mask. Id 0 with
// caption 0 is a separator; id 0 with a caption borrows the submenu of that
// code from the menu bar.
struct ContextItem {
    std::uint32_t id;
    std::uint32_t caption;
    std::uint32_t mask;
};
// The items of an object type; empty for a type without a table.
std::span<const ContextItem> ContextItems(int objectType);

// A borrowed submenu: the top-level menu and the item within it, by caption.
struct BorrowedSubmenu {
    std::uint32_t code;
    std::uint32_t topCaption;
    std::uint32_t itemCaption;
};
const BorrowedSubmenu* FindBorrowedSubmenu(std::uint32_t code);

}  // namespace menus

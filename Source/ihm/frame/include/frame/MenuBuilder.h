// The menu bar and the context menus, built from the menu tables for the
// situation of the moment.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

class QMenu;
class QMenuBar;
class QWidget;

// View kinds carried by the diagram views.
inline constexpr std::uint32_t kViewEdit = 0x10000001;
inline constexpr std::uint32_t kViewSupervision = 0x10000002;
inline constexpr std::uint32_t kViewFrontFace = 0x10000004;
inline constexpr std::uint32_t kViewLadderParameters = 0x10000100;
inline constexpr std::uint32_t kViewMacro = 0x10004000;
inline constexpr std::uint32_t kViewClone = 0x10001000;
inline constexpr std::uint32_t kViewPreview = 0x10010000;
inline constexpr std::uint32_t kViewNone = 0x10000000;

// What decides which items a menu shows.
struct MenuSituation {
    bool automation = false;
    bool hasDocument = false;
    bool imported = false;
    std::uint32_t viewKind = kViewNone;
    int mode = 0;         // 1 debugging, 2 simulation, 3 edition, 0 none
    int programType = 0;  // 2 function-block program; 0 without document
};

bool MenuItemVisible(std::uint32_t mask, const MenuSituation& situation);

// The text of a caption number.
using MenuTexts = std::function<QString(std::uint32_t)>;

// Which of the kept top-level menus the bar holds.
struct MenuPresence {
    bool edit = false, options = false, view = false, tools = false, drawing = false;
};

// Fills `bar` with the top-level rows that the situation shows.
MenuPresence FillMenuBar(QMenuBar& bar, const MenuSituation& situation, const MenuTexts& texts);
// Appends the submenu of `key` to `parent`; nothing without an item list.
void AppendSubmenu(std::uint32_t key, const QString& caption, QWidget& parent, const MenuSituation& situation,
                   const MenuTexts& texts);

// The position of the first item whose text equals the caption (case
// counts), or -1.
int FindMenuItemByText(const QWidget& menu, const QString& text);
int FindMenuItemByString(const QWidget& menu, std::uint32_t caption, const MenuTexts& texts);
// The submenu of the item with that caption, or null.
QMenu* FindSubmenuByString(const QWidget& menu, std::uint32_t caption, const MenuTexts& texts);

// Fills a context menu for an object type; `bar` lends its submenus.
// False when the type has no table.
bool FillContextMenu(QMenu& menu, int objectType, std::uint32_t filterFlags, const QMenuBar* bar,
                     const MenuTexts& texts);
// Takes the borrowed submenus out of a context menu before it goes, so that
// the bar keeps them.
void ReleaseBorrowedSubmenus(QMenu& menu);

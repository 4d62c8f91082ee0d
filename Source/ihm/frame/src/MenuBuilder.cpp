/*
 * Builds the menu bar and the context menus from the tables in menus. For the bar, FillMenuBar
 * takes the top-level rows and AppendSubmenu descends through their submenus, each row passing
 * MenuItemVisible before its caption is looked up. FillContextMenu picks its rows by object type
 * and can borrow submenus out of the bar, which it finds by caption text, so the bar must already
 * be filled with the same texts. ReleaseBorrowedSubmenus takes the borrowed ones out again.
 */
#include "frame/MenuBuilder.h"

#include <QMenu>
#include <QMenuBar>

#include "frame/MenuTables.h"
#include "platform/ui/Commands.h"

using namespace menus;

namespace {
const char* const kBorrowedProperty = "k52Borrowed";

QList<QAction*> Actions(const QWidget& menu)
{
    return menu.actions();
}

QMenu* NewMenu(QWidget& parent, const QString& caption)
{
    auto* menu = new QMenu(caption, &parent);
    // Qt would otherwise hide leading, trailing and consecutive separators, which arise when the
    // rows between two of them are masked out.
    menu->setSeparatorsCollapsible(false);
    return menu;
}

// A command item; the key after the caption's tab is its shortcut.
QAction* AddCommand(QMenu& menu, std::uint32_t id, const QString& caption)
{
    QAction* action = menu.addAction(caption);
    k52::ui::SetActionCommand(action, id);
    // "&Nouveau\tCtrl+N" has its tab at 8, so the shortcut is read from 9 on: "Ctrl+N". The full
    // caption stays the action's text, which the searches by text compare.
    const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        action->setShortcut(QKeySequence::fromString(caption.mid(tab + 1), QKeySequence::PortableText));
    return action;
}

// addMenu takes no ownership; the menu belongs to the parent NewMenu gave it.
void AddToParent(QWidget& parent, QMenu* menu)
{
    if (auto* bar = qobject_cast<QMenuBar*>(&parent))
        bar->addMenu(menu);
    else if (auto* pop = qobject_cast<QMenu*>(&parent))
        pop->addMenu(menu);
}
}  // namespace

bool MenuItemVisible(std::uint32_t mask, const MenuSituation& situation)
{
    // A row with the mask 0x20000000 alone has no document bit, so it shows under automation and
    // nowhere else.
    if (situation.automation && (mask & 0x20000000))
        return true;

    // One bit for each document state: a mask ending in A (8 + 2) shows for an imported or an
    // ordinary document and hides when there is none.
    const std::uint32_t documentBit = !situation.hasDocument ? 0x1 : situation.imported ? 0x8 : 0x2;
    if (!(mask & documentBit))
        return false;

    // A view kind without a case accepts a mask with any bit of this group.
    std::uint32_t viewBits = 0xFF00;
    switch (situation.viewKind) {
    case kViewEdit: viewBits = 0x100; break;
    case kViewFrontFace: viewBits = 0x200; break;
    case kViewSupervision: viewBits = 0x400; break;
    case kViewLadderParameters: viewBits = 0x800; break;
    case kViewMacro: viewBits = 0x4000; break;
    default: break;
    }
    if (!(mask & viewBits))
        return false;

    // 0x0FF9FFFA holds 0x90000 here: it passes in mode 3 and fails in modes 1 and 2. Other modes
    // accept any of the four bits.
    std::uint32_t modeBits = 0xF0000;
    switch (situation.mode) {
    case 1: modeBits = 0x20000; break;
    case 2: modeBits = 0x40000; break;
    case 3: modeBits = 0x10000; break;
    default: break;
    }
    if (!(mask & modeBits))
        return false;

    // 0x0DFFFBFF lacks 0x2000000, so its row is hidden for program type 2 and passes this test for
    // other types.
    const std::uint32_t programBits = situation.programType == 2 ? 0x2000000 : 0xF000000;
    return (mask & programBits) != 0;
}

// An unknown key adds nothing, not even an empty menu. A known one is attached even if its rows
// are all hidden. The recursion ends only because no submenu in the tables leads back to itself.
void AppendSubmenu(std::uint32_t key, const QString& caption, QWidget& parent, const MenuSituation& situation,
                   const MenuTexts& texts)
{
    const MenuItem* items = FindSubmenu(key);
    if (!items)
        return;
    QMenu* menu = NewMenu(parent, caption);
    AddToParent(parent, menu);
    for (const MenuItem* item = items; item->type != kEnd; ++item) {
        if (!MenuItemVisible(item->mask, situation))
            continue;
        switch (item->type) {
        case kSubmenu:
            AppendSubmenu(item->idOrKey, texts(item->caption), *menu, situation, texts);
            break;
        case kCommand:
            AddCommand(*menu, item->idOrKey, texts(item->caption));
            break;
        case kSeparator:
            menu->addSeparator();
            break;
        default:
            break;
        }
    }
}

MenuPresence FillMenuBar(QMenuBar& bar, const MenuSituation& situation, const MenuTexts& texts)
{
    MenuPresence presence;
    for (const MenuItem& row : TopLevelRows()) {
        if (!MenuItemVisible(row.mask, situation))
            continue;
        AppendSubmenu(row.idOrKey, texts(row.caption), bar, situation, texts);
        switch (row.idOrKey) {
        case kKeyEdit: presence.edit = true; break;
        case kKeyOptions: presence.options = true; break;
        case kKeyView: presence.view = true; break;
        case kKeyTools: presence.tools = true; break;
        case kKeyDrawing: presence.drawing = true; break;
        default: break;
        }
    }
    return presence;
}

// Compares the whole text, "&" and shortcut part included. The index counts separators too, and
// the first match wins.
int FindMenuItemByText(const QWidget& menu, const QString& text)
{
    const QList<QAction*> actions = Actions(menu);
    for (int i = 0; i < actions.size(); ++i)
        if (actions.at(i)->text().left(1024) == text)
            return i;
    return -1;
}

int FindMenuItemByString(const QWidget& menu, std::uint32_t caption, const MenuTexts& texts)
{
    return FindMenuItemByText(menu, texts(caption));
}

QMenu* FindSubmenuByString(const QWidget& menu, std::uint32_t caption, const MenuTexts& texts)
{
    const int position = FindMenuItemByString(menu, caption, texts);
    return position < 0 ? nullptr : Actions(menu).at(position)->menu();
}

bool FillContextMenu(QMenu& menu, int objectType, std::uint32_t filterFlags, const QMenuBar* bar,
                     const MenuTexts& texts)
{
    const std::span<const ContextItem> items = ContextItems(objectType);
    if (items.empty())
        return false;
    menu.setSeparatorsCollapsible(false);
    // The top four bits must all be in the item's mask, and at least one of the lower ones. With
    // flags 0x10 an item masked 0x10 stays; with flags 0 it goes. A mask of 0 skips the test.
    const std::uint32_t required = filterFlags & 0xF0000000;
    const std::uint32_t any = filterFlags & 0x0FFFFFFF;
    for (const ContextItem& item : items) {
        if (item.mask != 0 && !((item.mask & required) == required && (item.mask & any) != 0))
            continue;
        if (item.id == 0 && item.caption == 0) {
            menu.addSeparator();
        } else if (item.id == 0) {
            // Code 10 leads to caption 35096 in the bar, then 35090 inside it. If the bar was
            // filled without that menu, the entry is left out.
            const BorrowedSubmenu* borrowed = FindBorrowedSubmenu(item.caption);
            QMenu* top = borrowed && bar ? FindSubmenuByString(*bar, borrowed->topCaption, texts) : nullptr;
            QMenu* sub = top ? FindSubmenuByString(*top, borrowed->itemCaption, texts) : nullptr;
            if (!sub)
                continue;
            // This is the bar's own menu, not a copy: both places share one action.
            QAction* action = menu.addMenu(sub);
            action->setProperty(kBorrowedProperty, true);
            action->setEnabled(sub->menuAction()->isEnabled());
        } else {
            // The bar's items carry the shortcuts; a context menu only shows them.
            k52::ui::SetActionCommand(menu.addAction(texts(item.caption)), item.id);
        }
    }
    return true;
}

void ReleaseBorrowedSubmenus(QMenu& menu)
{
    // removeAction only detaches, so the bar keeps its submenu. The loop runs over a copy of the
    // list, which removal does not disturb.
    for (QAction* action : menu.actions())
        if (action->menu())
            menu.removeAction(action);
}

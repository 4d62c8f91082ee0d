/*
 * Shows the entries as a popup menu and returns the picked id; 0 marks a separator, so it can also
 * mean nothing picked.
 */
#include "toolbars/PopupMenu.h"

#include <QMenu>

int RunPopupMenu(const PopupEntries& entries, QPoint at)
{
    QMenu menu;
    for (const sPopupEntry& entry : entries) {
        if (entry.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(entry.text);
        action->setData(entry.id);
        action->setEnabled(entry.enabled);
    }
    QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toInt() : 0;
}

// The bars' pop-up menus: entries with an id (0 for a separator), a text
// and an enabled flag, run at a screen point through a seam that tests
// replace to choose the entry.
#pragma once

#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

struct sPopupEntry {
    int id = 0;  // 0: a separator
    QString text;
    bool enabled = true;
};
using PopupEntries = std::vector<sPopupEntry>;
// Answers the id chosen, 0 for none.
using PopupMenuRunner = std::function<int(const PopupEntries& entries, QPoint at)>;

// The platform's pop-up menu.
int RunPopupMenu(const PopupEntries& entries, QPoint at);

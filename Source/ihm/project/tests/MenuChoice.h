// A command of the window's menu bar chosen by clicks, as a person chooses
// it: the menu's title, then its item.
#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdint>

#include "base/BaseUserInteraction.h"

// False when the menu or its item is missing or greyed.
inline bool ChooseMenuItem(QMainWindow& window, std::uint32_t title, std::uint32_t item)
{
    // The bar a person clicks is the one the window's loop last updated.
    QCoreApplication::processEvents();
    QMenuBar& bar = *window.menuBar();
    QMenu* menu = nullptr;
    for (QAction* action : bar.actions())
        if (action->text() == LoadResString(title))
            menu = action->menu();
    if (!menu)
        return false;
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(menu->menuAction()).center());
    for (QAction* action : menu->actions())
        if (action->text().section(u'\t', 0, 0) == LoadResString(item)) {
            if (!action->isEnabled()) {
                menu->close();
                return false;
            }
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            QCoreApplication::processEvents();
            return true;
        }
    menu->close();
    return false;
}

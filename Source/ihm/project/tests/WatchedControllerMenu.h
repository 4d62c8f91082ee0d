// The workshop's shown window with an emulated controller, its controller
// menu chosen by clicks as a person does, under a watchdog on the window's
// loop; and the dialogs a command opens, closed as a person would.
#pragma once

#include "WorkshopEmulator.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "LoopWatchdog.h"
#include "dialogs/IhmDlgAnim.h"
#include "dialogs/IhmDlgAttente.h"
#include "dialogs/IhmDlgAttenteProgress.h"
#include "dialogs/IhmDlgCompilation.h"
#include "dialogs/IhmDlgOptionEcriture.h"
#include "platform/ui/ModalRun.h"

inline constexpr std::uint32_t kControllerMenu = 35101;  // "Contrôle&ur"

// Whether a wait or progress dialog is on screen.
inline bool WaitDialogShown()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && (dynamic_cast<CIhmDlgAttente*>(window) ||
                                    dynamic_cast<CIhmDlgAttenteProgress*>(window) || dynamic_cast<CIhmDlgAnim*>(window)))
            return true;
    return false;
}

// A fault of the emulated controller on every request.
inline k52emu::FaultRule OnEveryRequest(k52emu::Fault fault, int delayMs = 0)
{
    k52emu::FaultRule rule;
    rule.fault = fault;
    rule.delayMs = delayMs;
    return rule;
}

// A menu item's text without its shortcut.
inline QString ItemText(const QAction* action)
{
    return action->text().section(u'\t', 0, 0);
}

// The shown window with the emulated controller identified as the
// catalogue's first choice, its controller menu chosen by clicks.
struct WatchedControllerMenu : CatalogueConnectedWorkshop {
    void SetUp() override
    {
        CatalogueConnectedWorkshop::SetUp();
        described = IdentifyAsFirstChoice();
        ASSERT_TRUE(described);
        described->hardClock = 1;
        Frame().resize(1000, 700);
        Frame().show();
        QCoreApplication::processEvents();
    }

    // The menu bar's menu of the title's text.
    QAction* TopMenu(std::uint32_t title)
    {
        for (QAction* action : Frame().menuBar()->actions())
            if (action->text() == Text(title))
                return action;
        return nullptr;
    }
    // Opens a menu of the bar by clicking its title, as a person does;
    // whether it opened.
    QMenu* OpenMenu(std::uint32_t title)
    {
        // A person clicks once the window's loop has run: what the last
        // command posted is done, and the bar they see is shown.
        int round = 0;
        do
            QCoreApplication::processEvents();
        while (++round < 100 && !Frame().menuBar()->isVisible());
        QAction* top = TopMenu(title);
        if (!top || !top->menu())
            return nullptr;
        QMenuBar* bar = Frame().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        return top->menu()->isVisible() ? top->menu() : nullptr;
    }
    // Clicks the item of the text in the open menu.
    bool ClickItem(QMenu& menu, std::uint32_t item)
    {
        for (QAction* action : menu.actions()) {
            if (ItemText(action) != Text(item))
                continue;
            if (!action->isEnabled())
                return false;
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
            return true;
        }
        return false;
    }
    // The controller menu's item, chosen by clicks under the watchdog.
    bool ChooseWatched(std::uint32_t item)
    {
        QMenu* menu = OpenMenu(kControllerMenu);
        if (!menu)
            return false;
        watchdog.Begin();
        const bool clicked = ClickItem(*menu, item);
        watchdog.End();
        return clicked;
    }
    int Requests() const { return static_cast<int>(emulator->Log().size()); }
    LoopWatchdog watchdog{WaitDialogShown};
    std::unique_ptr<CDevVexa> described;
};

// The dialogs a command opens: the wait and progress dialogs run for real
// until their work ends; the results and write options are accepted as they
// stand (a new project has no file to save first); any other is noted and
// closed with Cancel.
struct ClosedDialogs {
    ClosedDialogs()
        : hook([this](QDialog& shown) {
              if (dynamic_cast<CIhmDlgAnim*>(&shown) || dynamic_cast<CIhmDlgAttenteProgress*>(&shown))
                  return shown.exec();
              if (auto* results = dynamic_cast<CIhmDlgCompilation*>(&shown)) {
                  QTest::mouseClick(results->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
                  return results->result();
              }
              if (auto* options = dynamic_cast<CIhmDlgOptionEcriture*>(&shown)) {
                  options->Item<QCheckBox>(CIhmDlgOptionEcriture::kSaveBefore)->setChecked(false);
                  QTest::mouseClick(options->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
                  return options->result();
              }
              names << QString::fromLatin1(shown.metaObject()->className());
              return int(k52::ui::kIdCancel);
          })
    {
    }
    QStringList names;
    k52::ui::ModalHookScope hook;
};

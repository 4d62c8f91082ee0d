// Objects retired while a modal dialog's loop runs live until that loop ends.
#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "UiTestApp.h"
#include "platform/LaterDeletes.h"

TEST(LaterDeletes, AnObjectRetiredInsideADialogOutlivesItsLoopThenGoesWhenTheOuterLoopIdles)
{
    UiTestApp();
    k52::platform::LaterDeletes deletes;
    QPointer<QObject> retired;
    QDialog dialog;
    dialog.setModal(true);
    QTimer::singleShot(0, &dialog, [&] {
        auto* object = new QObject;
        object->deleteLater();  // as the toolkit does to a replaced menu bar
        deletes.FollowPastNestedLoops(object);
        retired = object;
        // Several turns of the dialog's own loop before it closes.
        QTimer::singleShot(0, &dialog, [&] { QTimer::singleShot(0, &dialog, &QDialog::accept); });
    });
    dialog.exec();
    EXPECT_FALSE(retired.isNull()) << "deleted inside the dialog's loop";

    QEventLoop outer;
    if (retired)
        QObject::connect(retired.data(), &QObject::destroyed, &outer, &QEventLoop::quit);
    QTimer guard;  // a generous guard, never the expected path
    QObject::connect(&guard, &QTimer::timeout, &outer, &QEventLoop::quit);
    guard.start(10000);
    if (retired)
        outer.exec();
    EXPECT_TRUE(retired.isNull());
}

// A menu's command that replaces the window's menu bar, the menu's own,
// then waits in a loop of its own (for a controller, say): the bar lives
// until the menu is done with the click, then goes once the loop idles.
TEST(LaterDeletes, AMenuBarReplacedByItsMenusCommandOutlivesTheCommandsWaitingLoop)
{
    UiTestApp();
    k52::platform::LaterDeletes deletes;
    QMainWindow window;
    auto* first = new QMenuBar;
    QMenu* menu = first->addMenu(QStringLiteral("Controller"));
    QAction* read = menu->addAction(QStringLiteral("Read"));
    window.setMenuBar(first);
    window.show();
    QPointer<QMenuBar> replaced = first;
    bool aliveAfterWaiting = false;
    QObject::connect(read, &QAction::triggered, &window, [&] {
        window.setMenuBar(new QMenuBar);  // the toolkit hands the old bar to deleteLater()
        deletes.FollowPastNestedLoops(replaced.data());
        QEventLoop waiting;
        QTimer::singleShot(0, &waiting, [&] { QTimer::singleShot(0, &waiting, &QEventLoop::quit); });
        waiting.exec();
        aliveAfterWaiting = !replaced.isNull();
    });
    // The click comes from the program's loop, as a person's does.
    QEventLoop program;
    QTimer::singleShot(0, &program, [&] {
        menu->popup(window.geometry().center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(read).center());
        if (replaced)
            QObject::connect(replaced.data(), &QObject::destroyed, &program, &QEventLoop::quit);
        else
            program.quit();
    });
    QTimer guard;  // a generous guard, never the expected path
    QObject::connect(&guard, &QTimer::timeout, &program, &QEventLoop::quit);
    guard.start(10000);
    program.exec();
    EXPECT_TRUE(aliveAfterWaiting) << "deleted in the command's loop, under the menu that runs it";
    EXPECT_TRUE(replaced.isNull()) << "still there once the loop idled";
}

TEST(LaterDeletes, TheLoopDeletesOnceItIdlesAndTheOwnerFreesTheRest)
{
    UiTestApp();
    QPointer<QObject> looped;
    QPointer<QObject> kept;
    {
        k52::platform::LaterDeletes deletes;
        auto* first = new QObject;
        first->deleteLater();
        deletes.FollowPastNestedLoops(first);
        looped = first;
        QEventLoop idle;
        QObject::connect(first, &QObject::destroyed, &idle, &QEventLoop::quit);
        QTimer guard;  // a generous guard, never the expected path
        QObject::connect(&guard, &QTimer::timeout, &idle, &QEventLoop::quit);
        guard.start(10000);
        idle.exec();
        EXPECT_TRUE(looped.isNull());
        auto* second = new QObject;
        second->deleteLater();
        deletes.FollowPastNestedLoops(second);
        kept = second;
    }
    EXPECT_TRUE(kept.isNull()) << "the owner frees what the loop did not";
}

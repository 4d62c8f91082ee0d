// Objects retired while a modal dialog's loop runs live until that loop ends.
#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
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

TEST(LaterDeletes, OutsideAnyDialogTheLoopDeletesAtOnceAndTheOwnerFreesTheRest)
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(looped.isNull());
        auto* second = new QObject;
        second->deleteLater();
        deletes.FollowPastNestedLoops(second);
        kept = second;
    }
    EXPECT_TRUE(kept.isNull()) << "the owner frees what the loop did not";
}

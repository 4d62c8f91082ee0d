// The call runner's wait dialog, its Cancel, and the boxes an operation
// shows after its calls: a box that took the wait dialog as its owner (the window system made
// the dialog the active window) outlives the dialog's closing: the dialog
// goes once the box has.
#include <atomic>
#include <functional>
#include <thread>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "WorkshopFixture.h"
#include "dialogs/IhmDlgAttente.h"
#include "dll/DllCallHost.h"
#include "project/ControllerCallRunner.h"

namespace {

CIhmDlgAttente* TheCallsWaitDialog()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<CIhmDlgAttente*>(window); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

}  // namespace

TEST(ControllerCallRunner, ANoticeOwnedByTheWaitDialogStaysUntilClosedThenTheDialogGoes)
{
    TestApp();
    QWidget window;
    window.show();
    CControllerCallRunner runner([&window] { return &window; });

    // The call lasts until its wait dialog is on screen.
    std::atomic<bool> dialogUp{false};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { dialogUp = dialogUp || TheCallsWaitDialog() != nullptr; });
    watch.start(1);
    runner.RunCall([&] {
        while (!dialogUp)
            std::this_thread::yield();
    });
    watch.stop();
    CIhmDlgAttente* wait = TheCallsWaitDialog();
    ASSERT_NE(wait, nullptr);

    // The operation's notice, owned by the dialog; the dialog's closing,
    // queued when the call ended, comes inside the notice's loop.
    bool noticeUp = false;
    bool waitStillThere = false;
    {
        QMessageBox notice(QMessageBox::Information, QStringLiteral("Ostrane"), QStringLiteral("Controller started."),
                           QMessageBox::Ok, wait);
        QTimer::singleShot(0, &notice, [&] {
            noticeUp = notice.isVisible();
            waitStillThere = TheCallsWaitDialog() != nullptr;
            QAbstractButton* ok = notice.button(QMessageBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        });
        notice.exec();
    }
    EXPECT_TRUE(noticeUp);
    EXPECT_TRUE(waitStillThere) << "the dialog waits for the box it owns";
    EXPECT_TRUE(QTest::qWaitFor([] { return TheCallsWaitDialog() == nullptr; })) << "then goes";
}

// The person gives a call up by the wait dialog's Cancel, Escape or its close
// box: the sessions are told once and at once (here the call, which waits as
// on a silent network, ends on it), the dialog is gone when the call returns,
// the call's code learns it was given up, and only once the window's loop
// runs again is the cancellation ended, ready for the next operation.
TEST(ControllerCallRunner, ACancelTellsTheSessionsAtOnceAndEndsOnceTheOperationHasEnded)
{
    TestApp();
    struct Way {
        const char* name;
        std::function<void(QWidget& window, CIhmDlgAttente& wait)> act;
    };
    const Way ways[] = {
        {"its Cancel",
         [](QWidget&, CIhmDlgAttente& wait) {
             auto* cancel = wait.Item<QAbstractButton>(k52::ui::kIdCancel);
             ASSERT_NE(cancel, nullptr);
             ASSERT_TRUE(cancel->isVisible());
             QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
         }},
        {"Escape on the window", [](QWidget& window, CIhmDlgAttente&) { QTest::keyClick(&window, Qt::Key_Escape); }},
        {"its close box", [](QWidget&, CIhmDlgAttente& wait) { wait.close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QWidget window;
        window.show();
        std::atomic<int> cancels{0};
        int ends = 0;
        CControllerCallRunner runner([&window] { return &window; },
                                     {[&cancels] { ++cancels; }, [&ends] { ++ends; }});
        CControllerCallRunnerScope scope(runner);

        bool acted = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (CIhmDlgAttente* wait = TheCallsWaitDialog(); wait && !acted) {
                acted = true;
                way.act(window, *wait);
            }
        });
        watch.start(1);
        bool cancelledSeen = false;
        // Waits as on a network that never answers, until the sessions are told.
        const bool useful = RunDllCall([&] {
            while (cancels.load() == 0)
                std::this_thread::yield();
            cancelledSeen = DllCallCancelled();
        });
        watch.stop();
        EXPECT_TRUE(acted);
        EXPECT_EQ(cancels.load(), 1);
        EXPECT_TRUE(cancelledSeen) << "the call's code learns it was given up";
        EXPECT_FALSE(useful);
        EXPECT_EQ(TheCallsWaitDialog(), nullptr) << "gone with the Cancel, not with the operation";
        EXPECT_TRUE(runner.IsCancelled());
        EXPECT_EQ(ends, 0) << "the operation's code still runs after its call";

        EXPECT_TRUE(QTest::qWaitFor([&ends] { return ends == 1; }));
        EXPECT_FALSE(runner.IsCancelled());
        EXPECT_FALSE(DllCallCancelled());
        EXPECT_EQ(cancels.load(), 1);
    }
}

// The call runner's wait dialog, its Cancel, and the boxes an operation
// shows: no wait dialog stands beside a box of the operation; a box that
// took the wait dialog as its owner (the window system made the dialog the
// active window) outlives the dialog's closing: the dialog goes once the box
// has.
#include <atomic>
#include <functional>
#include <thread>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "WorkshopFixture.h"
#include "dialogs/IhmDlgAttente.h"
#include "dll/DllCallHost.h"
#include "platform/ThreadHandOff.h"
#include "project/ControllerCallRunner.h"

// The window system's close of a window, as a click on its close box makes
// it (the toolkit's platform interface, whose header is not installed).
class QWindowSystemInterface {
public:
    class SynchronousDelivery;
    template <typename Delivery>
    static bool handleCloseEvent(QWindow* window);
};

namespace {

void PressCloseBox(QWidget& window)
{
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(window.windowHandle());
}

CIhmDlgAttente* TheCallsWaitDialog()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<CIhmDlgAttente*>(window); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// A call of the operation that lasts until the calls' wait dialog is on screen.
bool RunDllCallUntilItsWaitDialogShows()
{
    std::atomic<bool> dialogUp{false};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { dialogUp = dialogUp || TheCallsWaitDialog() != nullptr; });
    watch.start(1);
    const bool ran = RunDllCall([&] {
        while (!dialogUp)
            std::this_thread::yield();
    });
    watch.stop();
    return ran;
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
    bool waitShown = true;
    QPointer<CIhmDlgAttente> waitObject(wait);
    {
        QMessageBox notice(QMessageBox::Information, QStringLiteral("Ostrane"), QStringLiteral("Controller started."),
                           QMessageBox::Ok, wait);
        QTimer::singleShot(0, &notice, [&] {
            noticeUp = notice.isVisible();
            waitStillThere = !waitObject.isNull();
            waitShown = TheCallsWaitDialog() != nullptr;
            QAbstractButton* ok = notice.button(QMessageBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        });
        notice.exec();
    }
    EXPECT_TRUE(noticeUp);
    EXPECT_TRUE(waitStillThere) << "the dialog waits for the box it owns";
    EXPECT_FALSE(waitShown) << "but does not stand beside it";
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
        {"its close box", [](QWidget&, CIhmDlgAttente& wait) { PressCloseBox(wait); }},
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

// The call's error box, shown while the call still runs (a worker of the
// operation failed meanwhile): the wait dialog is not on screen while the
// box is, and comes back once the box is answered, for the call that still
// runs.
TEST(ControllerCallRunner, AnErrorBoxDuringTheCallHidesTheWaitDialogUntilAnswered)
{
    TestApp();
    QWidget window;
    window.show();
    CControllerCallRunner runner([&window] { return &window; }, {[] {}, [] {}});

    std::atomic<bool> dialogUp{false};
    std::atomic<bool> boxAnswered{false};
    std::atomic<bool> dialogBack{false};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const bool shown = TheCallsWaitDialog() != nullptr;
        dialogUp = dialogUp || shown;
        dialogBack = dialogBack || (boxAnswered && shown);
    });
    watch.start(1);
    bool boxUp = false;
    bool waitBesideBox = true;
    runner.RunCall([&] {
        while (!dialogUp)
            std::this_thread::yield();
        // As the loader's error report does: the box on the window's thread.
        QMetaObject::invokeMethod(
            qApp,
            k52::platform::HandedOver([&] {
                QMessageBox box(QMessageBox::Critical, QStringLiteral("Ostrane"),
                                QStringLiteral("The target holds no program."), QMessageBox::Ok);
                QTimer::singleShot(0, &box, [&] {
                    boxUp = box.isVisible();
                    waitBesideBox = TheCallsWaitDialog() != nullptr;
                    QAbstractButton* ok = box.button(QMessageBox::Ok);
                    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
                });
                box.exec();
                boxAnswered = true;
            }),
            Qt::BlockingQueuedConnection);
        while (!dialogBack)
            std::this_thread::yield();
    });
    watch.stop();
    EXPECT_TRUE(boxUp);
    EXPECT_FALSE(waitBesideBox) << "no wait dialog beside the error box";
    EXPECT_TRUE(dialogBack) << "the call still ran after the box";
    EXPECT_TRUE(QTest::qWaitFor([] { return TheCallsWaitDialog() == nullptr; }));
}

// Between two calls of an operation (its code works on what the first
// read) the wait dialog is still on screen: its Cancel, Escape and its close
// box give the operation up there too.
TEST(ControllerCallRunner, ACancelBetweenTwoCallsOfTheOperationGivesItUp)
{
    TestApp();
    struct Way {
        const char* name;
        std::function<void(CIhmDlgAttente& wait)> act;
    };
    const Way ways[] = {
        {"its Cancel",
         [](CIhmDlgAttente& wait) {
             auto* cancel = wait.Item<QAbstractButton>(k52::ui::kIdCancel);
             ASSERT_NE(cancel, nullptr);
             ASSERT_TRUE(cancel->isVisible());
             QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
         }},
        {"Escape", [](CIhmDlgAttente& wait) { QTest::keyClick(&wait, Qt::Key_Escape); }},
        {"its close box", [](CIhmDlgAttente& wait) { PressCloseBox(wait); }},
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

        EXPECT_TRUE(RunDllCallUntilItsWaitDialogShows());
        CIhmDlgAttente* wait = TheCallsWaitDialog();
        ASSERT_NE(wait, nullptr);
        way.act(*wait);
        EXPECT_EQ(cancels.load(), 1) << "the sessions are told";
        EXPECT_EQ(TheCallsWaitDialog(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&ends] { return ends == 1; })) << "and the give-up ends with the operation";
        EXPECT_FALSE(runner.IsCancelled());
    }
}

// The session ends (the desktop's logout) while an operation stands between
// two of its calls, its wait dialog still on screen: every window closes,
// the wait dialog too, and the operation goes on to its end, the end of the
// connection that the controller must see included; nothing is given up.
TEST(ControllerCallRunner, EveryWindowClosedAtTheSessionsEndGivesNothingUp)
{
    TestApp();
    QWidget window;
    window.show();
    std::atomic<int> cancels{0};
    int ends = 0;
    CControllerCallRunner runner([&window] { return &window; }, {[&cancels] { ++cancels; }, [&ends] { ++ends; }});
    CControllerCallRunnerScope scope(runner);

    EXPECT_TRUE(RunDllCallUntilItsWaitDialogShows());
    ASSERT_NE(TheCallsWaitDialog(), nullptr);
    QApplication::closeAllWindows();
    EXPECT_EQ(TheCallsWaitDialog(), nullptr);
    EXPECT_EQ(cancels.load(), 0) << "the sessions' exchanges were given up";
    EXPECT_FALSE(runner.IsCancelled());
    EXPECT_TRUE(RunDllCall([] {})) << "the operation's next call runs";
    EXPECT_FALSE(DllCallCancelled());
    EXPECT_EQ(cancels.load(), 0);
    EXPECT_EQ(ends, 0);
}

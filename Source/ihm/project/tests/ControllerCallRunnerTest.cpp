// The call runner's wait dialog and the boxes an operation shows after its
// calls: a box that took the wait dialog as its owner (the window system made
// the dialog the active window) outlives the dialog's closing: the dialog
// goes once the box has.
#include <atomic>
#include <thread>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "WorkshopFixture.h"
#include "dialogs/IhmDlgAttente.h"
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

// Ending the workshop when the session asks: windows close and the loops
// end, also when the request comes before start-up reached its main loop.
#include "TestApplication.h"

#include "app/EndOnTermination.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDialog>
#include <QMainWindow>
#include <QTimer>

#include <memory>

namespace {

// Counts the passes of the event loop until it ends; a guard ends it with 1
// should the request be lost.
struct LoopWatch {
    explicit LoopWatch(QApplication& app)
    {
        QObject::connect(&pass, &QTimer::timeout, [this] { ++passes; });
        pass.start(0);
        QObject::connect(&guard, &QTimer::timeout, &app, [] { QCoreApplication::exit(1); });
        guard.setSingleShot(true);
        guard.start(10000);
    }
    // The last window closed in the loop asked for a quit of its own, still
    // queued when the loop has ended: left there, it would end the first
    // loop of a later case in the process, and every loop after it.
    ~LoopWatch() { QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit); }
    QTimer pass;
    QTimer guard;
    int passes = 0;
};

TEST(EndOnTermination, ARequestDuringStartUpEndsTheMainLoopAtItsFirstTurn)
{
    QApplication& app = TestApplication();
    auto window = std::make_unique<QMainWindow>();
    window->show();
    // Start-up handles the request while processing events, outside any loop.
    QCoreApplication::processEvents();
    std::unique_ptr<QTimer> ending(EndSession(app));
    auto later = std::make_unique<QMainWindow>();  // start-up goes on
    later->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());  // nothing ends before a loop runs
    EXPECT_TRUE(later->isVisible());

    LoopWatch watch(app);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_LE(watch.passes, 2);  // not a whole retry period of passes
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(later->isVisible());
}

TEST(EndOnTermination, ARequestInsideTheLoopEndsItNow)
{
    QApplication& app = TestApplication();
    auto window = std::make_unique<QMainWindow>();
    window->show();
    std::unique_ptr<QTimer> repeat;
    QTimer::singleShot(0, &app, [&] { repeat.reset(EndSession(app)); });
    LoopWatch watch(app);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_LE(watch.passes, 2);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(repeat);
}

// A modal window open when the request comes (a question, a dialog) is
// refused first: its loop returns to the code that opened it, which goes on;
// then the windows close and the main loop ends.
TEST(EndOnTermination, AModalWindowIsRefusedFirstThenTheWindowsClose)
{
    QApplication& app = TestApplication();
    auto window = std::make_unique<QMainWindow>();
    window->show();
    QDialog question(window.get());
    std::unique_ptr<QTimer> ending;
    int answer = -1;
    bool windowShownAfterTheAnswer = false;
    QTimer::singleShot(0, &app, [&] {
        QTimer::singleShot(0, &app, [&] { ending.reset(EndSession(app)); });
        answer = question.exec();
        windowShownAfterTheAnswer = window->isVisible();
    });
    LoopWatch watch(app);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(answer, QDialog::Rejected);
    EXPECT_TRUE(windowShownAfterTheAnswer) << "the code that asked goes on before the windows close";
    EXPECT_FALSE(window->isVisible());
}

// A window that refuses its close (the frame whose close is cancelled, a
// window busy with its work) does not keep the program running: the session
// is ending, and what is unsaved was reported.
TEST(EndOnTermination, AWindowThatRefusesItsCloseStillLetsTheLoopEnd)
{
    struct Refusing : QMainWindow {
        void closeEvent(QCloseEvent* event) override { event->ignore(); }
    };
    QApplication& app = TestApplication();
    auto window = std::make_unique<Refusing>();
    window->show();
    std::unique_ptr<QTimer> ending;
    QTimer::singleShot(0, &app, [&] { ending.reset(EndSession(app)); });
    LoopWatch watch(app);
    EXPECT_EQ(QApplication::exec(), 0) << "the loop ended by the guard";
    EXPECT_LE(watch.passes, 2);
}

}  // namespace

// The program ends when its main window closes, and a floating window that
// closes while the main window is hidden or minimised does not end it. Each
// case runs the application's own loop, as the program does, and reads
// whether the program was told to end from what the loop ended with.
#include <functional>
#include <optional>

#include <QCloseEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include "TestApplication.h"
#include "app/QuitWithMainWindow.h"

namespace quit_with_main_window_test {

// What the loop ends with when the program was not told to end.
constexpr int kStillRunning = 7;
// Turns of the loop after the steps: whatever the toolkit posts on a close
// is served before the test ends the loop.
constexpr int kTurnsAfterSteps = 5;

// The turns are posted to `context`: when the loop ended before them, they
// go with it and never reach the loop of a later case.
void EndLoopAfter(QObject* context, int turns)
{
    QMetaObject::invokeMethod(
        context,
        [context, turns] {
            if (turns == 0)
                QCoreApplication::exit(kStillRunning);
            else
                EndLoopAfter(context, turns - 1);
        },
        Qt::QueuedConnection);
}

// The toolkit's own quit, caught before the application handles it: handled,
// it would mark the application as closing for the cases after this one.
// The loop ends with 0 as it would have.
struct QuitCatcher : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
            return false;
        QCoreApplication::exit(0);
        return true;
    }
};

// Runs the application's loop: `steps` on its first turn, then a few more
// turns. 0 when the program was told to end meanwhile.
int RunLoop(const std::function<void()>& steps)
{
    QuitCatcher catcher;
    QCoreApplication::instance()->installEventFilter(&catcher);
    QObject turns;
    QTimer::singleShot(0, &turns, [steps, &turns] {
        steps();
        EndLoopAfter(&turns, kTurnsAfterSteps);
    });
    const int ended = QApplication::exec();
    QCoreApplication::instance()->removeEventFilter(&catcher);
    return ended;
}

// A main window that may refuse its close, as the workshop's frame does when
// the person cancels the question about unsaved changes.
// It may also serve events before it lets the close go ahead, as the frame
// does while it leaves the simulation.
class MainWindow : public QMainWindow {
public:
    bool refuseClose = false;
    bool serveEventsFirst = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (serveEventsFirst) {
            QEventLoop loop;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (refuseClose)
            event->ignore();
        else
            QMainWindow::closeEvent(event);
    }
};

// A window of its own, with no parent, as the simulated clock's window is
// when no bar holds it.
struct Floating {
    QWidget window;
    Floating()
    {
        window.resize(200, 100);
        window.show();
    }
};

// The application comes before the windows.
struct WithApplication {
    WithApplication() { TestApplication(); }
};

struct QuitWithMainWindowTest : ::testing::Test, WithApplication {
    ~QuitWithMainWindowTest() override { QApplication::setQuitOnLastWindowClosed(true); }
    MainWindow main;
};

}  // namespace quit_with_main_window_test
using namespace quit_with_main_window_test;

// The toolkit left to itself ends the program when the last visible window
// without a parent closes: with the main window hidden, a floating window's
// close ended it (the program that vanished while simulating).
TEST_F(QuitWithMainWindowTest, WithoutItAFloatingWindowClosedWhileTheMainWindowIsHiddenEndsTheProgram)
{
    main.show();
    Floating floating;
    EXPECT_EQ(RunLoop([&] {
                  main.hide();
                  floating.window.close();
              }),
              0);
}

TEST_F(QuitWithMainWindowTest, AFloatingWindowClosedWhileTheMainWindowIsHiddenOrMinimisedLeavesTheProgramRunning)
{
    const std::pair<const char*, std::function<void(QWidget&)>> mainWindowStates[] = {
        {"hidden", [](QWidget& window) { window.hide(); }},
        {"minimised", [](QWidget& window) { window.showMinimized(); }},
        {"shown", [](QWidget&) {}},
    };
    for (const auto& [state, putInState] : mainWindowStates) {
        main.showNormal();
        std::optional<CQuitWithMainWindow> guard;
        guard.emplace(main);
        Floating floating;
        EXPECT_EQ(RunLoop([&, &putInState = putInState] {
                      putInState(main);
                      floating.window.close();
                  }),
                  kStillRunning)
            << "main window " << state;
    }
}

TEST_F(QuitWithMainWindowTest, TheMainWindowsCloseEndsTheProgramUnlessTheWindowRefusesIt)
{
    struct Case {
        const char* what;
        bool refuse;
        bool serveEventsFirst;
        int ended;
    };
    const Case cases[] = {{"accepted", false, false, 0},
                          {"accepted after serving events", false, true, 0},
                          {"refused", true, false, kStillRunning},
                          {"refused after serving events", true, true, kStillRunning}};
    for (const Case& c : cases) {
        main.refuseClose = c.refuse;
        main.serveEventsFirst = c.serveEventsFirst;
        main.show();
        CQuitWithMainWindow guard(main);
        // A floating window still shown does not keep the program running.
        Floating floating;
        EXPECT_EQ(RunLoop([&] { main.close(); }), c.ended) << c.what;
    }
}

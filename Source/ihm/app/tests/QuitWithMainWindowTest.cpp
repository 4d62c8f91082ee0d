// The program ends when its main window closes, and a floating window that
// closes while the main window is hidden or minimised does not end it. Each
// case runs the application's own loop, as the program does, and reads
// whether the program was told to end from what the loop ended with.
#include <functional>
#include <optional>

#include <QCloseEvent>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include "TestApplication.h"
#include "app/QuitWithMainWindow.h"

namespace {

// What the loop ends with when the program was not told to end.
constexpr int kStillRunning = 7;
// Turns of the loop after the steps: whatever the toolkit posts on a close
// is served before the test ends the loop.
constexpr int kTurnsAfterSteps = 5;

void EndLoopAfter(int turns)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [turns] {
            if (turns == 0)
                QCoreApplication::exit(kStillRunning);
            else
                EndLoopAfter(turns - 1);
        },
        Qt::QueuedConnection);
}

// Runs the application's loop: `steps` on its first turn, then a few more
// turns. 0 when the program was told to end meanwhile.
int RunLoop(const std::function<void()>& steps)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [steps] {
        steps();
        EndLoopAfter(kTurnsAfterSteps);
    });
    return QApplication::exec();
}

// A main window that may refuse its close, as the workshop's frame does when
// the person cancels the question about unsaved changes.
class MainWindow : public QMainWindow {
public:
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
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

}  // namespace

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
    const std::pair<bool, int> cases[] = {{false, 0}, {true, kStillRunning}};
    for (const auto& [refuse, ended] : cases) {
        main.refuseClose = refuse;
        main.show();
        CQuitWithMainWindow guard(main);
        // A floating window still shown does not keep the program running.
        Floating floating;
        EXPECT_EQ(RunLoop([&] { main.close(); }), ended) << (refuse ? "refused" : "accepted");
    }
}

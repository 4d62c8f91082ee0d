// The workshop's window in automation-server mode with a trace session and a
// scenario executor of the test's own, and a worker clock that stops the
// executor's thread at each sleep until the test lets it go on.
#pragma once

#include <condition_variable>
#include <mutex>

#include <QTemporaryDir>

#include "ScenarioFixture.h"
#include "WorkshopFixture.h"
#include "instru/InstruSession.h"
#include "instru/exec/InstruExec.h"
#include "platform/ui/ControlBar.h"

// The worker waits at every sleep; the test steps it one sleep at a time or
// opens the gate for good. All waits are on the worker, never on time.
class WorkerGate {
public:
    void Sleep()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open || m_permits > 0; });
        if (!m_open)
            --m_permits;
        --m_waiting;
        m_changed.notify_all();
    }
    // Until the worker stands at the gate with nothing let through.
    void AwaitWorker()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting > 0 && m_permits == 0; });
    }
    // Lets the worker through once and waits until it is back at the gate.
    void Step()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_permits;
        }
        m_changed.notify_all();
        AwaitWorker();
    }
    // Closed again for the next run (its worker has ended).
    void Close()
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
        m_permits = 0;
    }
    void Open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    int m_permits = 0;
    bool m_open = false;
};

struct InstruWorkshop : WorkshopFixture {
    InstruWorkshop()
    {
        clock.onSleep = [this](std::chrono::milliseconds) { gate.Sleep(); };
        CInstruSession::Install(&session);
        CInstruExec::Install(&executor);
        session.SetFolder(traces.path());
    }
    ~InstruWorkshop() override
    {
        gate.Open();
        executor.Stop();
        executor.WaitForEnd();
        session.StopRecording();
        CInstruExec::Install(nullptr);
        CInstruSession::Install(nullptr);
        k52::ui::SetFolderChooser(nullptr);
    }

    // The window as an automation-server start shows it.
    bool CreateAutomationWindow(bool automation = true)
    {
        if (!workshop->Create())
            return false;
        Frame().AppFlags().automation = automation;
        // The executor addresses this window, as the program's start sets it.
        executor.SetFrame(workshop->InstruFrame());
        return workshop->InitBarLayout();
    }
    // A scenario of two one-second waits: it runs until the gate opens, and
    // its first wait is inside the run, where pauses are seen.
    QString WaitingScenario()
    {
        const QString wait = LogOf(31, 10, QStringLiteral("WAIT"), QStringLiteral("<Tps100Ms>10</Tps100Ms>"));
        return scenarios.Write(QStringLiteral("wait.xml"), ScenarioText({wait, wait}));
    }
    // Starts the waiting scenario and leaves it running (or paused).
    void StartRun(bool paused)
    {
        executor.SetScenarioFile(WaitingScenario());
        ASSERT_EQ(executor.Start(nullptr, 0), 0);
        gate.AwaitWorker();
        if (paused) {
            executor.Pause();
            gate.Step();
        }
    }

    QTemporaryDir traces;
    ScenarioFolder scenarios;
    WorkerGate gate;
    ManualClock clock;
    CInstruSession session;
    CInstruExec executor{clock.Clock()};
};

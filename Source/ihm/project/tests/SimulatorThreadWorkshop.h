// A new project simulated on the workshop's own monitor thread, over the
// loader and monitoring bridges of the program folder, the thread's sleeps
// held by the test: what the simulator computes reaches the document only
// in the cycles the test lets run, and no test waits for time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "CatalogueWorkshop.h"
#include "WaitDialogRuns.h"

#include "connexion/ConnexionLoaderDC46.h"
#include "connexion/IhmMonitorThread.h"
#include "dll/DllGestDll.h"
#include "project/SimulationWindows.h"
#include "project/TargetRunControl.h"
#include "project/WorkingMode.h"
#include "sim/IhmWndMagneto.h"

// The monitor thread's sleeps, held by the test: the worker runs on to its
// next sleep only when let, so the test thread and the worker never use the
// simulator at the same time. Its clock moves by the sleeps.
class SleepGate {
public:
    CIhmMonitorThread::Timing Timing()
    {
        CIhmMonitorThread::Timing timing;
        timing.nowMs = [this] { return m_now.load(); };
        timing.sleepMs = [this](std::uint32_t ms) { Sleep(ms); };
        return timing;
    }
    // Lets the worker past `count` sleeps; true once it sleeps again.
    bool Let(int count)
    {
        std::unique_lock guard(m_lock);
        m_allowed += count;
        m_changed.notify_all();
        // Bounds a worker that ended instead of sleeping; no test waits for it.
        return m_changed.wait_for(guard, std::chrono::seconds(30), [this] { return m_allowed == 0 && m_waiting; });
    }
    // From now on the worker sleeps no more: it can end.
    void Open()
    {
        std::lock_guard guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    // The sleeps are held again, for the worker of a next session.
    void Close()
    {
        std::lock_guard guard(m_lock);
        m_open = false;
        m_allowed = 0;
    }

private:
    void Sleep(std::uint32_t ms)
    {
        m_now += ms;
        std::unique_lock guard(m_lock);
        m_waiting = true;
        m_changed.notify_all();
        m_changed.wait(guard, [this] { return m_allowed > 0 || m_open; });
        if (m_allowed > 0)
            --m_allowed;
        m_waiting = false;
    }

    std::atomic<std::int64_t> m_now{1000};
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_allowed = 0;
    bool m_waiting = false;
    bool m_open = false;
};

// The simulated-time state as the monitor thread asks it: the settings'
// cycles per step. (The workshop's clock takes them from the application
// object, which these tests do without.)
struct CyclesPerTick : IMonitorSimulatedTime {
    void MagnetoAdjustTiming() override {}
    int GetCyclesPerTick() override { return 10; }
    bool IsAccelerated() override { return false; }
};

struct SimulatorThreadWorkshop : CatalogueWorkshop {
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(LibrariesLoaded());
        ASSERT_TRUE(workshop->Create());
        orders = std::make_unique<CConnexionLoaderDC46>(*GetGestDll()->GetDllChargeur(),
                                                        GetGestDll()->GetDllMonitoring());
        // Over the services the workshop's window installed (its main frame).
        DocServices services = GetDocServices();
        services.makeMonitor = [this] {
            auto made = std::make_unique<CIhmMonitorThread>();
            made->SetLoader(orders.get());
            made->SetTiming(gate.Timing());
            monitor = made.get();
            return made;
        };
        SetDocServices(services);
        // The workshop's clock is the simulated time once made: made first,
        // so that the test's own time source replaces it.
        ASSERT_TRUE(GetWorkshopClock());
        CIhmMonitorThread::SetSimulatedTime(&cycles);
        Run(CAppFileCommands::kCmdFileNew);
        project = Only();
        ASSERT_TRUE(project);
        ASSERT_TRUE(workshop->RunControl());
        workshop->RunControl()->SetPause([](std::chrono::milliseconds) {});
    }
    void TearDown() override
    {
        gate.Open();
        if (project && project->GetMode() != kDocModeEdition)
            Run(kCmdModeEdition);
        CIhmMonitorThread::SetSimulatedTime(GetWorkshopClock());
        SetDocServices(saved);
    }
    // Worker cycles, each followed by what the user-interface thread's
    // timers do: the document takes the data, then `OnCycle`.
    void Cycles(int count, int sleepsEach = 1)
    {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(gate.Let(sleepsEach));
            project->ProcessMonitorData();
            OnCycle();
        }
    }
    virtual void OnCycle() {}

    k52::ui::ModalHookScope compileResults{AcceptingAllButWaits()};

    DocServices saved = GetDocServices();
    SleepGate gate;
    CyclesPerTick cycles;
    std::unique_ptr<CConnexionLoaderDC46> orders;
    CIhmMonitorThread* monitor = nullptr;
    CIhmFrameProjetDoc* project = nullptr;
};

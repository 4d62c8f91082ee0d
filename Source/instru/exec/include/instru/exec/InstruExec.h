// The scenario executor: replays a scenario file (the trace format) on a
// worker thread, one command per outermost Log, honouring WAIT, CALL_FILE,
// pause and stop, and reports a result and the count of commands run.
#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CommandFactoryMap;
class IInstruFrame;

// Time as the worker sees it: a steady clock and a sleeper, injected so that
// waits and pauses can be driven without real time.
struct InstruExecClock {
    std::function<std::chrono::milliseconds()> now;
    std::function<void(std::chrono::milliseconds)> sleep;

    static InstruExecClock Steady();
};

class CInstruExec {
public:
    enum State : int { Idle = 0, Started = 1, Paused = 2, Running = 3 };
    enum Result : int { Clean = 0, NotReadable = 1, NotScenario = 2, StepFailed = 3, CouldNotStart = 4 };
    enum StopRequest : int { kNoStop = 0, kStop = 1, kStopSilently = 2 };
    using Completion = void (*)(std::uint32_t commandsRun, std::intptr_t user);

    explicit CInstruExec(InstruExecClock clock = InstruExecClock::Steady());
    virtual ~CInstruExec();
    CInstruExec(const CInstruExec&) = delete;
    CInstruExec& operator=(const CInstruExec&) = delete;

    // The process-wide executor (null when none was installed).
    static CInstruExec* Get();
    static void Install(CInstruExec* executor);

    // The main window the commands address; kept by each start.
    void SetFrame(IInstruFrame* frame);

    void SetScenarioFile(const QString& path);
    QString GetScenarioFile() const;

    // 0 started, 4 refused (a run is still going: its state and result stay).
    int Start(Completion completion, std::intptr_t user);
    void Pause() { m_pause.store(true); }
    void Resume() { m_pause.store(false); }
    void Stop() { m_stop.store(kStop); }
    int GetState() const { return m_state.load(); }
    int GetResult() const { return m_result.load(); }

    // Joins a finished run's worker (tests; the next start does it too).
    void WaitForEnd();

private:
    void Run(QString path, Completion completion, std::intptr_t user, IInstruFrame* frame);

    InstruExecClock m_clock;
    std::unique_ptr<CommandFactoryMap> m_factory;
    mutable std::mutex m_pathMutex;
    QString m_path;
    IInstruFrame* m_frame = nullptr;
    std::atomic<int> m_state{Idle};
    std::atomic<int> m_result{Clean};
    std::atomic<int> m_stop{kNoStop};
    std::atomic<bool> m_pause{false};
    std::atomic<bool> m_workerRunning{false};
    std::thread m_worker;
};

#include "instru/exec/InstruExec.h"

#include "instru/InstruStorage.h"
#include "instru/cmd/CommandFactoryMap.h"
#include "instru/exec/IInstruFrame.h"
#include "instru/exec/ScenarioFiles.h"

namespace {

std::atomic<CInstruExec*> g_executor{nullptr};

constexpr std::chrono::milliseconds kPausePoll{100};
constexpr std::chrono::milliseconds kWaitPoll{50};

}  // namespace

InstruExecClock InstruExecClock::Steady() {
    return {[] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch());
            },
            [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }};
}

CInstruExec::CInstruExec(InstruExecClock clock)
    : m_clock(std::move(clock)), m_factory(std::make_unique<CommandFactoryMap>()) {}

CInstruExec::~CInstruExec() {
    if (g_executor.load() == this)
        g_executor.store(nullptr);
    if (m_worker.joinable()) {
        // A worker blocked in a send to the main window is released by the
        // window's entry answering at once; it is then joined, never abandoned.
        if (m_workerRunning.load()) {
            m_stop.store(kStopSilently);
            if (m_frame)
                m_frame->ReleaseSenders();
        }
        m_worker.join();
    }
}

CInstruExec* CInstruExec::Get() { return g_executor.load(); }
void CInstruExec::Install(CInstruExec* executor) { g_executor.store(executor); }

void CInstruExec::SetFrame(IInstruFrame* frame) { m_frame = frame; }

void CInstruExec::SetScenarioFile(const QString& path) {
    const std::lock_guard lock(m_pathMutex);
    m_path = path;
}

QString CInstruExec::GetScenarioFile() const {
    const std::lock_guard lock(m_pathMutex);
    return m_path;
}

int CInstruExec::Start(Completion completion, std::intptr_t user) {
    // A run still going is left as it is: its state and result stay its own.
    if (m_workerRunning.load())
        return CouldNotStart;
    if (m_worker.joinable())
        m_worker.join();
    m_pause.store(false);
    m_stop.store(kNoStop);
    m_result.store(Clean);
    m_state.store(Started);
    m_workerRunning.store(true);
    try {
        m_worker = std::thread(&CInstruExec::Run, this, GetScenarioFile(), completion, user, m_frame);
    } catch (const std::system_error&) {
        m_workerRunning.store(false);
        m_state.store(Idle);
        m_result.store(CouldNotStart);
        return CouldNotStart;
    }
    return Clean;
}

void CInstruExec::WaitForEnd() {
    if (m_worker.joinable())
        m_worker.join();
}

void CInstruExec::Run(QString path, Completion completion, std::intptr_t user, IInstruFrame* frame) {
    CInstruStorage store;  // this run's copies only
    CScenarioFiles files(*m_factory);
    std::uint32_t count = 0;

    const int loaded = files.OpenTopLevel(path);
    if (loaded != Clean) {
        m_result.store(loaded);
    } else {
        m_state.store(Running);
        std::chrono::milliseconds waitStart{0};
        std::chrono::milliseconds waitLength{0};
        while (m_stop.load() == kNoStop) {
            const std::chrono::milliseconds now = m_clock.now();
            if (m_pause.load()) {
                m_state.store(Paused);
                m_clock.sleep(kPausePoll);
                continue;
            }
            m_state.store(Running);
            if (now - waitStart < waitLength) {
                m_clock.sleep(kWaitPoll);
                continue;
            }
            waitLength = std::chrono::milliseconds{0};
            ScenarioStep step;
            try {
                step = files.Step(store);
                if (step.command) {
                    if (const std::optional<std::uint16_t> wait = step.WaitTenths()) {
                        waitStart = now;
                        waitLength = std::chrono::milliseconds{*wait * 100};
                    } else {
                        // The result tells of the steps that gave no command;
                        // one that fails as it runs leaves it as it was.
                        step.command->Execute(frame);
                    }
                    ++count;
                }
            } catch (const std::exception&) {
                // A step that throws (memory, a broken service) fails and
                // ends the run: where its file stands is not known.
                step.ok = false;
                step.end = true;
                files.CloseAll();
            }
            if (!step.ok)
                m_result.store(StepFailed);
            if (step.end && files.Empty())
                break;
        }
        while (m_stop.load() == kNoStop && m_clock.now() - waitStart < waitLength)
            m_clock.sleep(kWaitPoll);
        files.CloseAll();
    }

    const int stop = m_stop.load();
    m_state.store(Idle);
    // The run is over before its answer goes out: a client that starts its
    // next scenario as soon as it is answered is not refused, its start
    // joining this thread's last step (a completion queues its answer and
    // never waits for the window).
    m_workerRunning.store(false);
    if (stop == kStopSilently)
        return;
    if (frame)
        frame->RunEnded();
    if (completion)
        completion(count, user);
}

// The cyclic exchange of a document with its target while it simulates, is
// debugged or drives the controller's front panel: a worker thread writes and
// reads the simulated clock, sends the queued front-panel keys, reads the
// screen, the run state and the monitoring data. The user-interface thread
// never waits for these exchanges: it takes the latest copies under three
// locks and watches the result fields.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "doc/DocHosts.h"
#include "doc/DocTargetHosts.h"
#include "fct/FctServices.h"
#include "DeviceRecords.h"
#include "platform/Sync.h"

class CDevVexa;
class IConnexionLoader;

inline constexpr std::size_t kMonitorImageBytes = 92160;
inline constexpr std::size_t kMonitorZoneBytes = 10240;
inline constexpr std::size_t kMonitorScreenBytes = 156;
inline constexpr std::size_t kMonitorClockBytes = 14;
using MonitorClock = std::array<std::uint8_t, kMonitorClockBytes>;

// The simulated-time window, as the monitor thread asks it.
class IMonitorSimulatedTime {
public:
    virtual ~IMonitorSimulatedTime() = default;
    virtual void MagnetoAdjustTiming() = 0;
    // Simulator rounds per tick; 0: none.
    virtual int GetCyclesPerTick() = 0;
    virtual bool IsAccelerated() = 0;
};

// The process-wide cycle counter shared by every monitor thread.
std::uint32_t MonitorCycleCounter();

class CIhmMonitorThread : public IDocMonitorThread, public IDocSessionMonitor, public IFctMonitor {
public:
    // What the worker measures time with and sleeps by (tests give their own),
    // and the pause between two looks of the watch over an exchange on its
    // way (none: a wait that the exchange's end cuts short).
    struct Timing {
        std::function<std::int64_t()> nowMs;
        std::function<void(std::uint32_t)> sleepMs;
        std::function<void(std::uint32_t)> watchPauseMs;
    };

    static constexpr std::uint32_t kStopWaitMs = 9000;
    static constexpr std::uint32_t kKeySpacingMs = 180;
    static constexpr std::uint32_t kWatchPauseMs = 100;

    CIhmMonitorThread();
    // Joins the worker.
    ~CIhmMonitorThread() override;

    // The orders the worker sends (null: the current document's session's at Start).
    void SetLoader(IConnexionLoader* loader) { m_fixedLoader = loader; }
    void SetTiming(Timing timing) { m_timing = std::move(timing); }
    // How long an exchange of the worker with a controller may wait for the
    // link's next answer: the link's time-out; past it, the exchange is
    // given up at the watch's next look.
    std::uint32_t ExchangeTimeoutMs() const { return m_exchangeTimeoutMs; }
    static void SetSimulatedTime(IMonitorSimulatedTime* window);

    bool Start(int destination, int period, const CDevVexa* device, bool paused) override;
    void StopAndWait() override;
    // Waits for a worker that ends by itself (after a failed exchange).
    void WaitUntilEnded();
    void SetRefreshPeriod(int period) override { m_nPeriod.store(period); }
    void Resume() override { m_bStartPaused.store(0); }
    void Suspend() override { Suspend(1); }
    // Runs that many cycles; returns once the worker counted them, or ended.
    void Suspend(int cycles);
    bool IsStopRequested() const;
    void GetData(std::uint8_t* image, int part) override;
    void SetData(const std::uint8_t* image, int part) override;
    void GetStatusBlock(std::uint8_t* out);
    void SetStatusBlock(const std::uint8_t* in);
    MonitorClock GetClock() override;
    void SetClock(const MonitorClock& clock);
    // One clock read into the clock shown; its result becomes the clock result.
    void ReadClock(IConnexionLoader& loader, int destination, std::int32_t& code);
    MonitorClock GetClockToWriteRecord();
    void SetClockToWrite(const MonitorClock& clock) override;
    // Queues one front-panel key while keys go through.
    void QueueButton(const std::uint8_t* key) override;
    bool KeyTransferFailed() override { return m_nKeyResult.load() != 1; }
    int ReadEtat();
    // Traces the request; sends it while forcing is usable.
    // False when the person gave the forcing up on its way.
    bool Force(const std::uint8_t* data);
    void ClearErrors();

    // --- the document's view of it
    bool IsRunning() const override { return m_nRun.load() != 0; }
    void SetHalted(bool halted) override { m_bSuspended.store(halted ? 1 : 0); }
    void SetTargetStopped(bool stopped) override { m_bSkipData.store(stopped ? 1 : 0); }
    DocMonitorStatus GetStatus() override;
    void SetDestination(int destination) override { m_nDestinataire.store(destination); }
    void ReadRunState() override { ReadEtat(); }
    void ReadStoppedScreen() override { m_bStoppedScreenDue.store(1); }
    int ExchangeSimuStep(int step) override { return m_nStepRequest.exchange(step); }
    int GetSimuStep() override { return m_nStepRequest.load(); }
    bool TakeNewData() override;
    void GetData(std::uint8_t* image) override { GetData(image, 1); }
    void Force(const std::vector<std::uint8_t>& request) override;
    void ReleaseAllForced() override;
    void Acknowledge() override { ClearErrors(); }
    DocClockRecord GetClockToWrite() override;
    std::vector<std::uint8_t> GetStatusBlock() override;
    // --- the blocks' view of it
    bool Force(const FctForceRecord& record) override { return Force(record.data()); }
    bool IsForcingEnabled() const override { return m_nForceResult.load() == 1; }
    int GetLastLoaderStatus() const override { return m_nForceCode.load(); }

    // Fields the document and the tests read.
    std::atomic<int> m_nStepRequest{0};
    std::atomic<int> m_nDestinataire{5};
    std::atomic<int> m_nNewData{0};
    std::atomic<int> m_nKeyResult{1};
    std::atomic<int> m_nRun{0};
    std::atomic<int> m_bStartPaused{0};
    std::atomic<int> m_nCyclesToRun{0};
    std::atomic<std::uint32_t> m_nScreenPeriod{1};
    std::atomic<int> m_nScreenResult{1};
    std::atomic<int> m_nScreenCode{1};
    std::atomic<std::uint32_t> m_nEtatPeriod{10};
    std::atomic<int> m_nEtatResult{1};
    std::atomic<int> m_nEtat{kDocTargetStopped};
    std::atomic<std::uint32_t> m_nDataPeriod{1};
    std::atomic<int> m_nDataResult{1};
    std::atomic<int> m_nDataCode{10};
    std::atomic<const CDevVexa*> m_pDevice{nullptr};
    std::atomic<std::uint32_t> m_nFullPeriod{40};
    std::atomic<int> m_nPeriod{1};
    std::atomic<int> m_nClockCode{10};
    std::atomic<int> m_nForceCode{10};
    std::atomic<int> m_nKeyCode{10};
    std::atomic<int> m_bClockWritePending{0};
    std::atomic<int> m_nClockResult{1};
    std::atomic<int> m_nForceResult{1};
    std::atomic<int> m_bSkipData{0};
    std::atomic<int> m_bSuspended{0};
    // A screen to read once while halted, after the simulator's panel ran.
    std::atomic<int> m_bStoppedScreenDue{0};
    std::atomic<int> m_bStarted{0};

private:
    void ThreadProc();
    // Joins the worker and its watch.
    void Join();
    // Runs one loader order of the worker with a controller under the watch:
    // once it has waited past the link's time-out without an answer of the
    // links it is given up, whatever retries the loader still has in mind,
    // and fails as one the controller did not answer.
    // Elsewhere the order just runs.
    template <class Order>
    int Watched(const Order& order);
    void WatchExchanges();
    // The links were aborted to end an exchange given up: they serve again.
    void ResumeLinks();
    // One cycle's exchanges; false when the loop must end.
    void RunCycle();
    int ReadData(int full);
    void ReadScreen();
    // The screen of a target stopped while the worker is halted: a stopped
    // simulator rebuilds its screen only when it runs, so one step (the
    // program does not run in it) comes first.
    void ReadScreenOnceHalted(IConnexionLoader& loader, int destination);
    // Sends the queued keys, each at least 180 ms after the one before; true
    // when one was sent.
    bool SendKeys();
    void SetImagePart(const std::uint8_t* image, int part);
    std::int64_t NowMs() const;
    void SleepMs(std::uint32_t ms) const;
    IConnexionLoader* Loader() const;
    const DES_K7* DeviceRecord() const;
    void SignalEnd();

    std::vector<std::uint8_t> m_Image;
    std::mutex m_csImage;
    std::array<std::uint8_t, kMonitorScreenBytes> m_Screen{};
    std::mutex m_csScreen;
    MonitorClock m_ClockRead{};
    MonitorClock m_ClockToWrite{};
    std::deque<std::uint8_t> m_KeyQueue;
    std::mutex m_csClock;
    // The worker's end, and the countdown of the cycles Suspend asked for.
    k52::platform::Event m_EndEvent{k52::platform::Event::ResetMode::Automatic};
    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    // The run-state reads, numbered as they start, and the number of the one
    // whose answer m_nEtat holds (both under m_etatLock).
    std::uint64_t m_etatReadsStarted = 0;
    std::uint64_t m_etatReadShown = 0;
    std::mutex m_etatLock;
    bool m_workerEnded = true;

    // The watch over the worker's exchange on its way (under m_watchLock).
    std::mutex m_watchLock;
    std::condition_variable m_watchChanged;
    bool m_exchangeOnWay = false;
    // Since when the exchange has waited without an answer of the links,
    // and their count of answers then.
    std::int64_t m_silentSince = 0;
    std::uint32_t m_answersSeen = 0;
    bool m_watchEnds = false;
    bool m_linksAborted = false;
    std::uint32_t m_exchangeTimeoutMs;

    std::thread m_thread;
    std::thread m_watch;
    IConnexionLoader* m_fixedLoader = nullptr;
    std::atomic<IConnexionLoader*> m_loader{nullptr};
    Timing m_timing;
};

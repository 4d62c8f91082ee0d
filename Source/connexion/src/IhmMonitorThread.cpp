#include "connexion/IhmMonitorThread.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <optional>
#include <utility>

#include <QCoreApplication>

#include "CommLinkTimeout.h"
#include "connexion/ConnexionLoader.h"
#include "connexion/ConnexionServices.h"
#include "dev/DevVexa.h"
#include "dll/DllCallHost.h"
#include "dll/DllDC46.h"
#include "dll/DllTrace.h"

namespace {

// The result of an exchange, or none when a person's give-up of another
// exchange cut it (a give-up ends every exchange of the process): such a
// failure says nothing of the link, and the exchange is made again later.
template <class Exchange>
std::optional<int> Uncut(const Exchange& exchange)
{
    const std::uint32_t cancels = DllExchangeCancels();
    const int result = exchange();
    if (!result && DllExchangeCutByCancel(cancels))
        return std::nullopt;
    return result;
}

// The loader sends the front panel's keys as a record of 8 bytes: the keys
// held in its first byte, the rest zero.
using KeyRecord = std::array<std::uint8_t, 8>;

std::atomic<std::uint32_t> g_nMonitorCycle{0};
// The monitor whose worker runs on this thread.
thread_local const CIhmMonitorThread* t_worker = nullptr;
std::atomic<IMonitorSimulatedTime*> g_simulatedTime{nullptr};

constexpr int kUserCommandForcing = 12;
constexpr int kForcingRefused = 61;
constexpr int kForcingBusy = 62;
constexpr int kDataWholeImage = 90;
constexpr int kOrdre72More = 100;
constexpr int kRunSimuStart = 14;
constexpr std::uint32_t kMinimumSleepMs = 100;
constexpr std::uint32_t kKeyPollMs = 100;

bool IsSimulator(int destination)
{
    return destination == 3 || destination == 4;
}

bool IsController(int destination)
{
    return destination == 1 || destination == 5;
}

std::size_t PartBytes(int part)
{
    return part == 0 ? kMonitorZoneBytes : part == 1 ? kMonitorImageBytes : 0;
}

}  // namespace

std::uint32_t MonitorCycleCounter()
{
    return g_nMonitorCycle.load();
}

void CIhmMonitorThread::SetSimulatedTime(IMonitorSimulatedTime* window)
{
    g_simulatedTime.store(window);
}

template <class Order>
int CIhmMonitorThread::Watched(const Order& order)
{
    if (t_worker != this || !IsController(m_nDestinataire.load()))
        return order();
    {
        std::lock_guard guard(m_watchLock);
        m_exchangeOnWay = true;
        m_silentSince = NowMs();
        m_answersSeen = DllLinkAnswers();
    }
    m_watchChanged.notify_all();
    const int result = order();
    bool givenUp = false;
    {
        std::lock_guard guard(m_watchLock);
        m_exchangeOnWay = false;
        givenUp = m_linksAborted;
    }
    m_watchChanged.notify_all();
    if (givenUp || !result)
        CDllDC46::KeepThisThreadsCauseForTheSession();
    return givenUp ? 0 : result;
}

CIhmMonitorThread::CIhmMonitorThread() : m_Image(kMonitorImageBytes, 0), m_exchangeTimeoutMs(CommLinkTimeoutMs()) {}

CIhmMonitorThread::~CIhmMonitorThread()
{
    // The worker uses this object to its last statement: it must have ended.
    if (m_nRun.load() != 0)
        m_nRun.store(0);
    Join();
}

void CIhmMonitorThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
    // The worker ends its watch before it ends.
    if (m_watch.joinable())
        m_watch.join();
}

std::int64_t CIhmMonitorThread::NowMs() const
{
    if (m_timing.nowMs)
        return m_timing.nowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CIhmMonitorThread::SleepMs(std::uint32_t ms) const
{
    if (m_timing.sleepMs)
        m_timing.sleepMs(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

IConnexionLoader* CIhmMonitorThread::Loader() const
{
    if (IConnexionLoader* loader = m_loader.load())
        return loader;
    if (m_fixedLoader)
        return m_fixedLoader;
    // Only the user-interface thread may look for the current session's.
    if (!IsConnexionUiThread())
        return nullptr;
    const ConnexionServices& services = GetConnexionServices();
    return services.currentLoader ? services.currentLoader() : nullptr;
}

const DES_K7* CIhmMonitorThread::DeviceRecord() const
{
    const CDevVexa* device = m_pDevice.load();
    return device ? &device->Record() : nullptr;
}

bool CIhmMonitorThread::Start(int destination, int period, const CDevVexa* device, bool paused)
{
    // A previous run's worker ends before a new one starts.
    if (m_thread.joinable()) {
        m_nRun.store(0);
        Join();
    }
    m_EndEvent.Reset();
    CDllDC46::ForgetTheSessionsCause();
    m_bStarted.store(0);
    m_nDestinataire.store(destination);
    m_nPeriod.store(period);
    m_pDevice.store(device);
    m_bStartPaused.store(paused ? 1 : 0);
    m_nRun.store(1);
    for (auto* result : {&m_nScreenResult, &m_nEtatResult, &m_nDataResult, &m_nClockResult, &m_nForceResult,
                         &m_nKeyResult})
        result->store(1);
    m_nScreenPeriod.store(1);
    m_nDataPeriod.store(1);
    m_nEtatPeriod.store(10);
    m_nFullPeriod.store(40);
    {
        // A read still on its way answers for the run before this start.
        std::lock_guard guard(m_etatLock);
        m_etatReadShown = m_etatReadsStarted;
        m_nEtat.store(kDocTargetStopped);
    }
    m_nNewData.store(0);
    m_nStepRequest.store(0);
    m_bSkipData.store(0);
    m_bSuspended.store(0);
    m_bStoppedScreenDue.store(0);
    m_bClockWritePending.store(0);
    m_nForceCode.store(0);
    {
        std::lock_guard guard(m_csClock);
        m_ClockRead.fill(0);
        m_ClockToWrite.fill(0);
    }
    // The bridge is found on the user-interface thread, once.
    m_loader.store(nullptr);
    m_loader.store(Loader());
    {
        std::lock_guard guard(m_stateLock);
        m_workerEnded = false;
    }
    {
        std::lock_guard guard(m_watchLock);
        m_exchangeOnWay = false;
        m_watchEnds = false;
        m_linksAborted = false;
    }
    m_watch = std::thread([this] { WatchExchanges(); });
    m_thread = std::thread([this] { ThreadProc(); });
    return true;
}

void CIhmMonitorThread::StopAndWait()
{
    if (m_nRun.load() == 0)
        return;
    m_nRun.fetch_sub(1);
    // The user-interface thread keeps serving what the worker posts to it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopWaitMs);
    while (!m_EndEvent.Wait(std::chrono::milliseconds(10))) {
        if (std::chrono::steady_clock::now() >= deadline)
            return;
        if (QCoreApplication::instance() && IsConnexionUiThread())
            QCoreApplication::processEvents();
    }
    Join();
}

void CIhmMonitorThread::WaitUntilEnded()
{
    Join();
}

void CIhmMonitorThread::Suspend(int cycles)
{
    std::unique_lock lock(m_stateLock);
    m_nCyclesToRun.store(cycles);
    if (cycles == 0)
        return;
    m_stateChanged.wait(lock, [this] { return m_nCyclesToRun.load() <= 0 || m_workerEnded; });
}

bool CIhmMonitorThread::IsStopRequested() const
{
    return m_nClockResult.load() == 0 || m_nForceResult.load() == 0 || m_nKeyResult.load() == 0
           || m_nDataResult.load() == 0 || m_nEtatResult.load() == 0 || m_nScreenResult.load() == 0;
}

void CIhmMonitorThread::GetData(std::uint8_t* image, int part)
{
    std::lock_guard guard(m_csImage);
    std::memcpy(image, m_Image.data(), PartBytes(part));
}

void CIhmMonitorThread::SetData(const std::uint8_t* image, int part)
{
    std::lock_guard guard(m_csImage);
    std::memcpy(m_Image.data(), image, PartBytes(part));
}

void CIhmMonitorThread::GetStatusBlock(std::uint8_t* out)
{
    std::lock_guard guard(m_csScreen);
    std::memcpy(out, m_Screen.data(), m_Screen.size());
}

void CIhmMonitorThread::SetStatusBlock(const std::uint8_t* in)
{
    std::lock_guard guard(m_csScreen);
    std::memcpy(m_Screen.data(), in, m_Screen.size());
}

std::vector<std::uint8_t> CIhmMonitorThread::GetStatusBlock()
{
    std::vector<std::uint8_t> block(kMonitorScreenBytes);
    GetStatusBlock(block.data());
    return block;
}

MonitorClock CIhmMonitorThread::GetClock()
{
    std::lock_guard guard(m_csClock);
    return m_ClockRead;
}

void CIhmMonitorThread::SetClock(const MonitorClock& clock)
{
    std::lock_guard guard(m_csClock);
    m_ClockRead = clock;
}

void CIhmMonitorThread::ReadClock(IConnexionLoader& loader, int destination, std::int32_t& code)
{
    MonitorClock read{};
    const std::optional<int> result =
        Uncut([&] { return loader.ReadHeure(static_cast<std::uint32_t>(destination), read.data(), &code); });
    if (!result)
        return;
    m_nClockResult.store(*result);
    // A failed read leaves what it wrote half done: the clock shown stays
    // the last one read whole.
    if (*result)
        SetClock(read);
}

MonitorClock CIhmMonitorThread::GetClockToWriteRecord()
{
    std::lock_guard guard(m_csClock);
    return m_ClockToWrite;
}

void CIhmMonitorThread::SetClockToWrite(const MonitorClock& clock)
{
    std::lock_guard guard(m_csClock);
    m_ClockToWrite = clock;
    m_bClockWritePending.store(1);
}

DocClockRecord CIhmMonitorThread::GetClockToWrite()
{
    const MonitorClock clock = GetClockToWriteRecord();
    DocClockRecord record{};
    std::copy_n(clock.begin(), record.size(), record.begin());
    return record;
}

void CIhmMonitorThread::QueueButton(const std::uint8_t* key)
{
    if (m_nKeyResult.load() != 1)
        return;
    std::lock_guard guard(m_csClock);
    m_KeyQueue.push_back(*key);
}

// The worker and the window both read the run state, and their reads may
// overlap: the answer of the read that started last stays. A worker's read
// that started before the window's order and ended after the window's own
// read would otherwise show the state from before the order (a run the
// window just ordered read as stopped).
int CIhmMonitorThread::ReadEtat()
{
    IConnexionLoader* loader = Loader();
    std::uint8_t scratch[32] = {};
    std::int32_t state = m_nEtat.load();
    std::uint64_t number = 0;
    {
        std::lock_guard guard(m_etatLock);
        number = ++m_etatReadsStarted;
    }
    const int destination = m_nDestinataire.load();
    const std::optional<int> result = Uncut([&] {
        return loader ? Watched([&] { return loader->ReadEtat(destination, scratch, sizeof scratch, &state); }) : 0;
    });
    if (!result)
        return 0;
    std::lock_guard guard(m_etatLock);
    if (number > m_etatReadShown) {
        m_etatReadShown = number;
        m_nEtat.store(state);
        m_nEtatResult.store(*result);
    }
    return *result;
}

bool CIhmMonitorThread::Force(const std::uint8_t* data)
{
    CDllTraceScope unit(nullptr, dlltrace::kUserCommandUnit);
    if (unit)
        unit->WriteBytes(dlltrace::kUserCommandUnit, kUserCommandForcing, data, 8, "Forcage");
    IConnexionLoader* loader = Loader();
    if (!m_pDevice.load() || m_nForceResult.load() != 1 || m_nForceCode.load() == kForcingRefused || !loader)
        return true;
    std::int32_t code = m_nForceCode.load();
    const std::optional<int> done =
        Uncut([&] { return loader->Forcage(m_nDestinataire.load(), data, &code, DeviceRecord()); });
    // A forcing the person gave up is no failure of the link.
    if (!done)
        return false;
    m_nForceCode.store(code);
    if (!*done && code != kForcingBusy && code != kForcingRefused)
        m_nForceResult.store(0);
    return true;
}

void CIhmMonitorThread::Force(const std::vector<std::uint8_t>& request)
{
    // A request is 8 bytes; a shorter one is never read past its end.
    std::array<std::uint8_t, 8> data{};
    std::copy_n(request.begin(), std::min<std::size_t>(request.size(), data.size()), data.begin());
    Force(data.data());
}

void CIhmMonitorThread::ReleaseAllForced()
{
    // Mode 4 of a forcing request releases every forced value.
    std::array<std::uint8_t, 8> request{};
    request[1] = 4;
    Force(request.data());
}

void CIhmMonitorThread::ClearErrors()
{
    m_nForceResult.store(1);
    m_nKeyResult.store(1);
    m_nForceCode.store(0);
    m_nKeyCode.store(0);
}

bool CIhmMonitorThread::TakeNewData()
{
    int count = m_nNewData.load();
    while (count > 0)
        if (m_nNewData.compare_exchange_weak(count, count - 1))
            return true;
    return false;
}

DocMonitorStatus CIhmMonitorThread::GetStatus()
{
    DocMonitorStatus status;
    status.running = m_nEtatResult.load() == 1;
    status.linkUp = m_nScreenResult.load() == 1;
    status.dataValid = m_nDataResult.load() == 1;
    status.forcingList = m_nForceResult.load() == 1;
    status.loaderStatusPresent = m_nKeyResult.load() == 1;
    status.lastDataSeen = m_nClockResult.load() == 1;
    status.firstData = m_bStarted.load() != 0;
    status.targetState = m_nEtat.load();
    status.loaderStatus = m_nForceCode.load();
    status.secondStatus = m_nClockCode.load();
    status.errorCode = m_nDataCode.load();
    status.monitoringCode = m_nScreenCode.load();
    return status;
}

void CIhmMonitorThread::SetImagePart(const std::uint8_t* image, int part)
{
    SetData(image, part);
}

void CIhmMonitorThread::ThreadProc()
{
    t_worker = this;
    ReadData(1);
    m_nDataResult.store(1);
    m_bStarted.store(1);
    while (m_nRun.load() != 0) {
        if (IsStopRequested())
            break;
        RunCycle();
    }
    IConnexionLoader* loader = Loader();
    const KeyRecord release{};
    std::int32_t code = m_nKeyCode.load();
    m_nKeyResult.store(
        loader ? Watched([&] { return loader->ForceBouton(m_nDestinataire.load(), release.data(), &code); }) : 0);
    m_nKeyCode.store(code);
    {
        std::lock_guard guard(m_watchLock);
        m_watchEnds = true;
    }
    m_watchChanged.notify_all();
    ResumeLinks();
    m_bStarted.store(0);
    t_worker = nullptr;
    SignalEnd();
}

// Each request of an exchange has the link's time-out to itself, counted
// from the link's last answer: a controller that stopped answering (frozen,
// cut off behind a switch that still takes the connection) is noticed then,
// where the loader's retries, each with the full time-out and a new
// connection, kept the last values on the screen as if live for several
// times as long. An exchange of many requests on a slow line (one of 9600
// baud takes about 2 s for each block of 2048 bytes) goes on while each is
// answered in time, however long they take together. The give-up comes at the first
// look past the time-out, so that the link's own time-out, which records the
// cause of the failure, comes first. The exchange is ended by aborting the
// links; they stay aborted until the worker ends, so that its last
// exchanges (the keys' release) fail at once.
void CIhmMonitorThread::WatchExchanges()
{
    std::unique_lock lock(m_watchLock);
    while (!m_watchEnds) {
        if (!m_exchangeOnWay || m_linksAborted) {
            m_watchChanged.wait(lock);
            continue;
        }
        if (const std::uint32_t answers = DllLinkAnswers(); answers != m_answersSeen) {
            m_answersSeen = answers;
            m_silentSince = NowMs();
        }
        if (NowMs() - m_silentSince >= static_cast<std::int64_t>(m_exchangeTimeoutMs) + kWatchPauseMs) {
            m_linksAborted = true;
            AbortDllLinks(true);
            continue;
        }
        if (m_timing.watchPauseMs) {
            lock.unlock();
            m_timing.watchPauseMs(kWatchPauseMs);
            lock.lock();
        } else {
            m_watchChanged.wait_for(lock, std::chrono::milliseconds(kWatchPauseMs));
        }
    }
}

void CIhmMonitorThread::ResumeLinks()
{
    {
        std::lock_guard guard(m_watchLock);
        if (!std::exchange(m_linksAborted, false))
            return;
    }
    // A person's give-up holds the links aborted itself, until its own end.
    if (!DllCallCancelled())
        AbortDllLinks(false);
}

void CIhmMonitorThread::SignalEnd()
{
    {
        std::lock_guard guard(m_stateLock);
        m_workerEnded = true;
    }
    m_stateChanged.notify_all();
    m_EndEvent.Set();
}

bool CIhmMonitorThread::SendKeys()
{
    IConnexionLoader* loader = Loader();
    bool sent = false;
    for (;;) {
        std::uint8_t key = 0;
        {
            std::lock_guard guard(m_csClock);
            if (m_KeyQueue.empty())
                break;
            key = m_KeyQueue.front();
            m_KeyQueue.pop_front();
        }
        // Sent outside the lock: the user-interface thread queues meanwhile.
        const std::int64_t started = NowMs();
        std::int32_t code = m_nKeyCode.load();
        const int destination = m_nDestinataire.load();
        const KeyRecord record{key};
        const std::optional<int> result =
            Uncut([&] { return loader ? Watched([&] { return loader->ForceBouton(destination, record.data(), &code); })
                                      : 0; });
        if (result) {
            m_nKeyResult.store(*result);
            m_nKeyCode.store(code);
        }
        sent = true;
        // A controller reads its keys on its own while the next one waits;
        // the simulated one runs only when stepped, so it takes one step per
        // key: else a press and its release sent in one cycle never reach
        // its panel.
        if (result.value_or(0) && IsSimulator(destination)) {
            // Paced as the cycle's own step is: the key's step runs the
            // simulated time due since the step before, so keys pressed do
            // not speed or slow the simulated clock.
            if (IMonitorSimulatedTime* window = g_simulatedTime.load())
                window->MagnetoAdjustTiming();
            std::int32_t step = kRunSimuStart;
            loader->RunSimu(destination, &step);
        }
        while (NowMs() - started < kKeySpacingMs)
            SleepMs(kKeyPollMs);
    }
    return sent;
}

void CIhmMonitorThread::RunCycle()
{
    IConnexionLoader* loader = Loader();
    const std::int64_t started = NowMs();
    const int destination = m_nDestinataire.load();
    // Due while halted only; a cycle that runs reads the screen anyway.
    const bool stoppedScreenDue = m_bStoppedScreenDue.exchange(0) != 0;
    if (m_bSuspended.load() && loader && stoppedScreenDue)
        ReadScreenOnceHalted(*loader, destination);
    if (!m_bSuspended.load() && loader) {
        if (m_bClockWritePending.load() == 1 && m_nClockResult.load() == 1 && IsSimulator(destination)) {
            const MonitorClock clock = GetClockToWriteRecord();
            std::int32_t code = m_nClockCode.load();
            const std::optional<int> written =
                Uncut([&] { return loader->WriteHeure(destination, clock.data(), &code); });
            if (written) {
                m_nClockResult.store(*written);
                m_bClockWritePending.store(0);
            }
            if (written.value_or(0))
                ReadClock(*loader, destination, code);
            m_nClockCode.store(code);
        }
        const bool keysSent = SendKeys();
        const std::uint32_t cycle = g_nMonitorCycle.load();
        if (cycle % std::max(1u, m_nScreenPeriod.load()) == 0 && !IsStopRequested())
            ReadScreen();
        if (!keysSent) {
            if (cycle % std::max(1u, m_nEtatPeriod.load()) == 0 && !IsStopRequested())
                ReadEtat();
            const bool pausedWithoutCycles =
                m_bStartPaused.load() && (m_nCyclesToRun.load() <= 0 || IsStopRequested());
            if (!pausedWithoutCycles) {
                if (m_nCyclesToRun.load() != 0) {
                    ReadData(1);
                    {
                        std::lock_guard guard(m_stateLock);
                        if (m_nCyclesToRun.fetch_sub(1) == 1 && m_nNewData.load() == 0)
                            m_nNewData.fetch_add(1);
                    }
                    m_stateChanged.notify_all();
                } else if (m_nStepRequest.load() == 1) {
                    const int skip = m_bSkipData.exchange(0);
                    if (ReadData(1)) {
                        std::int32_t code = 0;
                        loader->Arret(destination, &code);
                        // The document settles the step it finds at 2.
                        int stepping = 1;
                        m_nStepRequest.compare_exchange_strong(stepping, 2);
                    }
                    m_bSkipData.store(skip);
                } else if (m_nNewData.load() == 0 && m_nStepRequest.load() == 0
                           && cycle % std::max(1u, m_nDataPeriod.load()) == 0) {
                    const int full = cycle % std::max(1u, m_nFullPeriod.load()) == 0 ? 1 : 0;
                    if (IMonitorSimulatedTime* window = g_simulatedTime.load())
                        window->MagnetoAdjustTiming();
                    ReadData(full);
                }
            }
            if (m_nStepRequest.load() == 0)
                g_nMonitorCycle.fetch_add(1);
        }
        if (m_nClockResult.load() == 1 && IsSimulator(destination)) {
            std::int32_t code = m_nClockCode.load();
            ReadClock(*loader, destination, code);
            m_nClockCode.store(code);
        }
    }
    const std::int64_t period = std::int64_t(std::max(1, m_nPeriod.load())) * 100;
    const std::int64_t elapsed = std::max<std::int64_t>(0, NowMs() - started);
    const std::int64_t sleep = period - std::min(elapsed, period);
    SleepMs(static_cast<std::uint32_t>(std::max<std::int64_t>(sleep, kMinimumSleepMs)));
}

int CIhmMonitorThread::ReadData(int full)
{
    if (m_nDataResult.load() == 0)
        return 0;
    IConnexionLoader* loader = Loader();
    if (!loader)
        return 0;
    const int destination = m_nDestinataire.load();
    IMonitorSimulatedTime* window = g_simulatedTime.load();
    if (const int rounds = window ? window->GetCyclesPerTick() : 0; rounds != 0) {
        std::int32_t code = kRunSimuStart;
        const int count = window->IsAccelerated() ? rounds : 1;
        for (int round = 0; round < count; ++round)
            if (IsSimulator(destination))
                loader->RunSimu(destination, &code);
    }
    if (m_bSkipData.load())
        return 1;
    std::vector<std::uint8_t> image(kMonitorImageBytes);
    std::int32_t code = m_nDataCode.load();
    int part = 0;  // 1: the whole image
    const std::optional<int> result = Uncut([&] {
        if (!IsController(destination) || (!m_bStarted.load() && full == 1)) {
            part = 1;
            return Watched([&] { return loader->ReadDonnees(destination, &code, DeviceRecord(), image.data()); });
        }
        const auto readMonitoring = [&] {
            return Watched(
                [&] { return loader->ReadDonneesMonitoring(destination, &code, DeviceRecord(), image.data()); });
        };
        if (!m_bStarted.load())
            return readMonitoring();
        readMonitoring();
        std::int32_t more = 0;
        int done = Watched([&] { return loader->Ordre72(destination, &more); });
        // The data's code is the one the session's end tells: the failed
        // order's, never the success of the read before it, which told nothing.
        if (!done)
            code = more;
        else if (more == kOrdre72More)
            done = Watched([&] { return loader->Ordre73(destination, &code, DeviceRecord(), image.data()); });
        part = code == kDataWholeImage ? 1 : 0;
        return done;
    });
    if (!result)
        return 1;
    m_nDataResult.store(*result);
    m_nDataCode.store(code);
    if (*result)
        SetImagePart(image.data(), part);
    if (m_nDataResult.load() && !m_bSuspended.load())
        m_nNewData.fetch_add(1);
    return 1;
}

void CIhmMonitorThread::ReadScreenOnceHalted(IConnexionLoader& loader, int destination)
{
    if (IsStopRequested())
        return;
    if (IsSimulator(destination)) {
        std::int32_t step = kRunSimuStart;
        loader.RunSimu(destination, &step);
    }
    ReadScreen();
}

void CIhmMonitorThread::ReadScreen()
{
    if (m_nScreenResult.load() == 0)
        return;
    IConnexionLoader* loader = Loader();
    std::array<std::uint8_t, kMonitorScreenBytes> screen{};
    std::int32_t code = m_nScreenCode.load();
    const int destination = m_nDestinataire.load();
    const std::optional<int> result = Uncut([&] {
        return loader ? Watched([&] { return loader->ReadEcran(destination, screen.data(), &code, DeviceRecord()); }) : 0;
    });
    if (!result)
        return;
    m_nScreenResult.store(*result);
    m_nScreenCode.store(code);
    if (*result)
        SetStatusBlock(screen.data());
}

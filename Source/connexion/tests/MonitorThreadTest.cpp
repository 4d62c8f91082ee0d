#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "ConnexionTestSupport.h"
#include "ScopedEnvironment.h"
#include "connexion/IhmMonitorThread.h"
#include "dev/DevVexa.h"
#include "dll/DllCallHost.h"

namespace {

// A clock the exchanges move and a sleeper that only records, ending the
// run after a number of sleeps.
class MonitorTest : public ::testing::Test {
protected:
    MonitorTest()
    {
        monitor.SetLoader(&loader);
        monitor.SetTiming(FixtureTiming());
    }
    // The fixture's clock, moved by the worker's sleeps, which are noted.
    CIhmMonitorThread::Timing FixtureTiming()
    {
        CIhmMonitorThread::Timing timing;
        timing.nowMs = [this] { return now.load(); };
        timing.sleepMs = [this](std::uint32_t ms) {
            {
                std::lock_guard guard(lock);
                sleeps.push_back(ms);
                if (stopAfterSleeps && sleeps.size() >= stopAfterSleeps)
                    monitor.m_nRun.store(0);
            }
            // The document's view timer takes the image while the worker sleeps.
            if (documentTakes.load())
                monitor.TakeNewData();
            now += ms;
        };
        return timing;
    }
    ~MonitorTest() override { monitor.StopAndWait(); }

    // Runs until the sleep number `count`, then waits for the end.
    void RunUntilSleep(std::size_t count, int destination, int period)
    {
        stopAfterSleeps = count;
        monitor.Start(destination, period, &device, false);
        monitor.WaitUntilEnded();
    }
    std::vector<std::uint32_t> Sleeps()
    {
        std::lock_guard guard(lock);
        return sleeps;
    }
    // Each exchange of `order` takes `ms`.
    void Takes(const std::string& order, std::int64_t ms, int done = 1, std::int32_t code = 0)
    {
        loader.On(order, [this, ms, done, code](std::int32_t& result, std::uint8_t*) {
            now += ms;
            result = code;
            return done;
        });
    }

    FakeConnexionLoader loader;
    CDevVexa device;
    CIhmMonitorThread monitor;
    std::atomic<std::int64_t> now{1000};
    std::mutex lock;
    std::vector<std::uint32_t> sleeps;
    std::size_t stopAfterSleeps = 0;
    std::atomic<bool> documentTakes{false};
};

TEST_F(MonitorTest, ACycleSleepsWhatIsLeftOfItsPeriodButNeverLessThanATenth)
{
    const struct {
        int period;
        std::int64_t exchange;
        std::uint32_t sleep;
    } cases[] = {{1, 30, 100}, {5, 30, 470}, {1, 400, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        std::lock_guard guard(lock);
        sleeps.clear();
        Takes("LIRE_ECRAN", c.exchange);
        std::unique_lock<std::mutex> unlocked(lock, std::adopt_lock);
        unlocked.unlock();
        RunUntilSleep(1, 3, c.period);
        ASSERT_EQ(Sleeps().size(), 1u);
        EXPECT_EQ(Sleeps()[0], c.sleep);
        unlocked.lock();
        unlocked.release();
    }
}

TEST_F(MonitorTest, QueuedKeysGoInOneCycleSpacedAndThatCycleReadsNothingElse)
{
    for (std::uint8_t key : {7, 8, 9})
        monitor.QueueButton(&key);
    std::vector<std::int64_t> sentAt;
    loader.On("FORCE_BOUTON", [&](std::int32_t&, std::uint8_t*) {
        sentAt.push_back(now.load());
        return 1;
    });
    loader.Answer("LIRE_DONNEES", 0, 10);  // the first read gives nothing to take
    const std::uint32_t counter = MonitorCycleCounter();
    // Two 100 ms pauses after each key, then the cycle's own sleep.
    RunUntilSleep(7, 3, 1);
    EXPECT_EQ(loader.keys, (std::vector<std::uint8_t>{7, 8, 9, 0})) << "key 0 after the loop";
    for (const std::vector<std::uint8_t>& record : loader.keyRecords)
        EXPECT_EQ(std::vector<std::uint8_t>(record.begin() + 1, record.end()), std::vector<std::uint8_t>(7, 0))
            << "a key record holds the keys in its first byte only";
    ASSERT_EQ(sentAt.size(), 4u);
    EXPECT_GE(sentAt[1] - sentAt[0], 180);
    EXPECT_GE(sentAt[2] - sentAt[1], 180);
    EXPECT_EQ(loader.Count("LIRE_DONNEES"), 1) << "only the first read";
    EXPECT_EQ(loader.Count("ETAT"), 0);
    EXPECT_EQ(MonitorCycleCounter(), counter) << "a cycle that sent keys does not count";
}

// The simulated controller runs only when stepped: each key sent to it is
// followed by one step, so a press and its release queued together both
// reach its panel. A controller reads its keys by itself. Each key's step is
// paced by the simulated time as the cycle's own steps are.
TEST_F(MonitorTest, EachKeySentToTheSimulatorIsFollowedByOneStep)
{
    struct Window : IMonitorSimulatedTime {
        void MagnetoAdjustTiming() override { ++adjusted; }
        int GetCyclesPerTick() override { return 1; }
        bool IsAccelerated() override { return false; }
        std::atomic<int> adjusted{0};
    } window;
    CIhmMonitorThread::SetSimulatedTime(&window);
    const struct {
        int destination;
        std::vector<std::string> orders;
    } cases[] = {
        {3, {"FORCE_BOUTON", "RUN_SIMU", "FORCE_BOUTON", "RUN_SIMU"}},
        {4, {"FORCE_BOUTON", "RUN_SIMU", "FORCE_BOUTON", "RUN_SIMU"}},
        {5, {"FORCE_BOUTON", "FORCE_BOUTON"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        FakeConnexionLoader fresh;
        monitor.SetLoader(&fresh);
        for (std::uint8_t key : {1, 0})
            monitor.QueueButton(&key);
        fresh.Answer("LIRE_DONNEES", 0, 10);
        {
            std::lock_guard guard(lock);
            sleeps.clear();
        }
        // Two 100 ms pauses after each key, then the cycle's own sleep.
        RunUntilSleep(5, c.destination, 1);
        std::vector<std::string> keyOrders;
        // From the first key on: the start's own read may step before.
        for (const std::string& order : fresh.Orders())
            if (order == "FORCE_BOUTON" || (order == "RUN_SIMU" && !keyOrders.empty()))
                keyOrders.push_back(order);
        keyOrders.resize(std::min(keyOrders.size(), c.orders.size()));
        EXPECT_EQ(keyOrders, c.orders);
        EXPECT_EQ(std::vector<std::uint8_t>(fresh.keys.begin(), fresh.keys.begin() + std::min<std::size_t>(2, fresh.keys.size())),
                  (std::vector<std::uint8_t>{1, 0}));
        monitor.StopAndWait();
        monitor.SetLoader(&loader);
        if (c.destination != 5) {
            EXPECT_GE(window.adjusted.load(), 2) << "each key's step is paced";
        }
        window.adjusted = 0;
    }
    CIhmMonitorThread::SetSimulatedTime(nullptr);
}

TEST_F(MonitorTest, APausedStartReadsOneFullImagePerSuspendedCycle)
{
    CIhmMonitorThread::Timing realTime;
    realTime.sleepMs = [](std::uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    monitor.SetTiming(realTime);
    ASSERT_TRUE(monitor.Start(3, 1, &device, true));
    while (!monitor.m_bStarted.load())
        std::this_thread::yield();
    EXPECT_TRUE(monitor.TakeNewData()) << "the first read";
    EXPECT_EQ(loader.Count("LIRE_DONNEES"), 1);
    monitor.Suspend(1);
    EXPECT_EQ(loader.Count("LIRE_DONNEES"), 2) << "exactly one more full read";
    EXPECT_GE(monitor.m_nNewData.load(), 1);
    monitor.StopAndWait();
    EXPECT_EQ(loader.Count("LIRE_DONNEES"), 2) << "paused: nothing more";
    monitor.Suspend(1);  // the worker ended: returns at once
}

TEST_F(MonitorTest, ADebuggingReadOfCodeNinetyRefreshesTheWholeImage)
{
    for (const std::int32_t code : {90, 0}) {
        SCOPED_TRACE(code);
        std::vector<std::uint8_t> zeros(kMonitorImageBytes, 0);
        monitor.SetData(zeros.data(), 1);
        loader.Answer("LIRE_DONNEES", 0, 10);
        loader.On("LIRE_DONNEES_MONITORING", [code](std::int32_t& result, std::uint8_t* image) {
            std::memset(image, 0xAB, kMonitorImageBytes);
            result = code;
            return 1;
        });
        {
            std::lock_guard guard(lock);
            sleeps.clear();
        }
        RunUntilSleep(1, 1, 1);
        std::vector<std::uint8_t> image(kMonitorImageBytes);
        monitor.GetData(image.data(), 1);
        EXPECT_EQ(image[kMonitorZoneBytes - 1], 0xAB);
        EXPECT_EQ(image[kMonitorZoneBytes], code == 90 ? 0xAB : 0);
        EXPECT_EQ(image[kMonitorImageBytes - 1], code == 90 ? 0xAB : 0);
    }
}

// Debugging at the refresh period: one data image per cycle, each read as
// the monitoring read and its parameter read once, the cycle sleeping the
// rest of its period; an image the document has not taken holds the next
// read back, so the controller never serves more than the screen shows.
TEST_F(MonitorTest, DebuggingReadsOneImagePerPeriodAndNoneWhileTheLastIsUntaken)
{
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes);
        FakeConnexionLoader fresh;
        monitor.SetLoader(&fresh);
        documentTakes.store(takes);
        fresh.On("LIRE_DONNEES_MONITORING", [this](std::int32_t& result, std::uint8_t*) {
            now += 40;
            result = 0;
            return 1;
        });
        {
            std::lock_guard guard(lock);
            sleeps.clear();
        }
        constexpr std::size_t kCycles = 6;
        RunUntilSleep(kCycles, 1, 3);
        EXPECT_EQ(fresh.Count("LIRE_DONNEES"), 1) << "the whole image, once at the start";
        // The first cycle finds the start's image untaken.
        const int reads = takes ? int(kCycles) - 1 : 0;
        EXPECT_EQ(fresh.Count("LIRE_DONNEES_MONITORING"), reads);
        EXPECT_EQ(fresh.Count("ORDRE_72"), reads);
        EXPECT_EQ(fresh.Count("ORDRE_73"), 0);
        EXPECT_EQ(fresh.Count("LIRE_ECRAN"), int(kCycles)) << "one screen per cycle";
        for (const std::uint32_t ms : Sleeps())
            EXPECT_GE(ms, 300u - 40u) << "a cycle lasts the period";
        monitor.SetLoader(&loader);
    }
}

TEST_F(MonitorTest, AFailedDataReadEndsTheLoopAtTheNextCycle)
{
    int reads = 0;
    loader.On("LIRE_DONNEES", [&](std::int32_t& result, std::uint8_t*) {
        ++reads;
        result = reads == 2 ? 10 : 0;
        return reads == 2 ? 0 : (reads == 1 ? 0 : 1);
    });
    monitor.Start(3, 1, &device, false);
    monitor.WaitUntilEnded();
    EXPECT_TRUE(monitor.IsStopRequested());
    EXPECT_EQ(monitor.m_nDataResult.load(), 0);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(loader.keys, std::vector<std::uint8_t>{0});
    monitor.StopAndWait();
    EXPECT_FALSE(monitor.IsRunning());
}

// A debugging read is the monitoring read and the order that asks for more:
// whichever of them fails, the data's code is the failure's, which the
// session's end tells the person; the monitoring read's success (0, or 90 for
// the whole image) told nothing, and a box of no error was no box at all.
TEST_F(MonitorTest, ADebuggingReadThatFailsKeepsTheCodeOfTheOrderThatFailed)
{
    struct Case {
        const char* name;
        std::int32_t monitoringCode;
        const char* failing;
    };
    const Case cases[] = {
        {"the monitoring read's part, then the more order", 0, "ORDRE_72"},
        {"the whole image, then the more order", 90, "ORDRE_72"},
        {"the further zone", 0, "ORDRE_73"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConnexionLoader fresh;
        monitor.SetLoader(&fresh);
        documentTakes.store(true);
        fresh.Answer("LIRE_DONNEES_MONITORING", 1, c.monitoringCode);
        fresh.Answer("ORDRE_72", 1, 100);
        fresh.Answer(c.failing, 0, 10);
        monitor.Start(1, 1, &device, false);
        monitor.WaitUntilEnded();
        EXPECT_EQ(fresh.Count(c.failing), 1);
        const DocMonitorStatus status = monitor.GetStatus();
        EXPECT_FALSE(status.dataValid);
        EXPECT_EQ(status.errorCode, 10) << "the code of the order that failed";
        monitor.StopAndWait();
    }
    monitor.SetLoader(&loader);
}

// The simulator's clock is read each cycle. A read that fails after
// writing part of its record leaves the clock shown as last read whole,
// reads the clock no more and ends the loop at the next cycle, as a failed
// data read does.
TEST_F(MonitorTest, AFailingClockReadKeepsTheLastClockAndEndsTheLoop)
{
    MonitorClock good{};
    for (std::size_t i = 0; i < good.size(); ++i)
        good[i] = static_cast<std::uint8_t>(i + 1);
    int reads = 0;
    loader.On("LIRE_HEURE", [&](std::int32_t& result, std::uint8_t* clock) {
        ++reads;
        if (reads == 1) {
            std::memcpy(clock, good.data(), good.size());
            result = 0;
            return 1;
        }
        std::memset(clock, 0xEE, good.size() / 2);
        result = 10;
        return 0;
    });
    monitor.Start(3, 1, &device, false);
    monitor.WaitUntilEnded();
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(monitor.m_nClockResult.load(), 0);
    EXPECT_TRUE(monitor.IsStopRequested());
    EXPECT_EQ(monitor.GetClock(), good);
    monitor.StopAndWait();
    EXPECT_FALSE(monitor.IsRunning());
}

// A person who gives up an exchange gives up every exchange of the process,
// the monitoring's reads too: a read that fails then is read again at the
// next cycle, and the monitoring goes on; a forcing given up leaves the
// forcing usable.
TEST_F(MonitorTest, AReadCutByAGiveUpIsReadAgainAndTheMonitoringGoesOn)
{
    int reads = 0;
    loader.On("LIRE_DONNEES", [&](std::int32_t& result, std::uint8_t*) {
        ++reads;
        result = 0;
        if (reads != 2)
            return 1;
        // The give-up comes while this read waits, and is over before the next.
        SetDllExchangesCancelled(true);
        SetDllExchangesCancelled(false);
        result = 10;
        return 0;
    });
    documentTakes.store(true);
    RunUntilSleep(6, 3, 1);
    EXPECT_GE(reads, 3) << "the loop ended on the cut read";
    EXPECT_FALSE(monitor.IsStopRequested());
    EXPECT_EQ(monitor.m_nDataResult.load(), 1);

    monitor.m_pDevice.store(&device);
    loader.On("FORCAGE", [](std::int32_t& result, std::uint8_t*) {
        SetDllExchangesCancelled(true);
        result = 10;
        return 0;
    });
    const std::uint8_t request[8] = {2, 0, 0, 1, 0, 5, 0, 0};
    EXPECT_FALSE(monitor.Force(request)) << "the forcing was not told given up";
    SetDllExchangesCancelled(false);
    EXPECT_TRUE(monitor.IsForcingEnabled()) << "a given-up forcing disabled the forcing";
    EXPECT_FALSE(monitor.IsStopRequested());
}

// A controller that stops answering while it is debugged (frozen, its
// connection still taken): each request of the monitoring has the link's
// time-out to itself, counted by the monitor's clock from the links' last
// answer. An exchange without an answer is given up once that time has
// passed, whatever retries the loader still had in mind: the links are
// aborted to end it, the monitoring ends as after a failed read, and the
// links serve again once the worker has ended. Exchanges, or the requests
// of one exchange (the blocks of a read on a slow line), that are each
// answered within the time-out go on, however long they take together.
// A link time-out a case sets for itself ends with it: a monitoring made
// after it, in the same program, watches its exchanges by the standard one.
TEST(MonitorLinkTimeout, ALinkTimeOutSetForOneCaseEndsWithIt)
{
    {
        const ScopedLinkTimeout shortLink(300);
        EXPECT_EQ(CIhmMonitorThread().ExchangeTimeoutMs(), 300u);
    }
    EXPECT_EQ(CIhmMonitorThread().ExchangeTimeoutMs(), 7000u);
}

TEST_F(MonitorTest, AnExchangeWithoutAnswerIsGivenUpOnceTheLinksTimeOutHasPassed)
{
    std::mutex gate;
    std::condition_variable changed;
    std::vector<bool> aborts;
    SetDllLinkAbort([&](bool abort) {
        std::lock_guard guard(gate);
        aborts.push_back(abort);
        changed.notify_all();
    });
    std::atomic<std::uint32_t> answers{0};
    SetDllLinkAnswers([&] { return answers.load(); });
    documentTakes = true;
    CIhmMonitorThread::Timing timing = FixtureTiming();
    // While the controller keeps silent, the watch's looks move the clock.
    std::atomic<bool> silent{false};
    int looks = 0;
    timing.watchPauseMs = [&](std::uint32_t ms) {
        if (silent.load())
            now += ms;
        {
            std::lock_guard guard(gate);
            ++looks;
        }
        changed.notify_all();
        std::this_thread::yield();
    };
    monitor.SetTiming(timing);
    const std::int64_t timeout = monitor.ExchangeTimeoutMs();
    ASSERT_EQ(timeout, 7000) << "the link's time-out";

    {
        SCOPED_TRACE("each exchange slow, all within the time-out");
        Takes("LIRE_ECRAN", timeout - 1000);
        RunUntilSleep(3, 1, 1);
        EXPECT_EQ(loader.Count("LIRE_ECRAN"), 3);
        EXPECT_FALSE(monitor.IsStopRequested());
        EXPECT_TRUE(aborts.empty()) << "nothing given up";
    }
    {
        SCOPED_TRACE("one exchange of many requests, each answered in time, longer in all");
        loader.ClearLog();
        constexpr int kBlocks = 12;
        constexpr std::int64_t kAnswerMs = 800;
        static_assert(kBlocks * kAnswerMs > 7000 + CIhmMonitorThread::kWatchPauseMs);
        int blocksAnswered = 0;
        loader.On("LIRE_ECRAN", [&](std::int32_t& code, std::uint8_t*) {
            for (int block = 0; block < kBlocks; ++block) {
                now += kAnswerMs;
                ++answers;
                // The watch looks at each answer before the next one comes
                // (a look begun before it may have missed it); the wait is
                // a hang guard only.
                std::unique_lock guard(gate);
                const int seen = looks;
                changed.wait_for(guard, std::chrono::seconds(20), [&] { return looks >= seen + 2 || !aborts.empty(); });
                if (!aborts.empty()) {
                    code = 10;
                    return 0;
                }
                ++blocksAnswered;
            }
            code = 0;
            return 1;
        });
        RunUntilSleep(1, 1, 1);
        EXPECT_EQ(blocksAnswered, kBlocks);
        EXPECT_TRUE(aborts.empty()) << "nothing given up";
        EXPECT_FALSE(monitor.IsStopRequested());
    }
    {
        SCOPED_TRACE("no answer");
        loader.ClearLog();
        loader.keys.clear();
        std::int64_t asked = 0, givenUp = 0;
        loader.On("LIRE_ECRAN", [&](std::int32_t& code, std::uint8_t*) {
            std::unique_lock guard(gate);
            asked = now.load();
            silent.store(true);
            // A hang guard only: the exchange ends when the links are aborted.
            changed.wait_for(guard, std::chrono::seconds(20), [&] { return !aborts.empty(); });
            givenUp = now.load();
            code = 10;
            return 0;
        });
        stopAfterSleeps = 0;
        monitor.Start(1, 1, &device, false);
        monitor.WaitUntilEnded();
        ASSERT_EQ(aborts, (std::vector<bool>{true, false})) << "aborted to end the exchange, then served again";
        // The link's own time-out first, then the watch's next look.
        EXPECT_GE(givenUp - asked, timeout + CIhmMonitorThread::kWatchPauseMs);
        EXPECT_LT(givenUp - asked, timeout + 2 * CIhmMonitorThread::kWatchPauseMs)
            << "given up once the time-out passed";
        EXPECT_EQ(loader.Count("LIRE_ECRAN"), 1);
        EXPECT_TRUE(monitor.IsStopRequested());
        const DocMonitorStatus status = monitor.GetStatus();
        EXPECT_FALSE(status.linkUp);
        EXPECT_EQ(status.monitoringCode, 10) << "the controller did not answer";
        EXPECT_EQ(loader.keys, std::vector<std::uint8_t>{0}) << "the keys released all the same";
    }
    monitor.StopAndWait();
    SetDllLinkAbort({});
    SetDllLinkAnswers({});
}

TEST_F(MonitorTest, ForcingRefusedWithSixtyOneStaysUsableButSendsNoMore)
{
    monitor.m_pDevice.store(&device);
    monitor.m_nForceCode.store(0);
    loader.Answer("FORCAGE", 0, 61);
    const std::uint8_t request[8] = {2, 0, 0, 1, 0, 5, 0, 0};
    monitor.Force(request);
    EXPECT_TRUE(monitor.IsForcingEnabled());
    EXPECT_EQ(monitor.GetLastLoaderStatus(), 61);
    monitor.Force(request);
    EXPECT_EQ(loader.Count("FORCAGE"), 1) << "not sent while the code is 61";

    monitor.ClearErrors();
    loader.Answer("FORCAGE", 0, 30);
    monitor.Force(request);
    EXPECT_FALSE(monitor.IsForcingEnabled()) << "any other failure disables forcing";
    EXPECT_TRUE(monitor.IsStopRequested());
}

TEST_F(MonitorTest, TheSimulatedTimeWindowSetsHowManySimulatorRoundsARead)
{
    struct Window : IMonitorSimulatedTime {
        void MagnetoAdjustTiming() override { ++adjusted; }
        int GetCyclesPerTick() override { return 3; }
        bool IsAccelerated() override { return accelerated; }
        std::atomic<int> adjusted{0};
        bool accelerated = false;
    } window;
    CIhmMonitorThread::SetSimulatedTime(&window);
    for (const bool accelerated : {false, true}) {
        SCOPED_TRACE(accelerated);
        window.accelerated = accelerated;
        loader.ClearLog();
        {
            std::lock_guard guard(lock);
            sleeps.clear();
        }
        loader.Answer("LIRE_DONNEES", 0, 10);  // nothing to take: every cycle reads
        RunUntilSleep(1, 3, 1);
        // The first read and the cycle's read.
        EXPECT_EQ(loader.Count("RUN_SIMU"), accelerated ? 6 : 2);
    }
    EXPECT_GE(window.adjusted.load(), 1) << "the periodic read adjusts the window's timing";
    CIhmMonitorThread::SetSimulatedTime(nullptr);
}

TEST_F(MonitorTest, WithoutAStartStopAndSuspendReturnAtOnce)
{
    monitor.StopAndWait();
    monitor.Suspend(3);
    EXPECT_FALSE(monitor.IsRunning());
    EXPECT_TRUE(loader.Orders().empty());
}

TEST_F(MonitorTest, TheUserInterfaceSideRacesTheWorkerCleanly)
{
    CIhmMonitorThread::Timing quick;
    quick.nowMs = [this] { return now.load(); };
    quick.sleepMs = [this](std::uint32_t ms) {
        now += ms;
        std::this_thread::yield();
    };
    monitor.SetTiming(quick);
    ASSERT_TRUE(monitor.Start(3, 1, &device, false));
    while (!monitor.m_bStarted.load())
        std::this_thread::yield();
    std::vector<std::uint8_t> image(kMonitorImageBytes);
    std::array<std::uint8_t, kMonitorScreenBytes> screen{};
    const std::uint8_t request[8] = {0, 2, 0, 1, 0, 1, 0, 0};
    for (int round = 0; round < 2000; ++round) {
        const std::uint8_t key = static_cast<std::uint8_t>(round);
        monitor.QueueButton(&key);
        monitor.SetClockToWrite(MonitorClock{});
        monitor.Force(request);
        monitor.GetData(image.data(), round % 2);
        monitor.GetStatusBlock(screen.data());
        monitor.GetStatus();
        monitor.TakeNewData();
    }
    // The keys queued are on their way before the stop.
    while (loader.Count("FORCE_BOUTON") == 0)
        std::this_thread::yield();
    monitor.StopAndWait();
    EXPECT_FALSE(monitor.IsStopRequested());
    EXPECT_GT(loader.Count("FORCE_BOUTON"), 1) << "keys went while the other side worked";
}

TEST_F(MonitorTest, KeysQueueWhileAKeyIsBeingSent)
{
    std::mutex gate;
    std::condition_variable changed;
    bool inside = false, release = false;
    loader.On("FORCE_BOUTON", [&](std::int32_t&, std::uint8_t*) {
        std::unique_lock guard(gate);
        inside = true;
        changed.notify_all();
        changed.wait(guard, [&] { return release; });
        return 1;
    });
    const std::uint8_t first = 1;
    monitor.QueueButton(&first);
    monitor.Start(3, 1, &device, false);
    {
        std::unique_lock guard(gate);
        changed.wait(guard, [&] { return inside; });
    }
    const std::uint8_t second = 2;
    monitor.QueueButton(&second);  // returns though the worker is inside the send
    std::array<std::uint8_t, kMonitorScreenBytes> screen{};
    monitor.GetStatusBlock(screen.data());
    monitor.SetClockToWrite(MonitorClock{});
    {
        std::lock_guard guard(gate);
        release = true;
    }
    changed.notify_all();
    monitor.m_nRun.store(0);
    monitor.WaitUntilEnded();
    ASSERT_GE(loader.keys.size(), 2u);
    EXPECT_EQ(loader.keys[0], 1);
    EXPECT_EQ(loader.keys[1], 2);
}

// The worker's read of the run state is on its way when the window orders a
// run and reads the state itself: the worker's answer, from before the
// order, ends last and must not hide the window's.
TEST_F(MonitorTest, TheRunStateOfTheReadThatStartedLastStays)
{
    std::mutex gate;
    std::condition_variable changed;
    bool workerReading = false;
    bool windowRead = false;
    const auto window = std::this_thread::get_id();
    loader.On("ETAT", [&](std::int32_t& state, std::uint8_t*) {
        if (std::this_thread::get_id() == window) {
            state = kDocTargetRunning;
            return 1;
        }
        std::unique_lock hold(gate);
        workerReading = true;
        changed.notify_all();
        changed.wait(hold, [&] { return windowRead; });
        state = kDocTargetStopped;
        return 1;
    });
    std::thread worker([this] { monitor.ReadEtat(); });
    {
        std::unique_lock hold(gate);
        changed.wait(hold, [&] { return workerReading; });
    }
    monitor.ReadEtat();
    EXPECT_EQ(monitor.GetStatus().targetState, kDocTargetRunning);
    {
        std::lock_guard hold(gate);
        windowRead = true;
    }
    changed.notify_all();
    worker.join();
    EXPECT_EQ(monitor.GetStatus().targetState, kDocTargetRunning) << "the older read's stop stays hidden";

    // A read that starts after both answers again.
    Takes("ETAT", 0, 1, kDocTargetStopped);
    monitor.ReadEtat();
    EXPECT_EQ(monitor.GetStatus().targetState, kDocTargetStopped);
}

}  // namespace

/*
 * Checks events, delayed and joined signals, the millisecond clock and temporary files against
 * real threads and a real folder. Wait(0ms) serves as a probe: it tells whether an event is set
 * and, on an automatic one, uses up that set. The signal tests start a worker thread that sets an
 * event, wait on the event and then join the worker. The joins matter: the workers use locals of
 * the test, and a std::thread destroyed while joinable ends the program.
 */
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ScratchFolder.h"
#include "platform/TempFile.h"
#include "platform/Time.h"

using namespace k52::platform;
using namespace std::chrono_literals;

TEST(Event, AManualResetEventStaysSetUntilReset)
{
    Event event(Event::ResetMode::Manual);
    EXPECT_FALSE(event.Wait(0ms));

    event.Set();
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_TRUE(event.Wait(0ms));

    event.Reset();
    EXPECT_FALSE(event.Wait(10ms));
}

TEST(Event, AnAutoResetEventReleasesOneWaitPerSet)
{
    Event event(Event::ResetMode::Automatic, true);
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_FALSE(event.Wait(0ms));

    event.Set();
    event.Set();  // not counted: the event is set or it is not
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_FALSE(event.Wait(0ms));
}

TEST(Event, ASetFromAnotherThreadWakesTheWaiter)
{
    Event event(Event::ResetMode::Automatic);
    // Taken before the thread starts, so the whole 20 ms sleep lies inside the measured span. The
    // unsigned subtraction below stays right even if the 32-bit count wraps between the two
    // readings.
    const std::uint32_t start = TickCount();
    std::thread setter([&] {
        Sleep(20);
        event.Set();
    });
    EXPECT_TRUE(event.Wait(10s));
    EXPECT_GE(TickCount() - start, 20u);
    setter.join();
}

TEST(Event, AnAutoResetEventReleasesOnlyOneOfSeveralWaiters)
{
    Event event(Event::ResetMode::Automatic);
    std::atomic<int> released = 0;
    std::thread waiters[2];
    // It does not matter whether the waiters already wait when Set comes: the event stays set
    // until one of them takes it. The other then runs out its 300 ms and adds 0, which makes the
    // sum 1.
    for (auto& waiter : waiters)
        waiter = std::thread([&] { released += event.Wait(300ms) ? 1 : 0; });
    event.Set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released, 1);
}

TEST(Event, AManualResetEventReleasesEveryWaiter)
{
    Event event(Event::ResetMode::Manual);
    std::atomic<int> released = 0;
    std::thread waiters[3];
    for (auto& waiter : waiters)
        waiter = std::thread([&] {
            // No time limit here: a waiter that was not released would hang the join below rather
            // than fail an expectation. A thread that starts after Set passes too, as nothing
            // resets the event.
            event.Wait();
            ++released;
        });
    event.Set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released, 3);
}

TEST(DelayedSignal, SetsItsEventAfterItsTime)
{
    Event event(Event::ResetMode::Manual);
    std::thread worker = StartDelayedSignal(std::chrono::milliseconds(5), event);
    // A generous bound: the point is that the event comes, not when.
    EXPECT_TRUE(event.Wait(std::chrono::seconds(30)));
    worker.join();
    DelayedSignalThread({std::chrono::milliseconds(0), nullptr});  // no event: nothing to set
}

TEST(DelayedSignal, AGivenPauseReplacesTheRealSleep)
{
    Event event(Event::ResetMode::Manual);
    std::chrono::milliseconds paused{0};
    // A real pause of 70000 ms would outlast the 30 s wait below, so the event can only come in
    // time if the given function took the place of the sleep. The worker writes paused, and the
    // test reads it after the join, which orders the two.
    std::thread worker = StartDelayedSignal(std::chrono::milliseconds(70000), event,
                                            [&paused](std::chrono::milliseconds delay) { paused = delay; });
    EXPECT_TRUE(event.Wait(std::chrono::seconds(30)));
    worker.join();
    EXPECT_EQ(paused, std::chrono::milliseconds(70000));
}

// Set in any order, the events give the joined one only once the last is
// set; none at all gives it at once.
TEST(JoinedSignal, SetsItsEventOnceEveryEventIsSet)
{
    for (const bool firstLast : {false, true}) {
        SCOPED_TRACE(firstLast ? "the first set last" : "the last set last");
        Event first(Event::ResetMode::Manual);
        Event second(Event::ResetMode::Manual);
        Event all(Event::ResetMode::Manual);
        std::thread worker = StartJoinedSignal({&first, &second}, all);
        (firstLast ? second : first).Set();
        EXPECT_FALSE(all.Wait(20ms)) << "one event is still unset";
        (firstLast ? first : second).Set();
        // A generous bound: the point is that the event comes, not when.
        EXPECT_TRUE(all.Wait(30s));
        worker.join();
    }
    Event all(Event::ResetMode::Manual);
    std::thread worker = StartJoinedSignal({}, all);
    EXPECT_TRUE(all.Wait(30s));
    worker.join();
}

TEST(Time, TickCountMovesForwardAcrossASleep)
{
    const std::uint32_t before = TickCount();
    Sleep(15);
    EXPECT_GE(TickCount() - before, 15u);
}

TEST(TempFile, CreatesDistinctEmptyFilesWithThePrefix)
{
    ScratchFolder scratch;
    const auto first = CreateTempFile("K7T", scratch.path());
    const auto second = CreateTempFile("K7T", scratch.path());
    // Both results must hold a path before they are dereferenced below.
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const auto& file : {*first, *second}) {
        EXPECT_EQ(file.parent_path(), scratch.path());
        EXPECT_TRUE(file.filename().string().starts_with("K7T"));
        EXPECT_EQ(file.extension(), ".tmp");
        EXPECT_EQ(std::filesystem::file_size(file), 0u);
    }

    // A prefix that would lead out of the folder gives no file, and neither does a folder that
    // does not exist.
    EXPECT_FALSE(CreateTempFile("../K7T", scratch.path()));
    EXPECT_FALSE(CreateTempFile("K7T", scratch.path() / "absent"));
}

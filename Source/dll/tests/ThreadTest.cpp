// The thread starter: a started routine runs with its parameter and is
// stopped cooperatively.
#include <atomic>

#include <gtest/gtest.h>

#include "dll/DllThread.h"
#include "platform/Sync.h"

namespace {

struct Worker {
    k52::platform::Event wake{k52::platform::Event::ResetMode::Automatic};
    std::atomic<int> started{0};
    std::atomic<bool> returned{false};
};

// Waits on its event until asked to stop, as a keep-alive or discovery loop does.
std::uint32_t WaitingRoutine(std::stop_token stop, void* parameter)
{
    auto* worker = static_cast<Worker*>(parameter);
    worker->started.store(1);
    while (!stop.stop_requested()) {
        worker->wake.Wait(std::chrono::seconds(60));
    }
    worker->returned.store(true);
    return 0;
}

TEST(ThreadTest, StartedRoutineRunsWithItsParameterAndEndsWhenKilled)
{
    Worker worker;
    ThreadRecord record;
    int hookCalls = 0;
    record.wake = [&worker, &hookCalls] {
        ++hookCalls;
        worker.wake.Set();
    };
    ASSERT_EQ(StartThread(&record, &WaitingRoutine, &worker), &record);
    EXPECT_NE(record.id, 0u);
    EXPECT_EQ(record.parameter, &worker);
    while (!worker.started.load())
        std::this_thread::yield();

    // The routine waits a minute at a time: the owner's wake-up ends it now.
    EXPECT_EQ(KillThread(&record), 1);
    EXPECT_TRUE(worker.returned.load());
    EXPECT_EQ(hookCalls, 1);
    EXPECT_FALSE(record.thread.joinable());
    EXPECT_EQ(KillThread(&record), 0);
}

TEST(ThreadTest, NothingToKill)
{
    ThreadRecord record;
    EXPECT_EQ(KillThread(&record), 0);
    EXPECT_EQ(KillThread(nullptr), 0);
    EXPECT_EQ(StartThread(nullptr, &WaitingRoutine, nullptr), nullptr);
}

}  // namespace

// The loader's progress calls reach the progress host on the thread that
// installed it, whichever thread the loader calls from.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gmock/gmock.h>

#include "dll/DllProgress.h"

using ::testing::ElementsAre;

namespace {

class RecordingProgressHost : public IDllProgressHost {
public:
    void LoaderProgress(std::int32_t total, std::uint32_t position, std::uint32_t attempt, std::int32_t mode) override
    {
        Add("loader", total, position, attempt, mode);
    }
    void FirmwareProgress(std::int32_t total, std::uint32_t position, std::uint32_t attempt,
                          std::int32_t mode) override
    {
        Add("firmware", total, position, attempt, mode);
    }
    void LoaderTransferBegins() override
    {
        calls.push_back("begins");
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;

private:
    void Add(const char* what, std::int32_t total, std::uint32_t position, std::uint32_t attempt, std::int32_t mode)
    {
        calls.push_back(std::string(what) + " " + std::to_string(total) + "," + std::to_string(position) + "," +
                        std::to_string(attempt) + "," + std::to_string(mode));
        threads.push_back(std::this_thread::get_id());
    }
};

class ProgressTest : public ::testing::Test {
protected:
    ProgressTest() { SetDllProgressHost(&host); }
    ~ProgressTest() override { SetDllProgressHost(nullptr); }

    // Runs the event loop until `count` calls arrived (or ten seconds).
    void ProcessUntil(std::size_t count)
    {
        QElapsedTimer timer;
        timer.start();
        while (host.calls.size() < count && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    RecordingProgressHost host;
};

TEST_F(ProgressTest, CallsFromAWorkerArriveOnTheInstallingThread)
{
    std::thread worker([] {
        LoaderProgressCallback(2000, 0, 0, 1);
        LoaderProgressCallback(0, 1000, 2, 0);
        FirmwareProgressCallback(1, 1, 0, 1);
    });
    worker.join();
    EXPECT_TRUE(host.calls.empty());  // posted, not run on the worker
    ProcessUntil(3);
    EXPECT_THAT(host.calls, ElementsAre("loader 2000,0,0,1", "loader 0,1000,2,0", "firmware 1,1,0,1"));
    for (std::thread::id thread : host.threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(ProgressTest, CallsOnTheInstallingThreadAreDirectAndNoHostGetsNothing)
{
    LoaderProgressCallback(1, 1, 0, 1);
    EXPECT_THAT(host.calls, ElementsAre("loader 1,1,0,1"));

    std::thread worker([] { FirmwareProgressCallback(5, 5, 0, 1); });
    worker.join();
    SetDllProgressHost(nullptr);  // removed before the posted call ran
    QCoreApplication::processEvents();
    LoaderProgressCallback(9, 9, 0, 1);
    EXPECT_THAT(host.calls, ElementsAre("loader 1,1,0,1"));
}

// A cancelled read's window ends with the worker's event, before the
// worker's last calls and its completion have reached the host; the next
// transfer begins at once. Those calls never arrive: they would end the new
// transfer or move its bar. Calls of a thread that runs no transfer (the
// clock's read beside a write) always arrive.
TEST_F(ProgressTest, ATransfersCallsStillOnTheirWayWhenTheNextBeginsNeverArrive)
{
    const std::uint64_t cancelled = BeginLoaderTransfer();
    std::thread([cancelled] {
        const LoaderTransferScope scope(cancelled);
        LoaderProgressCallback(0, 2048, 1, 0);
        CompleteLoaderTransfer(&LoaderProgressCallback);
    }).join();
    const std::uint64_t next = BeginLoaderTransfer();
    EXPECT_NE(next, cancelled);
    std::thread([next] {
        const LoaderTransferScope scope(next);
        LoaderProgressCallback(3000, 0, 1, 1);
    }).join();
    std::thread([] { LoaderProgressCallback(0, 100, 1, 0); }).join();
    ProcessUntil(4);
    QCoreApplication::processEvents();
    EXPECT_THAT(host.calls, ElementsAre("begins", "begins", "loader 3000,0,1,1", "loader 0,100,1,0"));
    for (std::thread::id thread : host.threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
}

}  // namespace

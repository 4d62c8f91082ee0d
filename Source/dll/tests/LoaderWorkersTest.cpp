// The loader workers: what each starter hands its worker, what the worker
// stores and signals, the firmware kinds and selectors, the keep-alive's
// session, and waiting for workers at exit.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "dll/DllDC46.h"
#include "dll/DllLoaderWorkers.h"

#include "LoaderFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using k52::platform::Event;

namespace {

// Drives CDllLoaderWorkers against a fake set of operations that writes each call down as text, so
// a test compares strings instead of talking to a controller. A starter hands its arguments to a
// worker thread, the worker ends up in FakeOperations::Run, and the test waits for the event and
// then for WaitAll before it reads the result or the progress log. A gate in the fake holds a
// worker inside its operation, which lets a test change state while an exchange is under way. The
// progress callback is a plain function, so its log and the event it watches are globals that the
// fixture sets up and clears.
constexpr auto kWait = std::chrono::seconds(10);

// Logs each operation with its arguments and answers `answer`; while the
// gate is closed, operations wait for it.
class FakeOperations : public IDllLoaderOperations {
public:
    // Tests write it without the lock, so it is set before a start or before OpenGate, whose lock
    // makes the waiting worker see it. Zero makes Run return 1; another code, such as 10, is
    // stored as the result and makes Run return 0.
    std::int32_t answer = 0;
    // The fake owns the session while the workers get only a reference that has to be locked, so
    // replacing or resetting this pointer can end a session under a running worker.
    std::shared_ptr<IDllLinkSession> current;

    // Returns a copy made under the lock, so the caller can compare it while workers still append.
    std::vector<std::string> Calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Holds back only the operations that have not yet passed the wait in Run, so it is called
    // before the start.
    void CloseGate()
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void OpenGate()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        // Several workers can be held at the gate, as with two starts of one kind, so all of them
        // are woken. The lock is released first, so that they can take it at once.
        m_changed.notify_all();
    }
    // Counts the operations entered since the fake was built, not those now inside. A second wait
    // in the same test would therefore have to ask for a higher count. False means that kWait ran
    // out.
    bool WaitEntered(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kWait, [&] { return m_entered >= count; });
    }

    int WriteProgramme(std::uint32_t d, void* image, void*, void*, std::int32_t* r, const DES_K7*, void*) override
    {
        return Run("WriteProgramme " + std::to_string(d) + " " + Tag(image), r);
    }
    int ReadProgramme(std::uint32_t d, void* image, void*, void*, std::int32_t* r, const DES_K7*) override
    {
        return Run("ReadProgramme " + std::to_string(d) + " " + Tag(image), r);
    }
    int ReadAndCompare(std::uint32_t d, void* image, void*, void*, std::int32_t* r, const DES_K7*) override
    {
        return Run("ReadAndCompare " + std::to_string(d) + " " + Tag(image), r);
    }
    int Ordre75(std::uint32_t d, void*, std::uint32_t capacity, std::uint32_t parameter, std::int32_t* r) override
    {
        return Run("Ordre75 " + std::to_string(d) + " " + std::to_string(capacity) + " " + std::to_string(parameter),
                   r);
    }
    int Ordre78(std::uint32_t d, void* labels, std::int32_t* r) override
    {
        return Run("Ordre78 " + std::to_string(d) + " " + Tag(labels), r);
    }
    int StartMonitoring(std::uint32_t d, std::int32_t* r, const DES_K7*) override
    {
        return Run("StartMonitoring " + std::to_string(d), r);
    }
    // The byte is written before Run, hence before the gate and whatever the answer is: with an
    // answer of 10 the caller still finds 0x29 in its buffer.
    int ReadHeure(std::uint32_t d, std::uint8_t* clock, std::int32_t* r) override
    {
        // The answer's first byte, as the order fills it.
        if (clock)
            clock[0] = 0x29;
        return Run("ReadHeure " + std::to_string(d) + (clock ? " into the buffer" : " null"), r);
    }
    DllSessionRef CurrentSession() override { return current; }
    int KeepAlive(const DllSessionRef& session, std::uint32_t d, std::int32_t* r) override
    {
        // The session is looked at only once the gate lets the exchange through.
        return Run(
            [&] {
                // Locking keeps the session alive while it is compared. An expired reference gives
                // null and the text ends in "gone"; a live session ends it in "first" or "other".
                const auto held = session.lock();
                return "KeepAlive " + std::to_string(d) + (held ? held == first ? " first" : " other" : " gone");
            },
            r);
    }
    // The firmware operations log a number that tells them apart, then the controller. The words
    // "option" and "extension" show which kind of last argument arrived; the image pointer is not
    // logged.
    int LoadFirmwareBase(std::uint32_t d, const std::uint8_t*, std::uint8_t o, std::int32_t* r) override
    {
        return Run("24 " + std::to_string(d) + " option " + std::to_string(o), r);
    }
    int LoadFirmwareFille(std::uint32_t d, const std::uint8_t*, std::uint8_t o, std::int32_t* r) override
    {
        return Run("63 " + std::to_string(d) + " option " + std::to_string(o), r);
    }
    int Ordre82(std::uint32_t d, const std::uint8_t*, std::uint8_t o, std::int32_t* r) override
    {
        return Run("82 " + std::to_string(d) + " option " + std::to_string(o), r);
    }
    int LoadFirmwareExtension(std::uint32_t d, const std::uint8_t*, int kind, std::int32_t* r) override
    {
        return Run("65 " + std::to_string(d) + " extension " + std::to_string(kind), r);
    }
    int LoadFirmwareExtensionW3TNOld(std::uint32_t d, const std::uint8_t*, int kind, std::int32_t* r) override
    {
        return Run("67 " + std::to_string(d) + " extension " + std::to_string(kind), r);
    }
    int LoadBootloaderBase(std::uint32_t d, const std::uint8_t*, std::int32_t* r) override
    {
        return Run("60 " + std::to_string(d), r);
    }
    int LoadBootloaderFille(std::uint32_t d, const std::uint8_t*, std::int32_t* r) override
    {
        return Run("64 " + std::to_string(d), r);
    }
    int Ordre80(std::uint32_t d, const std::uint8_t*, std::int32_t* r) override { return Run("80 " + std::to_string(d), r); }
    int Ordre81(std::uint32_t d, const std::uint8_t*, std::int32_t* r) override { return Run("81 " + std::to_string(d), r); }

    std::shared_ptr<IDllLinkSession> first = std::make_shared<FakeSession>();

private:
    // Reads an int through the pointer, so a test has to pass the address of an int or null. With
    // an image of 7 sent to 5 the log reads "WriteProgramme 5 7", which proves that the caller's
    // own pointer came through.
    static std::string Tag(void* image) { return image ? std::to_string(*static_cast<int*>(image)) : "null"; }
    int Run(const std::string& call, std::int32_t* result)
    {
        return Run([&] { return call; }, result);
    }
    // Both overloads end here: the entry is counted and announced, the gate is awaited, then the
    // call is logged and the answer stored. The description is built with m_mutex held, so it must
    // not call Calls or the gate methods, which would lock the same mutex again. The result
    // pointer must not be null.
    int Run(const std::function<std::string()>& describe, std::int32_t* result)
    {
        std::unique_lock lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
        // Waiting releases the mutex, so further workers can enter and the test can still read the
        // log or open the gate.
        m_changed.wait(lock, [&] { return m_open; });
        // The log follows the order in which workers pass the gate, which need not be the order in
        // which they were started.
        m_calls.push_back(describe());
        *result = answer;
        return answer == 0;
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    int m_entered = 0;
    std::vector<std::string> m_calls;
};

// What the progress callback received, and after which event.
std::mutex g_progressMutex;
// Guarded by g_progressMutex while a worker may still report. After WaitAll the tests read it
// without the lock.
std::vector<std::string> g_progress;
Event* g_watchedEvent = nullptr;

void RecordProgress(std::int32_t total, std::uint32_t position, std::uint32_t retry, std::int32_t absolute)
{
    // A zero timeout only looks at the event. The fixture's event is of the manual kind, so
    // looking does not use up the signal the test is waiting for.
    const bool eventSet = g_watchedEvent && g_watchedEvent->Wait(std::chrono::milliseconds(0));
    std::lock_guard lock(g_progressMutex);
    g_progress.push_back(std::to_string(total) + "," + std::to_string(position) + "," + std::to_string(retry) + "," +
                         std::to_string(absolute) + (eventSet ? " after the event" : ""));
}

class LoaderWorkersTest : public ::testing::Test {
protected:
    LoaderWorkersTest()
    {
        // The log is a global and would otherwise still hold the lines of the test before.
        g_progress.clear();
        g_watchedEvent = &done;
        workers.SetProgressCallback(&RecordProgress);
    }
    ~LoaderWorkersTest() override
    {
        // A worker reports its progress after setting the event, so it can still be running when
        // the test body ends. It must be finished before the watched event is withdrawn and
        // destroyed.
        workers.WaitAll();
        g_watchedEvent = nullptr;
    }

    FakeOperations operations;
    // Stays set once signalled, so the test and the progress callback both see it. Tests that
    // start more than one worker in turn have to reset it in between.
    Event done{Event::ResetMode::Manual};
    DES_K7 controller{};
    // Declared after the operations it refers to, so it is destroyed before them.
    CDllLoaderWorkers workers{operations};
    // The fake is never told to answer -1, so finding it afterwards means that no worker stored a
    // result.
    std::int32_t result = -1;
};

// The starter takes no controller number, yet the log must show 5: the starter supplies it. The
// answer of 12 is a failure, and the event and the completing progress still come.
TEST_F(LoaderWorkersTest, ProgramWriteGoesToTheControllerStoresSignalsThenCompletesProgress)
{
    int image = 7;
    operations.answer = 12;
    ASSERT_EQ(workers.StartWriteProgrammeAsync(&image, &controller, nullptr, nullptr, &result, &done, nullptr), 1);
    ASSERT_TRUE(done.Wait(kWait));
    // The event alone is not enough here, because the completing progress is reported after it.
    workers.WaitAll();
    EXPECT_EQ(result, 12);
    EXPECT_THAT(operations.Calls(), ElementsAre("WriteProgramme 5 7"));
    EXPECT_THAT(g_progress, ElementsAre("1,1,0,1 after the event"));
}

TEST_F(LoaderWorkersTest, EachProgramAndMonitoringStarterRunsItsOperation)
{
    int image = 3;
    struct Case {
        const char* call;
        std::function<int()> start;
    };
    const Case cases[] = {
        {"ReadProgramme 1 3",
         [&] { return workers.StartReadProgrammeAsync(1, &image, &controller, nullptr, nullptr, &result, &done); }},
        {"ReadAndCompare 3 3",
         [&] { return workers.StartReadAndCompareAsync(3, &image, &controller, nullptr, nullptr, &result, &done); }},
        {"Ordre75 1 4096 99", [&] { return workers.StartOrdre75Async(1, nullptr, 4096, 99, &result, &done); }},
        {"StartMonitoring 3", [&] { return workers.StartMonitoringAsync(3, &controller, &result, &done); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The event is still set from the case before; without the reset the wait below would
        // return before this case's worker had run.
        done.Reset();
        result = -1;
        g_progress.clear();
        ASSERT_EQ(c.start(), 1);
        ASSERT_TRUE(done.Wait(kWait));
        workers.WaitAll();
        EXPECT_EQ(result, 0);
        // The log grows over the cases, so only its last entry belongs to this one.
        EXPECT_EQ(operations.Calls().back(), c.call);
        EXPECT_THAT(g_progress, ElementsAre("1,1,0,1 after the event"));
    }
}

// The data-log reading runs the area's read, then the label zone's, under one
// progress: the bytes of both are announced before the area's first block,
// so the bar fills once; one completion follows the event. An area that
// fails is the result, and the label zone is then not read.
TEST_F(LoaderWorkersTest, TheDataLogReadingAnnouncesBothReadsAsOneTransfer)
{
    int labels = 3;
    // The area's 4096 bytes and the 34338 of the label zone order 78 reads.
    const std::string whole = std::to_string(4096 + 34338) + ",0,1,1";
    // The closed gate stops the worker inside the first read, so what the progress log holds then
    // was announced before that read did anything. The expected line is "38434,0,1,1", from 4096 +
    // 34338.
    operations.CloseGate();
    ASSERT_EQ(workers.StartDatalogReadAsync(1, nullptr, 4096, 4096, &labels, &result, &done), 1);
    ASSERT_TRUE(operations.WaitEntered(1));
    {
        // The worker is still alive at this point, so the log is read under its lock.
        std::lock_guard lock(g_progressMutex);
        EXPECT_THAT(g_progress, ElementsAre(whole)) << "announced before the area is read";
    }
    operations.OpenGate();
    ASSERT_TRUE(done.Wait(kWait));
    workers.WaitAll();
    EXPECT_EQ(result, 0);
    EXPECT_THAT(operations.Calls(), ElementsAre("Ordre75 1 4096 4096", "Ordre78 1 3"));
    EXPECT_THAT(g_progress, ElementsAre(whole, "1,1,0,1 after the event"));

    done.Reset();
    g_progress.clear();
    // The first read now fails, so this second run adds one entry to the log and not two. The
    // completing progress is reported all the same, and the result is 10.
    operations.answer = 10;
    ASSERT_EQ(workers.StartDatalogReadAsync(1, nullptr, 4096, 4096, &labels, &result, &done), 1);
    ASSERT_TRUE(done.Wait(kWait));
    workers.WaitAll();
    EXPECT_EQ(result, 10);
    EXPECT_THAT(operations.Calls(), ElementsAre("Ordre75 1 4096 4096", "Ordre78 1 3", "Ordre75 1 4096 4096"));
    EXPECT_THAT(g_progress, ElementsAre(whole, "1,1,0,1 after the event"));
}

// The clock's read goes with another operation, whose progress it leaves
// alone: it reads into the caller's buffer, stores its code and signals.
TEST_F(LoaderWorkersTest, TheClockIsReadIntoTheCallersBufferWithoutTouchingTheProgress)
{
    std::uint8_t clock[14] = {};
    operations.answer = 10;
    ASSERT_EQ(workers.StartReadHeureAsync(1, clock, &result, &done), 1);
    ASSERT_TRUE(done.Wait(kWait));
    workers.WaitAll();
    EXPECT_THAT(operations.Calls(), ElementsAre("ReadHeure 1 into the buffer"));
    EXPECT_EQ(clock[0], 0x29);
    EXPECT_EQ(result, 10);
    EXPECT_THAT(g_progress, IsEmpty());
}

TEST_F(LoaderWorkersTest, WithoutADescriptionNothingStarts)
{
    EXPECT_EQ(workers.StartWriteProgrammeAsync(nullptr, nullptr, nullptr, nullptr, &result, &done, nullptr), 0);
    EXPECT_EQ(workers.StartReadProgrammeAsync(1, nullptr, nullptr, nullptr, nullptr, &result, &done), 0);
    EXPECT_EQ(workers.StartReadAndCompareAsync(1, nullptr, nullptr, nullptr, nullptr, &result, &done), 0);
    EXPECT_EQ(workers.StartMonitoringAsync(1, nullptr, &result, &done), 0);
    // Waiting first makes the checks final: a worker started by mistake would have logged its call
    // by then.
    workers.WaitAll();
    EXPECT_THAT(operations.Calls(), IsEmpty());
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(done.Wait(std::chrono::milliseconds(0)));
}

// Were the arguments kept in one place per kind, the second start would overwrite those of the
// first while the gate is closed, and both calls would log 222. The set ignores the order of the
// two, and a repeated call would leave it one entry short.
TEST_F(LoaderWorkersTest, TwoStartsOfOneKindEachKeepTheirArguments)
{
    operations.CloseGate();
    std::int32_t first = -1, second = -1;
    Event firstDone{Event::ResetMode::Manual}, secondDone{Event::ResetMode::Manual};
    ASSERT_EQ(workers.StartOrdre75Async(1, nullptr, 8, 111, &first, &firstDone), 1);
    ASSERT_EQ(workers.StartOrdre75Async(3, nullptr, 8, 222, &second, &secondDone), 1);
    operations.OpenGate();
    ASSERT_TRUE(firstDone.Wait(kWait));
    ASSERT_TRUE(secondDone.Wait(kWait));
    workers.WaitAll();
    const auto calls = operations.Calls();
    EXPECT_EQ(std::set<std::string>(calls.begin(), calls.end()),
              (std::set<std::string>{"Ordre75 1 8 111", "Ordre75 3 8 222"}));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

TEST_F(LoaderWorkersTest, FirmwareKindsChooseTheirOrder)
{
    const std::uint8_t image[8] = {4, 0, 0, 0, 1, 2, 3, 4};
    // Kinds 0, 1 and 6 pass the option byte on. Kinds 2 to 5 pass an extension number instead, and
    // 4 and 5 map to extensions 2 and 3, the same numbers as kinds 2 and 3 but by another order.
    const std::pair<std::uint8_t, const char*> kinds[] = {
        {0, "24 5 option 9"},       {1, "63 5 option 9"},       {6, "82 5 option 9"},
        {2, "65 5 extension 2"},    {3, "65 5 extension 3"},    {4, "67 5 extension 2"},
        {5, "67 5 extension 3"},
    };
    for (const auto& [kind, call] : kinds) {
        SCOPED_TRACE(call);
        done.Reset();
        ASSERT_EQ(workers.StartFirmwareAsync(image, 0, 9, &result, &done, kind), 1);
        ASSERT_TRUE(done.Wait(kWait));
        workers.WaitAll();
        EXPECT_EQ(operations.Calls().back(), call);
        EXPECT_EQ(result, 0);
    }
    EXPECT_THAT(g_progress, IsEmpty());
}

TEST_F(LoaderWorkersTest, UnknownFirmwareKindSendsNothingAndIsNoSuccess)
{
    // The 1 returned says only that a worker was started. The refusal arrives later as code 96,
    // together with the event, so a caller that waits is not left hanging.
    ASSERT_EQ(workers.StartFirmwareAsync(nullptr, 0, 0, &result, &done, 7), 1);
    ASSERT_TRUE(done.Wait(kWait));
    workers.WaitAll();
    EXPECT_THAT(operations.Calls(), IsEmpty());
    EXPECT_EQ(result, 96);
}

TEST_F(LoaderWorkersTest, BootLoaderAndImageSelectors)
{
    struct Case {
        bool image;
        std::uint8_t selector;
        const char* call;
    };
    // Selector 1 picks one order and the other values tried fall back to the second: 2 behaves as
    // 0 for the boot loader, and 5 as 0 for the image.
    const Case cases[] = {{false, 1, "64 5"}, {false, 0, "60 5"}, {false, 2, "60 5"},
                          {true, 1, "80 5"},  {true, 0, "81 5"},  {true, 5, "81 5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        done.Reset();
        ASSERT_EQ(c.image ? workers.StartImageLoadAsync(nullptr, 0, &result, &done, c.selector)
                          : workers.StartBootloaderAsync(nullptr, 0, &result, &done, c.selector),
                  1);
        ASSERT_TRUE(done.Wait(kWait));
        workers.WaitAll();
        EXPECT_EQ(operations.Calls().back(), c.call);
    }
    EXPECT_THAT(g_progress, IsEmpty());
}

TEST_F(LoaderWorkersTest, KeepAliveServesTheSessionThatAskedAndSignalsNothing)
{
    operations.current = operations.first;
    operations.CloseGate();
    ASSERT_EQ(workers.StartKeepAliveAsync(5, &result), 1);
    ASSERT_TRUE(operations.WaitEntered(1));
    // Swapped while the worker is held, so a worker that asked for the current session only now
    // would log "other". The first session stays alive because the fake owns it too.
    operations.current = std::make_shared<FakeSession>();  // another document's session is bound by now
    operations.answer = 10;
    operations.OpenGate();
    workers.WaitAll();
    EXPECT_THAT(operations.Calls(), ElementsAre("KeepAlive 5 first"));
    EXPECT_EQ(result, 10);
    EXPECT_FALSE(done.Wait(std::chrono::milliseconds(0)));
    EXPECT_THAT(g_progress, IsEmpty());
}

TEST_F(LoaderWorkersTest, KeepAliveOfASessionGoneMeanwhileIsToldSo)
{
    operations.current = std::make_shared<FakeSession>();
    operations.CloseGate();
    ASSERT_EQ(workers.StartKeepAliveAsync(5, &result), 1);
    ASSERT_TRUE(operations.WaitEntered(1));
    // This pointer was the owner of the session, so the reset ends it. A worker that had kept it
    // alive would log "other" instead of "gone".
    operations.current.reset();
    operations.OpenGate();
    workers.WaitAll();
    EXPECT_THAT(operations.Calls(), ElementsAre("KeepAlive 5 gone"));
}

// Works without the fixture, because the workers have to be destroyed in the middle of the test
// and on another thread.
TEST(LoaderWorkersExitTest, DestroyingTheWorkersWaitsForAnExchangeUnderWay)
{
    FakeOperations operations;
    operations.current = operations.first;
    auto workers = std::make_unique<CDllLoaderWorkers>(operations);
    auto result = std::make_unique<std::int32_t>(-1);
    operations.CloseGate();
    ASSERT_EQ(workers->StartKeepAliveAsync(5, result.get()), 1);
    ASSERT_TRUE(operations.WaitEntered(1));
    auto destroyed = std::async(std::launch::async, [&] { workers.reset(); });
    // The destructor has to be still waiting after 100 ms, since the exchange cannot finish while
    // the gate is closed.
    EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    operations.OpenGate();
    // Only after this are the workers gone and the stored result final; with the gate still closed
    // it would never return.
    destroyed.get();
    EXPECT_THAT(operations.Calls(), ElementsAre("KeepAlive 5 first"));
    EXPECT_EQ(*result, 0);
}

}  // namespace

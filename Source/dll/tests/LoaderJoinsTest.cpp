// The workers, the firmware orders and the monitoring bridge over the real
// loader bridge: each goes through its one locked loader call.
#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include <gmock/gmock.h>

#include "CodeImage.h"
#include "DC46_Msg.pb.h"
#include "LoaderFixture.h"
#include "MonitoringRecords.h"
#include "dll/DllDC43.h"
#include "dll/DllFirmwareOrders.h"
#include "dll/DllCallHost.h"
#include "dll/DllLoaderWorkers.h"
#include "dll/DllTexts.h"
#include "shell/FormatMessageText.h"

using ::testing::IsEmpty;
using k52::platform::Event;

namespace {

constexpr auto kJoinWait = std::chrono::seconds(10);

// The body reports cr 0 in every case, even those scripted to fail: the failure then comes only
// from the loader's return value.
std::string JoinAnswer(std::uint32_t order)
{
    RespChargeur answer;
    answer.set_cr(0);
    answer.set_ordre(order);
    return answer.SerializeAsString();
}

// The controller's answer to LIRE_ECRAN: the raw screen in DataCmdCrRet.
std::string ScreenAnswer()
{
    RespChargeur answer;
    answer.set_cr(0);
    answer.set_ordre(23);
    answer.set_datacmdcrret(std::string(153, '\x3C'));
    return answer.SerializeAsString();
}

std::atomic<int> g_completions{0};
// Counts one exact report, total 1, position 1, attempt 0 and mode 1, and ignores the others, so
// g_completions is the number of completions rather than of progress steps. The counter is atomic
// because workers report from their own threads.
void RecordCompletion(std::int32_t total, std::uint32_t position, std::uint32_t attempt, std::int32_t mode)
{
    if (total == 1 && position == 1 && attempt == 0 && mode == 1)
        ++g_completions;
}
void JoinLoaderProgress(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t) {}

// Keeps the loader's call inside until the case lets it go.
struct HeldCall {
    // Both events are manual and stay set once signalled, so either side may arrive first.
    Event inside{Event::ResetMode::Manual};
    Event released{Event::ResetMode::Manual};
};
void HoldInside(void* context)
{
    auto* held = static_cast<HeldCall*>(context);
    held->inside.Set();
    // The bound only keeps a broken case from hanging.
    held->released.Wait(std::chrono::seconds(60));
}
void JoinFirmwareProgress(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t) {}

class LoaderJoinsTest : public ConverterLoaderTest {
protected:
    void SetUp() override
    {
        ConverterLoaderTest::SetUp();
        bridge->Workers().SetProgressCallback(&RecordCompletion);
        CDllDC46::SetProgressCallbacks(&JoinLoaderProgress, &JoinFirmwareProgress);
        g_completions = 0;
    }
    void TearDown() override
    {
        // Workers write to result and done, which are members of this class and are destroyed
        // before the base destructor deletes the bridge, so they must have ended here. A case may
        // have deleted the bridge already, hence the test for null.
        if (bridge)
            bridge->WaitForWorkers();
    }

    std::int32_t result = -1;
    Event done{Event::ResetMode::Manual};
};

TEST_F(LoaderJoinsTest, WorkerWritesTheProgramToTheOwnControllerThroughTheBridge)
{
    Script(0, JoinAnswer(9));
    bridge->Area().transferPermission = 1;
    auto image = std::make_unique<CodeImage>();
    std::memset(image.get(), 0, sizeof *image);
    ASSERT_EQ(bridge->Workers().StartWriteProgrammeAsync(image.get(), &device, nullptr, nullptr, &result, &done,
                                                         nullptr),
              1);
    ASSERT_TRUE(done.Wait(kJoinWait));
    // The event may be set before the worker has quite ended; waiting for the worker as well
    // settles the completion count before it is read.
    bridge->WaitForWorkers();
    EXPECT_EQ(result, 0);
    ASSERT_EQ(Log().calls.load(), 1);
    EXPECT_EQ(Log().orders[0], 9u);
    EXPECT_EQ(Log().destinations[0], 5u);
    EXPECT_EQ(Log().progress, reinterpret_cast<void*>(&JoinLoaderProgress));
    EXPECT_EQ(g_completions.load(), 1);
}

TEST_F(LoaderJoinsTest, FirmwareWorkersSendTheImageWithItsOptionAndTake11AsDone)
{
    struct Case {
        std::uint8_t kind;
        std::uint32_t order;
    };
    // The first four bytes hold the image length, low byte first: 3, 0, 0, 0 for the three bytes
    // AA BB CC, which the loader logs as a binary length of 3. The option travels apart as one
    // data byte.
    const std::uint8_t image[] = {3, 0, 0, 0, 0xAA, 0xBB, 0xCC};
    for (const Case& c : {Case{0, 24}, Case{1, 63}, Case{6, 82}}) {
        SCOPED_TRACE(c.order);
        Script(kLoaderNotForDestination, JoinAnswer(c.order));
        // The event is manual and shared by the three passes: without Reset it would still be set
        // from the pass before, and the wait would end at once. Setting result to -1 likewise
        // keeps an old 0 from passing.
        done.Reset();
        result = -1;
        ASSERT_EQ(bridge->Workers().StartFirmwareAsync(image, 0, 7, &result, &done, c.kind), 1);
        ASSERT_TRUE(done.Wait(kJoinWait));
        bridge->WaitForWorkers();
        EXPECT_EQ(result, 0);
        ASSERT_EQ(Log().calls.load(), 1);
        EXPECT_EQ(Log().orders[0], c.order);
        EXPECT_EQ(Log().destinations[0], 5u);
        EXPECT_EQ(Log().dataLengths[0], 1u) << "the option byte";
        EXPECT_EQ(Log().binaryLengths[0], 3u) << "the image";
        EXPECT_EQ(Log().progress, reinterpret_cast<void*>(&JoinFirmwareProgress));
    }
    EXPECT_EQ(g_completions.load(), 0) << "firmware workers leave the progress alone";
    EXPECT_THAT(NewBoxes(), IsEmpty());
}

TEST_F(LoaderJoinsTest, FailingFirmwareOrderIsReportedOnceWithTheLoaderTextAndTraced)
{
    RecordingTrace& trace = Trace();
    Script(kLoaderNoAnswer, JoinAnswer(60));
    const std::uint8_t image[] = {1, 0, 0, 0, 0x55};
    // The order has already shown its box when it returns, so a caller must not report the 10 in
    // result a second time.
    EXPECT_EQ(bridge->FirmwareOrders().LoadBootloaderBase(5, image, &result), 0);
    EXPECT_EQ(result, kLoaderNoAnswer);
    EXPECT_EQ(Log().orders[0], 60u);
    const QStringList boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("(erreur n° DC46_10)"))) << boxes[0].toStdString();
    EXPECT_TRUE(trace.Has(":60:ERREUR=")) << trace.Text();
}

// What the link library holds as the cause of its last failure.
std::int32_t g_causeCode = 0;
std::string g_causeDetail;
std::int32_t TestLinkCause(char* detail, std::uint32_t capacity)
{
    std::strncpy(detail, g_causeDetail.c_str(), capacity - 1);
    return g_causeCode;
}

// A call that fails on the link is told by the link's cause of that very
// call: the call host lets another worker's call give the link another
// cause between the end of the call and its report, as a program read and
// the clock read beside it do.
TEST_F(LoaderJoinsTest, AFailureOnTheLinkIsToldByTheCauseOfItsOwnCall)
{
    struct OtherCallAfter : IDllCallHost {
        void RunCall(const std::function<void()>& call) override
        {
            call();
            std::thread other([] {
                g_causeCode = kCommCausePeerRefused;
                g_causeDetail = "10.0.0.9:502";
            });
            other.join();
        }
    } host;
    SetDllCallHost(&host);
    modules.causeEntry = &TestLinkCause;
    // Inside the call, the link fails with no answer from its peer.
    Script(kLoaderNoAnswer, JoinAnswer(60), [](void*) {
        g_causeCode = kCommCauseNoAnswer;
        g_causeDetail = "10.0.0.1:502";
    });
    const std::uint8_t image[] = {1, 0, 0, 0, 0x55};
    EXPECT_EQ(bridge->FirmwareOrders().LoadBootloaderBase(5, image, &result), 0);
    SetDllCallHost(nullptr);
    const QStringList boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1);
    const QString own = FormatMessageText(DllText(61155), {QStringLiteral("10.0.0.1:502"), QString(), QString()});
    EXPECT_EQ(boxes[0].toStdString(),
              (DllText(37040) + QStringLiteral("\n\n") + own + QStringLiteral("\n(erreur n° DC46_10)")).toStdString());
}

// A link that could not be opened (86) and one whose exchanges failed (10)
// read apart even when the link gives both the same cause: each box says
// what its code means, then what the link met.
TEST_F(LoaderJoinsTest, ALinkNotOpenedAndOneThatFailedReadApartUnderTheSameCause)
{
    modules.causeEntry = &TestLinkCause;
    session.link.LinkKind = kCommLinkTcp;
    const std::uint8_t address[4] = {10, 0, 0, 1};
    std::memcpy(&session.link.IpAddress, address, sizeof address);
    const QString cause = FormatMessageText(DllText(61155), {QStringLiteral("10.0.0.1:502"), QString(), QString()});
    const struct {
        std::int32_t code;
        QString own;
    } cases[] = {
        {86, FormatMessageText(DllText(37686), {QStringLiteral("10.0.0.1")})},
        {kLoaderNoAnswer, DllText(37040)},
    };
    QStringList shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Script(c.code, JoinAnswer(60), [](void*) {
            g_causeCode = kCommCauseNoAnswer;
            g_causeDetail = "10.0.0.1:502";
        });
        const std::uint8_t image[] = {1, 0, 0, 0, 0x55};
        EXPECT_EQ(bridge->FirmwareOrders().LoadBootloaderBase(5, image, &result), 0);
        const QStringList boxes = NewBoxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].toStdString(),
                  (c.own + QStringLiteral("\n\n") + cause + QStringLiteral("\n(erreur n° DC46_%1)").arg(c.code))
                      .toStdString());
        // The closing line is cut off before the comparison. It holds the code, DC46_86 or
        // DC46_10, so leaving it in would make the two texts differ even if the rest were the
        // same.
        shown << boxes[0].section(QStringLiteral("\n(erreur"), 0, 0);
    }
    ASSERT_EQ(shown.size(), 2);
    EXPECT_NE(shown[0], shown[1]) << "the two failures read alike";
}

TEST_F(LoaderJoinsTest, KeepAliveServesTheSessionThatAskedEvenWhenAnotherIsBoundByThen)
{
    auto asking = std::make_shared<FakeSession>();
    FakeSession other;
    bridge->BindSession(std::shared_ptr<IDllLinkSession>(asking));
    HeldCall held;
    Script(kLoaderNoAnswer, JoinAnswer(71), &HoldInside, &held);
    auto kept = std::make_shared<std::int32_t>(-1);
    ASSERT_EQ(bridge->Workers().StartKeepAliveAsync(5, kept.get()), 1);
    const bool inside = held.inside.Wait(kJoinWait);
    // The binding changes while the call is held inside the loader, so the 10 comes back when the
    // other session is already bound.
    bridge->BindSession(&other);
    // Released before the assertion: a failed ASSERT_TRUE leaves the test at once, and a worker
    // still held would keep TearDown waiting for up to 60 seconds and would use held after it is
    // gone.
    held.released.Set();
    ASSERT_TRUE(inside) << "the keep-alive never reached the loader";
    bridge->WaitForWorkers();
    EXPECT_EQ(*kept, kLoaderNoAnswer);
    EXPECT_EQ(asking->closes, 1) << "a 10 closes the session that asked";
    EXPECT_EQ(other.closes, 0);
    EXPECT_THAT(other.opens, IsEmpty());
    EXPECT_THAT(NewBoxes(), IsEmpty()) << "the keep-alive never shows a message";
}

TEST_F(LoaderJoinsTest, KeepAliveOfASessionGoneMeanwhileSendsNothing)
{
    auto asking = std::make_shared<FakeSession>();
    bridge->BindSession(std::shared_ptr<IDllLinkSession>(asking));
    std::int32_t kept = -1;
    {
        // The lock holds the worker back until the session has gone.
        CDllDC46::EnterDllLock();
        // The worker starts but cannot enter while this thread holds the lock. Unbinding and
        // dropping the case's own reference happen in that gap, so the session is gone when the
        // worker gets its turn; it then calls nothing and answers kNothingRun.
        ASSERT_EQ(bridge->Workers().StartKeepAliveAsync(5, &kept), 1);
        bridge->UnbindSession(asking.get());
        asking.reset();
        CDllDC46::LeaveDllLock();
    }
    bridge->WaitForWorkers();
    EXPECT_EQ(Log().calls.load(), 0);
    EXPECT_EQ(kept, CDllLoaderWorkers::kNothingRun);
}

TEST_F(LoaderJoinsTest, DeletingTheBridgeWaitsForAWorkerInsideTheLoader)
{
    Script(0, JoinAnswer(71), nullptr, nullptr, 200);
    auto asking = std::make_shared<FakeSession>();
    bridge->BindSession(std::shared_ptr<IDllLinkSession>(asking));
    auto kept = std::make_shared<std::int32_t>(-1);
    ASSERT_EQ(bridge->Workers().StartKeepAliveAsync(5, kept.get()), 1);
    // Waits until the worker is really inside the loader, where the 200 ms sleep holds it.
    // Deleting the bridge earlier could stop the keep-alive before it was sent, and the wait for a
    // running exchange would go untested.
    while (Log().calls.load() == 0)
        std::this_thread::yield();
    bridge.reset();
    EXPECT_EQ(*kept, 0) << "the exchange ended before the loader went";
}

class MonitoringJoinTest : public LoaderJoinsTest {
protected:
    void SetUp() override
    {
        LoaderJoinsTest::SetUp();
        Install(ModuleFile(K52_MODULE_MONITORING));
        ASSERT_EQ(monitoring.Load(PathOf(ModuleFile(K52_MODULE_MONITORING))), 1);
        // The loader is looked up when the monitoring bridge asks for it and is not stored here;
        // the lambda holds this, so it must not be called once the fixture is gone.
        monitoring.SetLoaderSource([this] { return &bridge->MonitoringLoader(); });
    }
    Dc43DataArgs DataArgs() { return {5, program.get(), targetData.data(), &result, &device}; }

    CDllDC43 monitoring;
    std::unique_ptr<ProgramTable> program = std::make_unique<ProgramTable>();
    std::vector<std::uint8_t> targetData = std::vector<std::uint8_t>(kTargetDataSize);
};

// Inside the loader's write: another thread's loader order must wait.
struct RivalCall {
    CDllK52DC46* bridge = nullptr;
    std::future<int> order;
    std::int32_t result = -1;
};

void StartRival(void* context)
{
    auto* rival = static_cast<RivalCall*>(context);
    // The hook also runs for the rival's own loader call; a valid future stops it from starting a
    // second rival. launch::async is needed, since a deferred task would run on the thread that
    // calls get, after the write had ended.
    if (!rival->order.valid())
        rival->order = std::async(std::launch::async, [rival] { return rival->bridge->Ordre83(3, &rival->result); });
}

TEST_F(MonitoringJoinTest, WriteParamSendsTheFilledBlockWhileOtherLoaderCallsWait)
{
    RivalCall rival;
    rival.bridge = bridge.get();
    // The 100 ms lengthen the write, which gives the rival's order time to arrive while the write
    // still holds the loader.
    Script(0, JoinAnswer(17), &StartRival, &rival, 100);
    ASSERT_EQ(monitoring.WriteParam(DataArgs()), 1);
    ASSERT_TRUE(rival.order.valid());
    // get waits for the rival to finish, so the log holds both calls before they are counted.
    EXPECT_EQ(rival.order.get(), 1);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(Log().calls.load(), 2);
    EXPECT_EQ(Log().orders[0], 17u);
    EXPECT_EQ(Log().destinations[0], 5u);
    EXPECT_EQ(Log().orders[1], 83u) << "the rival order runs after the monitoring write";
    EXPECT_EQ(Log().overlaps.load(), 0);
}

TEST_F(MonitoringJoinTest, FailingLoaderWriteShowsOnlyTheMonitoringBoxOutsideTheLock)
{
    Script(kLoaderNoAnswer, JoinAnswer(17));
    EXPECT_EQ(monitoring.WriteParam(DataArgs()), 0);
    EXPECT_EQ(result, kLoaderNoAnswer);
    const QStringList boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1) << "the loader's own failure shows no box under the lock";
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("(erreur n° DC43_10)"))) << boxes[0].toStdString();
    // The lock is free again: a loader order from this thread's rival runs.
    std::int32_t other = -1;
    Script(0, JoinAnswer(83));
    // Another thread has to make this call: the lock admits the thread that already holds it, so a
    // call from here would succeed even if the lock had not been let go.
    EXPECT_EQ(std::async(std::launch::async, [&] { return bridge->Ordre83(3, &other); }).get(), 1);
}

TEST_F(MonitoringJoinTest, ScreenReadDecodesWhatTheLoaderRead)
{
    Script(0, ScreenAnswer());
    // The record is filled with 0x55 so that untouched bytes show. The raw answer has 153 bytes of
    // 0x3C, places 0 to 152, so 0xA6 at place 155 is neither a raw byte nor the filling and must
    // come from the decoding.
    std::vector<std::uint8_t> screen(kScreenRecordSize, 0x55);
    ASSERT_EQ(monitoring.ReadEcran({5, screen.data(), &result, &device}), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Log().orders[0], 23u);
    EXPECT_EQ(Log().destinations[0], 5u);
    EXPECT_EQ(screen[0], 0x3C) << "decoded from the raw screen the loader read";
    EXPECT_EQ(screen[155], 0xA6);
}

}  // namespace

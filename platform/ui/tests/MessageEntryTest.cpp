// Sends from workers run on the window's thread; closing frees them.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

#include "UiTestApp.h"
#include "platform/ui/MessageEntry.h"

using namespace k52::ui;

namespace {
// Runs the event loop until `done` or about five seconds passed.
void PumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
}  // namespace

TEST(MessageEntry, AWorkersSendRunsOnTheWindowThreadInsideTheWrapper)
{
    UiTestApp();
    MessageEntry entry;
    int depth = 0;
    QThread* ranOn = nullptr;
    entry.SetSendWrapper(100, 200, [&](const std::function<long()>& run) {
        ++depth;
        struct Restore {
            int& d;
            ~Restore() { --d; }
        } restore{depth};
        return run();
    });
    entry.SetHandler(150, [&](std::uintptr_t w, std::intptr_t l) {
        ranOn = QThread::currentThread();
        return static_cast<long>(w + l + depth * 1000);
    });
    entry.SetHandler(151, [](std::uintptr_t, std::intptr_t) -> long { throw 1; });
    auto answer = std::async(std::launch::async, [&] { return entry.Send(150, 2, 3); });
    PumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_EQ(answer.get(), 1005L);
    EXPECT_EQ(ranOn, QThread::currentThread());
    EXPECT_EQ(entry.Send(151), std::nullopt);  // threw: not answered, wrapper undone
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(entry.Send(152), std::nullopt);  // no handler
}

namespace {

// Holds the entry's queued calls as they arrive on the window's thread; the
// callback says whether the call is dropped there.
class CallGate : public QObject {
public:
    explicit CallGate(std::function<bool()> arrived) : m_arrived(std::move(arrived)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::MetaCall && m_arrived();
    }

private:
    std::function<bool()> m_arrived;
};

// A worker's send, answered or not; the worker is let go when the test gives
// up on it, so a sender left waiting fails the test instead of hanging it.
struct WorkerSend {
    std::atomic<bool> done = false;
    std::optional<long> result;
};

}  // namespace

// The window closes while a worker waits for its call: the worker is woken
// with no answer whether the call is then never run (the window went first)
// or runs after the closing began (its handler is then not called).
TEST(MessageEntry, ClosingAnswersAWaitingWorkerAndEveryLaterSend)
{
    UiTestApp();
    for (const bool callStillRuns : {false, true}) {
        SCOPED_TRACE(callStillRuns ? "the call runs after the closing" : "the call never runs");
        auto entry = std::make_unique<MessageEntry>();
        std::atomic<bool> handled = false;
        entry->SetHandler(150, [&](std::uintptr_t, std::intptr_t) {
            handled = true;
            return 1L;
        });
        bool arrived = false;
        // The worker's call is held as it reaches the window: the worker is
        // waiting for it by then.
        CallGate gate([&] {
            arrived = true;
            entry->BeginClosing();
            return !callStillRuns;
        });
        entry->installEventFilter(&gate);

        auto send = std::make_shared<WorkerSend>();
        MessageEntry* target = entry.get();
        std::thread worker([send, target] {
            send->result = target->Send(150);
            send->done = true;
        });
        PumpUntil([&] { return arrived; });
        ASSERT_TRUE(arrived) << "the worker's call never reached the window";
        PumpUntil([&] { return send->done.load(); });
        if (!send->done) {
            worker.detach();
            FAIL() << "the closing left the worker waiting";
        }
        worker.join();
        EXPECT_EQ(send->result, std::nullopt);
        EXPECT_EQ(entry->Send(150), std::nullopt);
        entry->removeEventFilter(&gate);
        entry.reset();
        QCoreApplication::processEvents();
        EXPECT_FALSE(handled);
    }
}

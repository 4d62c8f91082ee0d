// Sends from workers run on the window's thread; closing frees them.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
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

TEST(MessageEntry, ClosingAnswersAWaitingWorkerAndEveryLaterSend)
{
    UiTestApp();
    auto entry = std::make_unique<MessageEntry>();
    std::atomic<bool> handled = false;
    entry->SetHandler(150, [&](std::uintptr_t, std::intptr_t) {
        handled = true;
        return 1L;
    });
    auto answer = std::async(std::launch::async, [&] { return entry->Send(150); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the worker waits: nothing pumps
    entry->BeginClosing();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answer.get(), std::nullopt);
    EXPECT_EQ(entry->Send(150), std::nullopt);
    entry.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(handled);
}

// What the connection tests share: timers the test fires, a clock it moves,
// and the services wired to a scripted loader.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "FakeConnexionLoader.h"
#include "connexion/ConnexionServices.h"
#include "connexion/SessionComm.h"
#include "platform/UiTimers.h"

class FakeTimers : public k52::platform::IUiTimerService {
public:
    struct Timer {
        std::uint32_t period = 0;
        std::int64_t due = 0;
        k52::platform::UiTimerProc proc;
    };
    std::uint32_t SetTimer(std::uint32_t id, std::uint32_t periodMs, k52::platform::UiTimerProc proc) override;
    bool KillTimer(std::uint32_t id) override { return timers.erase(id) != 0; }
    // Moves the clock by `ms`, firing every timer that falls due, in order.
    void Advance(std::int64_t ms);

    std::map<std::uint32_t, Timer> timers;
    std::int64_t nowMs = 0;
    std::uint32_t nextId = 1;
    // The id the next new timer gets, when set (a reused id).
    std::uint32_t forcedId = 0;
};

// Services on a scripted loader, fake timers and a clock in seconds that
// follows the timers' clock.
class ConnexionTest : public ::testing::Test {
protected:
    ConnexionTest();
    ~ConnexionTest() override;
    std::int64_t Seconds() const { return timers.nowMs / 1000; }

    FakeTimers timers;
    FakeConnexionLoader loader;
};

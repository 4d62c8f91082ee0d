// What the order walks share with the caller: the stop flag raised by the
// user-interface thread, and the loop counter with its limit and callback.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>

namespace compiler {

class WalkControl {
public:
    WalkControl(std::int32_t walkLimit, void (*callback)(void), int* stopFlag)
        : limit_(walkLimit), callback_(callback), stopFlag_(stopFlag)
    {
    }

    // The caller's thread writes the flag while the walk runs.
    bool StopRequested() const
    {
        return stopFlag_ && std::atomic_ref<int>(*stopFlag_).load(std::memory_order_relaxed) == 1;
    }

    // Counts one loop link; the first time the counter passes the limit the
    // callback runs once. Answers whether the walk must stop.
    bool CountLoop() { return CountLoops(1); }

    // Counts `count` loop links at once, the counter saturating instead of
    // overflowing; the callback and the answer as for one.
    bool CountLoops(std::uint64_t count)
    {
        if (count == 0)
            return false;
        const auto room = static_cast<std::uint64_t>(INT64_MAX - loops_);
        loops_ = count > room ? INT64_MAX : loops_ + static_cast<std::int64_t>(count);
        if (loops_ > limit_ && !callbackDone_) {
            callbackDone_ = true;
            if (callback_) {
                callback_();
                return StopRequested();
            }
        }
        return false;
    }

    // Loop links counted so far (tests compare walks by it).
    std::int64_t Loops() const { return loops_; }

private:
    std::int64_t loops_ = 0;
    std::int32_t limit_;
    bool callbackDone_ = false;
    void (*callback_)(void);
    int* stopFlag_;
};

} // namespace compiler

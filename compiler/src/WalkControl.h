// What the order walks share with the caller: the stop flag raised by the
// user-interface thread, and the loop counter with its limit and callback.
#pragma once

#include <atomic>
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
    bool CountLoop()
    {
        ++loops_;
        if (loops_ > limit_ && !callbackDone_) {
            callbackDone_ = true;
            if (callback_) {
                callback_();
                return StopRequested();
            }
        }
        return false;
    }

private:
    std::int64_t loops_ = 0;
    std::int32_t limit_;
    bool callbackDone_ = false;
    void (*callback_)(void);
    int* stopFlag_;
};

} // namespace compiler

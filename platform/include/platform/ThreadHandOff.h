// A call one thread hands to another through Qt's event queue (a queued
// QMetaObject::invokeMethod or a posted event). Qt orders the hand-off with
// its own locks and reference counts, which the thread sanitizer cannot see
// as Qt is not built with it: it would take the receiver's reads of what the
// sender wrote, and the sender's deletion of a call the receiver ran, for
// races. The hand-off says the order itself; in any other build it is the
// call alone and costs nothing.
#pragma once

#include <utility>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace k52::platform {

// What the sending thread did before the hand-off comes before what the
// receiving one does after it; marks made at the same address pair up.
inline void HandOffRelease(const void* at)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(at));
#else
    (void)at;
#endif
}

inline void HandOffAcquire(const void* at)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(at));
#else
    (void)at;
#endif
}

// A call handed to another thread: made (and moved into Qt's queue) on the
// sending thread, run on the receiving one, and destroyed by whichever of
// the two lets it go last.
template <typename Call>
class HandedOver {
public:
    explicit HandedOver(Call call) : m_call(std::move(call)) { HandOffRelease(this); }
    HandedOver(HandedOver&& other) : m_call(std::move(other.m_call)) { HandOffRelease(this); }
    HandedOver(const HandedOver& other) : m_call(other.m_call) { HandOffRelease(this); }
    HandedOver& operator=(const HandedOver&) = delete;
    HandedOver& operator=(HandedOver&&) = delete;
    ~HandedOver() { HandOffAcquire(this); }

    decltype(auto) operator()()
    {
        HandOffAcquire(this);
        // Released again once run, for a sender that destroys the call.
        struct RanMark {
            const void* at;
            ~RanMark() { HandOffRelease(at); }
        } ran{this};
        return m_call();
    }

private:
    Call m_call;
};

}  // namespace k52::platform

#include "link/LinkAbort.h"

#include "platform/NeverDestroyed.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

struct Watched {
    std::mutex lock;
    std::vector<int> descriptors;
    std::vector<int> wakers;
    std::atomic<bool> aborted{false};
};

// Never destroyed: a link held in a static object closes, and so unwatches,
// its descriptor during static destruction, which may come after this file's
// own (the communication library's one link is built before its first
// connection builds this). The lists give their buffers back whenever they
// empty, so nothing stays behind when the library is unloaded.
Watched& State()
{
    return k52::platform::NeverDestroyed<Watched>();
}

bool Watch(std::vector<int> Watched::*list, int fd)
{
    Watched& state = State();
    std::lock_guard guard(state.lock);
    if (state.aborted.load())
        return false;
    (state.*list).push_back(fd);
    return true;
}

void Unwatch(std::vector<int> Watched::*list, int fd)
{
    Watched& state = State();
    std::lock_guard guard(state.lock);
    std::erase(state.*list, fd);
    if ((state.*list).empty())
        std::vector<int>().swap(state.*list);
}

} // namespace

bool WatchLinkDescriptor(int fd)
{
    return Watch(&Watched::descriptors, fd);
}

void UnwatchLinkDescriptor(int fd)
{
    Unwatch(&Watched::descriptors, fd);
}

bool WatchLinkWaker(int eventFd)
{
    return Watch(&Watched::wakers, eventFd);
}

void UnwatchLinkWaker(int eventFd)
{
    Unwatch(&Watched::wakers, eventFd);
}

bool LinkAborted()
{
    return State().aborted.load();
}

void AbortLink()
{
    Watched& state = State();
    std::lock_guard guard(state.lock);
    state.aborted.store(true);
    // Wakes a blocked receive, send or connect's poll; the owner closes the
    // descriptor as after any failure.
    for (const int fd : state.descriptors)
        shutdown(fd, SHUT_RDWR);
    const std::uint64_t one = 1;
    for (const int fd : state.wakers)
        (void)!write(fd, &one, sizeof one);
}

void ResumeLink()
{
    State().aborted.store(false);
}

void ApplyLinkAbortEntry(std::int32_t abort)
{
    if (abort != 0)
        AbortLink();
    else
        ResumeLink();
}

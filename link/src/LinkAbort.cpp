#include "link/LinkAbort.h"

#include "platform/NeverDestroyed.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

struct Watched {
    std::mutex lock;
    std::vector<int> descriptors;
    std::atomic<bool> aborted{false};
};

// Never destroyed: a link held in a static object closes, and so unwatches,
// its descriptor during static destruction, which may come after this file's
// own (the communication library's one link is built before its first
// connection builds this). The list gives its buffer back whenever it
// empties, so nothing stays behind when the library is unloaded.
Watched& State()
{
    return k52::platform::NeverDestroyed<Watched>();
}

} // namespace

bool WatchLinkDescriptor(int fd)
{
    Watched& state = State();
    std::lock_guard guard(state.lock);
    if (state.aborted.load())
        return false;
    state.descriptors.push_back(fd);
    return true;
}

void UnwatchLinkDescriptor(int fd)
{
    Watched& state = State();
    std::lock_guard guard(state.lock);
    std::erase(state.descriptors, fd);
    if (state.descriptors.empty())
        std::vector<int>().swap(state.descriptors);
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
}

void ResumeLink()
{
    State().aborted.store(false);
}

#include "link/LinkAbort.h"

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

// Built before anything of the module runs (constant initialisation), so it
// goes after the module's link at unload or exit: the link's destructor closes
// an open connection, which unwatches its descriptor here. A local static made
// at the first connection went first, and that close used it freed.
constinit Watched g_watched;

Watched& State()
{
    return g_watched;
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

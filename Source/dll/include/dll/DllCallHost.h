// Where a loader call runs. A loader call waits on the controller for as long
// as the link's time-out; a host behind a window runs the calls made on its
// thread on a worker and keeps the window answering meanwhile. With no host
// installed every call runs on its caller's thread.
#pragma once

#include <functional>

class IDllCallHost {
public:
    virtual ~IDllCallHost() = default;
    // Runs `call` to its end, on whichever thread the host chooses, and
    // returns once it has ended.
    virtual void RunCall(const std::function<void()>& call) = 0;
};

// Installs `host` (null: none) for calls made from now on.
void SetDllCallHost(IDllCallHost* host);
IDllCallHost* GetDllCallHost();

// Runs `call` through the installed host, else on this thread: for other
// calls that may wait on the network as long (a name lookup, a search for a
// controller). `call` must not touch the window.
void RunDllCall(const std::function<void()>& call);

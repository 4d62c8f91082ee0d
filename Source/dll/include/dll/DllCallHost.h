// Where a loader call runs. A loader call waits on the controller for as long
// as the link's time-out; a host behind a window runs the calls made on its
// thread on a worker and keeps the window answering meanwhile. With no host
// installed every call runs on its caller's thread.
#pragma once

#include <cstdint>
#include <functional>

class IDllCallHost {
public:
    virtual ~IDllCallHost() = default;
    // Runs `call` to its end, on whichever thread the host chooses, and
    // returns once it has ended.
    virtual void RunCall(const std::function<void()>& call) = 0;
    // Whether the person gave up the operation the calls belong to; any
    // thread may ask. The operation's work ends at its next step and tells
    // nobody of the failures that follow.
    virtual bool IsCancelled() const { return false; }
    // Gives the operation in progress up, as the person does with its wait's
    // Cancel; nothing without one.
    virtual void Cancel() {}
};

// Installs `host` (null: none) for calls made from now on.
void SetDllCallHost(IDllCallHost* host);
IDllCallHost* GetDllCallHost();

// Runs `call` through the installed host, else on this thread: for other
// calls that may wait on the network as long (a name lookup, a search for a
// controller). `call` must not touch the window. False when the person gave
// the operation up meanwhile: what the call found is then of no use.
bool RunDllCall(const std::function<void()>& call);

// Whether the person gave up the controller operation in progress: the
// installed host's operation, or the connection sessions' exchanges.
bool DllCallCancelled();

// Set by the connection sessions while their exchanges are given up: what
// the operation's calls meet then is reported to nobody.
void SetDllExchangesCancelled(bool cancelled);
// A give-up ends every exchange of the process, those of other threads too
// (the monitoring's reads): their failure then says nothing of the link.
// The number of give-ups so far, taken before an exchange, and whether one
// came (or is on) since: the exchange's failure is the give-up's.
std::uint32_t DllExchangeCancels();
bool DllExchangeCutByCancel(std::uint32_t cancelsBefore);

// How the communication libraries' exchanges are aborted (true: a wait on
// the network ends at once and what follows fails) or allowed again; the
// workshop installs it, none does nothing. Any thread.
void SetDllLinkAbort(std::function<void(bool abort)> abort);
void AbortDllLinks(bool abort);
// How many replies the communication libraries have received whole: a
// count that moves while a controller answers, however slowly. The
// workshop installs it; none gives 0. Any thread.
void SetDllLinkAnswers(std::function<std::uint32_t()> answers);
std::uint32_t DllLinkAnswers();

// While one lives, the work the waits of this thread show cannot be
// stopped (a transfer that sends bytes to the controller).
class CDllUnstoppableWork {
public:
    CDllUnstoppableWork();
    ~CDllUnstoppableWork();
    CDllUnstoppableWork(const CDllUnstoppableWork&) = delete;
    CDllUnstoppableWork& operator=(const CDllUnstoppableWork&) = delete;
};
bool DllWorkUnstoppable();

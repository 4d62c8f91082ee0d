// Lets another thread give up the link's exchanges. A user who stops an
// operation must not wait for the controller's answer or a connect's
// time-out: the descriptors a wait may block on are known here, and shutting
// them down wakes that wait at once. A terminal cannot be shut down: its
// waits poll an event descriptor of their own beside it, which an abort makes
// readable. Until resumed, every connect, send and receive fails without
// touching the network or the line.
#pragma once

#include <cstdint>

// Notes a descriptor a wait may block on; false (nothing noted) while
// aborted, and the caller then gives up.
bool WatchLinkDescriptor(int fd);
// Forgets it; called before the descriptor is closed, so that an abort never
// shuts down a number the system has handed out again.
void UnwatchLinkDescriptor(int fd);
// The same for an event descriptor (eventfd) that a terminal's waits poll.
bool WatchLinkWaker(int eventFd);
void UnwatchLinkWaker(int eventFd);
bool LinkAborted();
// Any thread: shuts down every watched descriptor, makes every watched event
// descriptor readable and refuses what follows.
void AbortLink();
// The link may be used again (its descriptors were closed meanwhile).
void ResumeLink();
// The communication libraries' optional entry K52_COMM_ABORT: aborts the
// link for a value other than 0, resumes it for 0.
void ApplyLinkAbortEntry(std::int32_t abort);

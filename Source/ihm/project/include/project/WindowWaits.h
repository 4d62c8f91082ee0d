// Short waits and pauses made on the window's thread without freezing it.
#pragma once

namespace k52::platform {
class Event;
}

// Waits until `done` is set (none: the whole time) or `milliseconds` have
// passed; true when it is set. On the window's thread its loop runs
// meanwhile (repaints, timers, other threads' calls) while the user's input
// waits for what follows; on another thread a plain wait.
bool WaitWhileWindowAnswers(k52::platform::Event* done, int milliseconds);

// Ending a Qt program cleanly when the session asks it to (SIGTERM at logout or
// from a service manager, SIGINT from the terminal, SIGHUP when its terminal
// goes away).
#pragma once

#include <functional>

class QObject;

namespace k52::platform {

// From now on these signals no longer kill the process: `handler` runs in the
// event loop of `context`'s thread instead (once for signals that arrive
// together). The handler lives as long as `context`. Call once, from the main
// thread, once the application object exists.
void OnTerminationSignal(QObject* context, std::function<void()> handler);

}  // namespace k52::platform

// What the workshop does when the session asks it to end (logout, a service
// manager, Ctrl-C in its terminal): windows close first (their close steps
// run), then every event loop ends, modal boxes included.
#pragma once

class QApplication;
class QTimer;

// Ends every loop now, and every loop entered later: a request that comes
// while start-up has not yet entered its main loop ends that loop at its
// first turn. Returns the timer that repeats the request (the application
// owns it).
QTimer* EndEveryLoop(QApplication& app);

// From now on the session's termination signals call EndEveryLoop.
void EndEveryLoopOnTermination(QApplication& app);

// What the workshop does when the session asks it to end (logout, a service
// manager, Ctrl-C in its terminal). Nothing may hold that end: the program
// turns silent, so that no question waits for an answer; the menus and modal
// windows open on top close (the code that opened them goes on with a
// refusal); then the main window closes as by its close button, which leaves
// simulation and debugging (the monitor thread and the simulator stop) and
// closes the documents; then the main loop ends and the shut-down runs.
// A document with unsaved changes is closed without them: the session is
// ending and nobody is there to answer. The program says so on its error
// output, naming the document.
#pragma once

class QApplication;
class QTimer;

// Ends the program in that order: now, or at the first turn of the main loop
// when start-up has not entered it yet. Returns the timer that carries the
// steps (the application owns it). A second request while one runs changes
// nothing.
QTimer* EndSession(QApplication& app);

// From now on the session's termination signals call EndSession.
void EndSessionOnTermination(QApplication& app);

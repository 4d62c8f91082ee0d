// The wait dialogs of the project's controller operations: while a worker
// runs, a modal window with the operation's text keeps the user-interface
// thread serving events (a worker's message box reaches the screen, the
// frame repaints) and closes itself once the worker's event is set. A user
// who closes it stops waiting.
#pragma once

#include "doc/DocHosts.h"

class CProjectWaits : public IDocWaits {
public:
    // How often the dialog looks at the worker's event.
    static constexpr int kPollMs = 20;

    bool WaitWithProgress(k52::platform::Event& done, const QString& text) override;
    // No animation of our own yet: the same busy window.
    bool WaitWithAnimation(k52::platform::Event& done, const QString& text) override;

private:
    static bool Wait(k52::platform::Event& done, const QString& text);
};

// The wait dialogs of the project's controller operations: while a worker
// runs, a modal dialog keeps the user-interface thread serving events (a
// worker's message box reaches the screen, the frame repaints) and closes
// itself once the worker's event is set: the progress dialog of a
// controller operation, whose Cancel ends the worker's exchanges at once;
// that of a write, which cannot be stopped and says so; or the work dialog
// whose Cancel gives the work up. A box the worker shows ends the progress
// dialog, which would stand under it answering nothing; a new one shows
// after the box while the worker still runs.
#pragma once

#include <memory>

#include "app/QtWaitHost.h"
#include "doc/DocHosts.h"

class CProjectWaits : public IDocWaits {
public:
    // False when the person cancelled the operation; a transfer that cannot
    // be stopped has no Cancel and says so.
    bool WaitWithProgress(k52::platform::Event& done, const QString& text) override;
    // False when the user cancelled the work.
    bool WaitWithAnimation(k52::platform::Event& done, const QString& text) override;
    // The window repaints and runs its timers; the user's input waits.
    bool WaitBeforeDialog(k52::platform::Event& done, int milliseconds) override;
};

// The wait window of the loader orders: the program's plain wait dialog.
std::unique_ptr<IWaitWindow> MakeProjectWaitWindow(QWidget* owner);

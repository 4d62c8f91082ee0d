// The progress of a loader transfer as the progress dialog shows it, fed on
// the user-interface thread by the loader's progress function, and the
// slow-compilation question the compile worker hands to the work dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "dll/DllProgress.h"
#include "platform/Sync.h"

struct ProgressSnapshot {
    std::int32_t total = 0;
    std::uint32_t position = 0;
    std::int32_t attempt = 1;
    // The attempt the retry warning names; 0: no warning.
    std::int32_t warningAttempt = 0;
    // What the bar shows: it keeps the first positive maximum it is given.
    std::uint32_t barPosition = 0;
    std::uint32_t barMaximum = 0;
    // A retry began since the last look: the bar is redrawn at once.
    bool redrawNow = false;
};

// A transfer runs from its start (or, for an order run in the caller's
// thread, the loader's announcement of its total) to its completion. What it
// tells is kept whether a window shows or not: its window opens only after
// the caller's first short wait, by when the loader has told the total and
// the first blocks, and opens again after a box of the work. A transfer
// starts from nothing whatever the one before left, even one whose
// completion never came; so does a window that opens or closes with no
// transfer running, and the first total told after a transfer.
class CProgressState : public IDllProgressHost {
public:
    // The progress dialog whose window exists now.
    void AttachDialog();
    void DetachDialog();
    bool HasDialog() const { return m_attached; }

    void LoaderProgress(std::int32_t total, std::uint32_t position, std::uint32_t attempt,
                        std::int32_t mode) override;
    void LoaderTransferBegins() override;
    // The firmware progress goes to the firmware dialog shown now, which
    // registers itself while it lives (null: none).
    void SetFirmwareHost(IDllProgressHost* host) { m_firmwareHost = host; }
    IDllProgressHost* GetFirmwareHost() const { return m_firmwareHost; }
    void FirmwareProgress(std::int32_t total, std::uint32_t position, std::uint32_t attempt,
                          std::int32_t mode) override
    {
        if (m_firmwareHost)
            m_firmwareHost->FirmwareProgress(total, position, attempt, mode);
    }

    // Takes what changed; clears the redraw request.
    ProgressSnapshot Take();
    const ProgressSnapshot& Peek() const { return m_state; }
    // The completion: the bar full.
    void FillBar() { m_state.barPosition = m_state.barMaximum; }

private:
    bool m_attached = false;
    bool m_transferRunning = false;
    ProgressSnapshot m_state;
    IDllProgressHost* m_firmwareHost = nullptr;
};

// The process's state (the progress host the program installs).
CProgressState& GetProgressState();

// The question and answer events of the work dialog shown now.
struct SlowCompilationEvents {
    k52::platform::Event question{k52::platform::Event::ResetMode::Manual};
    k52::platform::Event answered{k52::platform::Event::ResetMode::Manual};
};
// The dialog registers its events while it lives (null: none).
void SetSlowCompilationEvents(std::shared_ptr<SlowCompilationEvents> events);
std::shared_ptr<SlowCompilationEvents> GetSlowCompilationEvents();
// On the compile worker: asks the shown dialog and waits for its answer;
// without a dialog it answers at once (no). 0 in both cases.
int AskSlowCompilation();
// The compiler's hand-over (it takes no result).
void AskSlowCompilationHandOver();

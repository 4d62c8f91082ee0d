// Timers of the user-interface thread without a window: each fires its
// procedure on that thread, with its id, every period until killed. Setting
// an id that runs re-arms it for the new period.
#pragma once

#include <cstdint>
#include <functional>

namespace k52::platform {

using UiTimerProc = std::function<void(std::uint32_t id)>;

class IUiTimerService {
public:
    virtual ~IUiTimerService() = default;
    // Starts a timer (id 0) or re-arms the running timer `id`; answers the
    // id of the timer now running, which may differ from the one given;
    // 0 when none could be made.
    virtual std::uint32_t SetTimer(std::uint32_t id, std::uint32_t periodMs, UiTimerProc proc) = 0;
    // False when no such timer runs.
    virtual bool KillTimer(std::uint32_t id) = 0;
};

// The service in use (not owned); null: none, so nothing is timed.
void SetUiTimerService(IUiTimerService* service);
IUiTimerService* GetUiTimerService();

// QTimers of the thread that makes it (which needs an event loop).
class QtUiTimerService : public IUiTimerService {
public:
    QtUiTimerService();
    ~QtUiTimerService() override;
    QtUiTimerService(const QtUiTimerService&) = delete;
    QtUiTimerService& operator=(const QtUiTimerService&) = delete;

    std::uint32_t SetTimer(std::uint32_t id, std::uint32_t periodMs, UiTimerProc proc) override;
    bool KillTimer(std::uint32_t id) override;

private:
    struct Timers;
    Timers* m_timers;
};

}  // namespace k52::platform

#include "platform/UiTimers.h"

#include <atomic>
#include <map>
#include <memory>

#include <QThread>
#include <QTimer>

#include "platform/LaterDeletes.h"

namespace k52::platform {

namespace {
std::atomic<IUiTimerService*> g_service{nullptr};
}

void SetUiTimerService(IUiTimerService* service)
{
    g_service.store(service);
}

IUiTimerService* GetUiTimerService()
{
    return g_service.load();
}

struct QtUiTimerService::Timers {
    std::map<std::uint32_t, std::unique_ptr<QTimer>> byId;
    // Killed timers waiting for the loop to delete them; the loop may never
    // turn again (a kill at the program's end).
    k52::platform::LaterDeletes killed;
    std::uint32_t nextId = 1;
};

QtUiTimerService::QtUiTimerService() : m_timers(new Timers) {}

QtUiTimerService::~QtUiTimerService()
{
    delete m_timers;
}

std::uint32_t QtUiTimerService::SetTimer(std::uint32_t id, std::uint32_t periodMs, UiTimerProc proc)
{
    auto found = m_timers->byId.find(id);
    if (id == 0 || found == m_timers->byId.end()) {
        id = m_timers->nextId++;
        if (m_timers->nextId == 0)
            m_timers->nextId = 1;
        auto timer = std::make_unique<QTimer>();
        found = m_timers->byId.emplace(id, std::move(timer)).first;
    }
    QTimer& timer = *found->second;
    timer.disconnect();
    // The procedure may kill its own timer: it runs on a copy.
    QObject::connect(&timer, &QTimer::timeout, [id, proc] {
        UiTimerProc call = proc;
        if (call)
            call(id);
    });
    timer.start(static_cast<int>(periodMs));
    return id;
}

bool QtUiTimerService::KillTimer(std::uint32_t id)
{
    auto found = m_timers->byId.find(id);
    if (found == m_timers->byId.end())
        return false;
    // A timer killed from its own procedure is deleted once that returns.
    QTimer* timer = found->second.release();
    m_timers->byId.erase(found);
    timer->stop();
    timer->disconnect();
    timer->deleteLater();
    m_timers->killed.Follow(timer);
    return true;
}

}  // namespace k52::platform

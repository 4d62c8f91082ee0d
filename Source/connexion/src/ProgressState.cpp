#include "connexion/ProgressState.h"

#include <algorithm>

#include <QThread>

#include "connexion/ConnexionServices.h"

namespace {
// The loader counts a transfer's attempts from 1; a worker tells that its
// operation ended with (1, 1, 0, 1), no attempt.
bool IsCompletion(std::uint32_t attempt)
{
    return (attempt & 0xFF) == 0;
}
}  // namespace

void CProgressState::AttachDialog()
{
    m_attached = true;
    if (!m_transferRunning)
        m_state = ProgressSnapshot();
}

void CProgressState::DetachDialog()
{
    m_attached = false;
    if (!m_transferRunning)
        m_state = ProgressSnapshot();
}

void CProgressState::LoaderTransferBegins()
{
    Q_ASSERT(IsConnexionUiThread());
    m_state = ProgressSnapshot();
    m_transferRunning = true;
}

void CProgressState::LoaderProgress(std::int32_t total, std::uint32_t amount, std::uint32_t attempt,
                                    std::int32_t mode)
{
    // The progress function posts here: only the user-interface thread writes.
    Q_ASSERT(IsConnexionUiThread());
    if (IsCompletion(attempt)) {
        m_transferRunning = false;
    } else if (total != 0) {
        // A total told while a transfer runs is one of its own reads (the
        // data log's area, then its label zone): the bar goes on. Otherwise,
        // or when the bar is already full (an order the window's own thread
        // runs, such as a simulation's write, tells no completion), what was
        // told before has ended.
        if (!m_transferRunning || (m_state.barMaximum != 0 && m_state.position >= m_state.barMaximum))
            m_state = ProgressSnapshot();
        m_transferRunning = true;
    }
    if (total != 0)
        m_state.total = total;
    else if (m_state.total == 0)
        return;
    const std::int32_t attemptNumber = static_cast<std::int32_t>(attempt & 0xFF);
    bool retry = false;
    if (attemptNumber > m_state.attempt)
        retry = true;
    else if (mode == 1)
        m_state.position = std::max(m_state.position, amount);
    else
        m_state.position += amount;
    if (attemptNumber != m_state.attempt) {
        m_state.warningAttempt = attemptNumber <= 1 ? 0 : attemptNumber;
        m_state.attempt = attemptNumber;
    }
    m_state.barPosition = std::min(m_state.position, m_state.barMaximum);
    if (m_state.barMaximum == 0 && m_state.total > 0)
        m_state.barMaximum = static_cast<std::uint32_t>(m_state.total);
    m_state.redrawNow = m_state.redrawNow || retry;
}

ProgressSnapshot CProgressState::Take()
{
    ProgressSnapshot snapshot = m_state;
    m_state.redrawNow = false;
    return snapshot;
}

CProgressState& GetProgressState()
{
    static CProgressState state;
    return state;
}

namespace {
std::mutex g_slowLock;
std::shared_ptr<SlowCompilationEvents> g_slowEvents;
}  // namespace

void SetSlowCompilationEvents(std::shared_ptr<SlowCompilationEvents> events)
{
    std::lock_guard guard(g_slowLock);
    g_slowEvents = std::move(events);
}

std::shared_ptr<SlowCompilationEvents> GetSlowCompilationEvents()
{
    std::lock_guard guard(g_slowLock);
    return g_slowEvents;
}

int AskSlowCompilation()
{
    const std::shared_ptr<SlowCompilationEvents> events = GetSlowCompilationEvents();
    if (!events)
        return 0;
    events->question.Set();
    // A dialog that goes unanswered signals the answer as it ends.
    events->answered.Wait();
    return 0;
}

void AskSlowCompilationHandOver()
{
    AskSlowCompilation();
}

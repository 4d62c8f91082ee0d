#include "dll/DllTrace.h"

#include <atomic>

namespace {
std::atomic<IDllTraceSession*> g_session{nullptr};
}

void SetDllTraceSession(IDllTraceSession* session)
{
    g_session.store(session);
}

IDllTraceSession* GetDllTraceSession()
{
    return g_session.load();
}

#include "dll/DllCallHost.h"

#include <atomic>

namespace {
std::atomic<IDllCallHost*> g_callHost{nullptr};
}

void SetDllCallHost(IDllCallHost* host)
{
    g_callHost.store(host);
}

IDllCallHost* GetDllCallHost()
{
    return g_callHost.load();
}

void RunDllCall(const std::function<void()>& call)
{
    if (IDllCallHost* host = g_callHost.load())
        host->RunCall(call);
    else
        call();
}

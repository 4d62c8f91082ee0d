#include "dll/DllWait.h"

#include <atomic>

#include "dll/DllTexts.h"

namespace {
std::atomic<IDllWaitHost*> g_waitHost{nullptr};
}

void SetDllWaitHost(IDllWaitHost* host)
{
    g_waitHost = host;
}

CDllWaitScope::CDllWaitScope(std::uint32_t textNumber, bool shown)
{
    if (!shown)
        return;
    // The host that showed the dialog is the one that closes it.
    m_host = g_waitHost.load();
    if (m_host)
        m_host->ShowWait(DllText(textNumber));
}

CDllWaitScope::~CDllWaitScope()
{
    if (m_host)
        m_host->CloseWait();
}

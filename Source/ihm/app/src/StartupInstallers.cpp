/*
 * Gives the startup installation its messages, its question to the user and the simulator's
 * interface identity, through callbacks that may be left out.
 */
#include "app/StartupInstallers.h"

#include "base/BaseUserInteraction.h"
#include "dll/DllDC44.h"
#include "dll/DllGestDll.h"

namespace {

// False when the holder or its simulator is missing, or the version call returns anything but 1.
bool HolderInterfaceIdentity(DllIdentity& identity)
{
    CDllGestDll* holder = GetGestDll();
    CDllDC44* simulator = holder ? holder->GetDllSimu() : nullptr;
    return simulator && simulator->GetInterfaceVersion(&identity) == 1;
}

}  // namespace

// An empty reader is replaced by HolderInterfaceIdentity, so m_identity can be called without a
// test.
CStartupInstallHost::CStartupInstallHost(ListAsker askList, IdentityReader identity)
    : m_askList(std::move(askList)), m_identity(identity ? std::move(identity) : HolderInterfaceIdentity)
{
}

int CStartupInstallHost::ShowMessage(std::uint32_t number, std::uint32_t boxType)
{
    return MessageBoxId(number, boxType);
}

bool CStartupInstallHost::AskList(const QStringList& lines, std::uint32_t question)
{
    // Without a way to ask, nothing new is taken.
    return m_askList && m_askList(lines, question) == kBaseIdOk;
}

bool CStartupInstallHost::GetInterfaceVersion(DllIdentity& identity)
{
    return m_identity(identity);
}

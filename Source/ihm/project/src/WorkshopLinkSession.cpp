/*
 * Answers questions about the current link session. It is looked up again in each call, so no
 * pointer is kept to a session that may end; without one the state is closed, the text is empty
 * and Close does nothing.
 */
#include "project/WorkshopLinkSession.h"

#include "CommLinkContext.h"
#include "connexion/SessionComm.h"

CSessionComm* CWorkshopLinkSession::Current()
{
    return FindSessionComm(nullptr);
}

bool CWorkshopLinkSession::Exists()
{
    return Current() != nullptr;
}

bool CWorkshopLinkSession::IsEthernet()
{
    const CSessionComm* session = Current();
    return session && session->GetLinkKind() == kCommLinkTcp;
}

int CWorkshopLinkSession::GetState()
{
    const CSessionComm* session = Current();
    return session ? session->GetState() : IDllLinkSession::kClosed;
}

QString CWorkshopLinkSession::GetText()
{
    const CSessionComm* session = Current();
    return session ? session->GetDisplayName() : QString();
}

void CWorkshopLinkSession::Close()
{
    if (CSessionComm* session = Current())
        session->Close();
}

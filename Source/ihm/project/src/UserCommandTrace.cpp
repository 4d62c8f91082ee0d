#include "project/UserCommandTrace.h"

#include "instru/InstruAcqUnit.h"
#include "instru/InstruKeywords.h"
#include "instru/InstruSession.h"

CUserCommandTrace::CUserCommandTrace(int code)
{
    if (CInstruSession* session = CInstruSession::Get())
        m_unit = session->OpenUnit(kTraceUserCommand);
    if (m_unit)
        m_unit->TraceStep(kTraceUserCommand, code);
}

CUserCommandTrace::~CUserCommandTrace()
{
    if (!m_unit)
        return;
    if (CInstruSession* session = CInstruSession::Get())
        session->CloseUnit(m_unit);
}

void CUserCommandTrace::Destination(std::uint8_t destination)
{
    if (m_unit)
        m_unit->WriteDestChargeur(kTraceDataIn, 0, destination);
}

void CUserCommandTrace::Byte(const char* name, std::uint8_t value)
{
    if (m_unit)
        m_unit->WriteByte(kTraceDataIn, 0, value, name);
}

void CUserCommandTrace::Report(int code)
{
    if (m_unit)
        m_unit->WriteReport(code);
}

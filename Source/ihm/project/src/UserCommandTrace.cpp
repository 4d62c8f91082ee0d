/*
 * Writes one user command to the instrumentation session as a run of sections: the command with
 * its first input, then further inputs, output texts and a report. The constructor opens a unit
 * and the destructor closes it, so the object's scope bounds the trace. Each write is skipped when
 * there is no unit, so callers need no check of their own.
 */
#include "project/UserCommandTrace.h"

#include "instru/InstruAcqUnit.h"
#include "instru/InstruKeywords.h"
#include "instru/InstruSession.h"

CUserCommandTrace::CUserCommandTrace(int code) : m_code(code)
{
    if (CInstruSession* session = CInstruSession::Get())
        m_unit = session->OpenUnit(kTraceUserCommand);
}

CUserCommandTrace::~CUserCommandTrace()
{
    if (m_unit)
        if (CInstruSession* session = CInstruSession::Get())
            session->CloseUnit(m_unit);
}

// The first input writes the command with it; each further one has a
// DATA_IN section of its own, which a replay reads as one more input.
int CUserCommandTrace::NextKind()
{
    const int kind = m_started ? kTraceDataIn : kTraceUserCommand;
    m_started = true;
    return kind;
}

void CUserCommandTrace::Command()
{
    // Does nothing once an input has written the command: Byte() then Report() gives
    // kTraceUserCommand, then kTraceReport, with no second command section.
    if (m_unit && !m_started)
        m_unit->TraceStep(NextKind(), m_code);
}

void CUserCommandTrace::Destination(std::uint8_t destination)
{
    if (m_unit)
        m_unit->WriteDestChargeur(NextKind(), m_code, destination);
}

void CUserCommandTrace::Byte(const char* name, std::uint8_t value)
{
    if (m_unit)
        m_unit->WriteByte(NextKind(), m_code, value, name);
}

void CUserCommandTrace::Text(const char* name, const QString& value)
{
    if (m_unit)
        m_unit->WriteText(NextKind(), m_code, value, name);
}

void CUserCommandTrace::ResultText(const char* name, const QString& value)
{
    Command();
    if (m_unit)
        m_unit->WriteText(kTraceDataOut, m_code, value, name);
}

void CUserCommandTrace::Report(std::int32_t result)
{
    Command();
    if (m_unit)
        m_unit->TraceStep(kTraceReport, result);
}

// The session's registry of open units: opening, nesting and closing them,
// and writing a finished top-level unit to the file.
#include "instru/InstruSession.h"

#include "instru/InstruAcqUnit.h"
#include "instru/InstruKeywords.h"

#include <string>
#include <vector>

bool CInstruSession::IsKindRecorded(int kind) const
{
    switch (kind) {
    case kTraceInside:
    case kTraceDataIn:
    case kTraceDataOut:
    case kTraceReport:
    case kTraceMessage:
    case kTraceComment: return true;
    case kTraceCompiler: return IsCompilerLogged();
    case kTraceMonitoring: return IsMonitoringLogged();
    case kTraceDecompiler: return IsDecompilerLogged();
    case kTraceLoaderOrder: return IsLoaderOrderLogged();
    case kTraceUserCommand: return IsUserCommandLogged();
    case kTraceLoaderCall: return IsLoaderCallLogged();
    default: return false;
    }
}

int CInstruSession::IsChannelEnabled(int kind) const
{
    // The state is Recording only while the file is open.
    return IsRecording() && IsKindRecorded(kind) ? 1 : 0;
}

CInstruAcqUnit* CInstruSession::OpenUnit(int kind)
{
    std::lock_guard lock(m_unitsLock);
    if (!IsChannelEnabled(kind))
        return nullptr;
    auto* unit = new CInstruAcqUnit(*this, kind, true);
    // One above the highest open unit: units of an earlier recording still
    // open keep their levels, so levels may have gaps but never collide.
    const int level = m_units.empty() ? 1 : m_units.rbegin()->first + 1;
    m_units[level] = unit;
    unit->SetLevel(level);
    unit->BeginLog();
    return unit;
}

void CInstruSession::CloseUnit(CInstruAcqUnit* unit)
{
    if (!unit)
        return;
    {
        std::lock_guard lock(m_unitsLock);
        CloseUnitLocked(unit);
    }
    delete unit;
}

// Ends a unit and hands its text on. Units opened after it and still open end
// inside it first; they stay with their owners, who delete them.
void CInstruSession::CloseUnitLocked(CInstruAcqUnit* unit)
{
    if (!unit->IsLogOpen())
        return;
    const int level = unit->GetLevel();
    std::vector<CInstruAcqUnit*> above;
    for (auto it = m_units.upper_bound(level); it != m_units.end(); ++it) {
        if (it->second->m_recording == unit->m_recording)
            above.push_back(it->second);
    }
    for (auto it = above.rbegin(); it != above.rend(); ++it)
        CloseUnitLocked(*it);

    unit->EndLog();
    const std::string text = unit->GetText();
    // The parent is the unit one level down; a unit left open from an earlier
    // recording is skipped, so that it cannot swallow the units of this one.
    CInstruAcqUnit* parent = nullptr;
    for (int below = level - 1; below >= 1 && !parent; --below) {
        const auto it = m_units.find(below);
        if (it != m_units.end() && it->second->m_recording == unit->m_recording)
            parent = it->second;
    }
    bool delivered = false;
    if (parent)
        delivered = parent->AppendChild(text);
    else if (unit->m_recording == GetRecordingNumber())
        delivered = WriteMessage(text.c_str(), 0, nullptr) == 0;
    // A text that never reaches the file must not stand behind a later "...".
    if (!delivered)
        ClearStorage();

    if (const auto it = m_units.find(level); it != m_units.end() && it->second == unit)
        m_units.erase(it);
}

int CInstruSession::WriteMessage(const char* text, int wrap, const char* name)
{
    std::lock_guard lock(m_unitsLock);
    if (!IsRecording() || !m_file)
        return 1;
    std::string message;
    if (wrap == 1 && name)
        message.append("<").append(name).append(">");
    message += text ? text : "ERREUR INSTRU";
    if (wrap == 1 && name)
        message.append("</").append(name).append(">");
    return m_file->Write(message);
}

const char* CInstruSession::GetKeyword(int id) const
{
    return InstruKeyword(id);
}

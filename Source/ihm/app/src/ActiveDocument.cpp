/*
 * Finds the document that the shell is working on and picks the refresh period and simulation
 * cycle count that suit it. The settings methods all ask ActiveIsFbd, which looks at the type and
 * mode of the document GetActiveProjetDoc returns. With no frame there is no document, and the
 * getters fall back to edition mode, the general refresh period and the fixed cycle count.
 */
#include "app/ActiveDocument.h"

#include <QCoreApplication>
#include <QThread>

bool IsUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

SimuCycleRecord MakeSimuCycleRecord(std::uint16_t cycles)
{
    // Only the low byte of the count is kept: 10 gives {10, 0, 0, 0, 1}, and 256 gives a first
    // byte of 0.
    return {static_cast<std::uint8_t>(cycles & 0xFF), 0, 0, 0, 1};
}

IShellDocument* CActiveDocuments::GetActiveProjetDoc() const
{
    if (!m_frame)
        return nullptr;
    // The active child window is asked only on the user-interface thread; other threads, and a
    // frame with no active child, get the frame's current document.
    if (IsUiThread()) {
        if (IShellDocument* active = m_frame->GetActiveChildDocument())
            return active;
    }
    return m_frame->GetCurrentDoc();
}

IShellDocument* CActiveDocuments::GetProjetDocAnyThread() const
{
    if (IsUiThread())
        return GetActiveProjetDoc();
    if (!m_frame)
        return nullptr;
    for (IShellDocument* document : m_frame->GetDocuments())
        if (document && !document->IsImportDocument())
            return document;
    return nullptr;
}

int CActiveDocuments::GetActiveDocMode() const
{
    const IShellDocument* document = GetActiveProjetDoc();
    return document ? document->GetMode() : IShellDocument::kModeEdition;
}

bool CActiveDocuments::ActiveIsFbd(int mode) const
{
    const IShellDocument* document = GetActiveProjetDoc();
    // Mode 0 stands for any mode here.
    return document && document->GetProgramType() == IShellDocument::kFunctionBlockProgram
           && (mode == 0 || document->GetMode() == mode);
}

std::uint16_t CActiveDocuments::GetMonitorRefreshPeriod() const
{
    return ActiveIsFbd(IShellDocument::kModeDebugging) ? m_settings.debugRefreshPeriod : m_settings.refreshPeriod;
}

void CActiveDocuments::SetMonitorRefreshPeriod(std::uint16_t milliseconds)
{
    // With any other document or mode the new period is dropped, although the getter still answers
    // with the general period.
    if (ActiveIsFbd(IShellDocument::kModeSimulation))
        m_settings.refreshPeriod = milliseconds;
    else if (ActiveIsFbd(IShellDocument::kModeDebugging))
        m_settings.debugRefreshPeriod = milliseconds;
}

std::uint16_t CActiveDocuments::GetSimuCycleCount() const
{
    return ActiveIsFbd(0) ? m_settings.simuCyclesPerStep : kNonFbdCycles;
}

void CActiveDocuments::SetSimuCycleCount(std::uint16_t cycles)
{
    if (m_frame && m_frame->IsSimulationBarActive() && ActiveIsFbd(0))
        m_settings.simuCyclesPerStep = cycles;
}

int CActiveDocuments::SendSimuCycleCount()
{
    if (!m_sender)
        return -1;
    return m_sender->WriteNbrCycleSimu(ISimuCycleSender::kDestinationFbdSimulator,
                                       MakeSimuCycleRecord(GetSimuCycleCount()));
}

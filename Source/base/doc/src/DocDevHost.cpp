/*
 * Answers questions about the current document by asking the main frame for it at the time of each
 * call, so no document pointer is kept here. Without a frame, a document or a program table the
 * answers are null or false.
 */
#include "doc/DocDevHost.h"

#include "doc/IhmProjetDoc.h"

CIhmProjetDoc* GetActiveDoc()
{
    IDocMainFrame* frame = GetDocServices().mainFrame;
    return frame ? frame->GetCurrentDoc() : nullptr;
}

CDevVexa* CDocDevHost::GetActiveController()
{
    CIhmProjetDoc* doc = GetActiveDoc();
    return doc ? doc->GetController() : nullptr;
}

bool CDocDevHost::GetProgramSettings(DevProgramSettings& settings)
{
    CIhmProjetDoc* doc = GetActiveDoc();
    const ProgramTable* table = doc ? doc->GetProgramTable() : nullptr;
    // On false the caller's settings are untouched. A table also proves that doc is not null,
    // which the summer-time lines rely on.
    if (!table)
        return false;
    const ProgramTableHeader& h = table->Header;
    settings.cycleMultiple = h.Cycle;
    settings.watchdog = h.Chien_gde_on;
    settings.pwmFrequency = h.PwmFreq;
    settings.inputFilter = h.Filter;
    settings.dateFormat = h.FmtDate;
    settings.frontPanelRestriction = h.LockIHM;
    // Summer time: shift, mode (0 none), start month, start week, end month, end week.
    const auto& summer = doc->GetSummerTime();
    settings.summerTimeChange = summer[1] != 0;
    settings.summerMonth = summer[2];
    settings.summerWeek = summer[3];
    settings.winterMonth = summer[4];
    settings.winterWeek = summer[5];
    return true;
}

/*
 * Holds the process-wide services and switches that the block code reaches through plain
 * functions. The setters store bare pointers and nothing here deletes them, so a registered object
 * must outlive its registration. The scope classes change a switch or notify a service for as long
 * as they live.
 */
#include "fct/FctServices.h"

#include "fct/FctGfx.h"
#include "fct/FctPictures.h"
#include "fct/FctCompileServices.h"

namespace {

IFctModelSource* g_modelSource = nullptr;
IFctDocument* g_activeDocument = nullptr;
IFctMonitoringBridge* g_monitoringBridge = nullptr;
IFctTrace* g_trace = nullptr;
IFctHost* g_host = nullptr;
IFctGraphics* g_graphics = nullptr;
IFctPluginManager* g_pluginManager = nullptr;

bool g_showBlockNumbers = true;
bool g_instanceLimitCheck = true;
bool g_slotCounting = true;

}  // namespace

void SetFctModelSource(IFctModelSource* source) { g_modelSource = source; }
IFctModelSource* GetFctModelSource() { return g_modelSource; }
void SetActiveProjetDoc(IFctDocument* document) { g_activeDocument = document; }
IFctDocument* GetActiveProjetDoc() { return g_activeDocument; }
void SetFctMonitoringBridge(IFctMonitoringBridge* bridge) { g_monitoringBridge = bridge; }
IFctMonitoringBridge* GetFctMonitoringBridge() { return g_monitoringBridge; }
void SetFctTrace(IFctTrace* trace) { g_trace = trace; }
IFctTrace* GetFctTrace() { return g_trace; }
void SetFctHost(IFctHost* host) { g_host = host; }
IFctHost* GetFctHost() { return g_host; }
void SetFctGraphics(IFctGraphics* graphics) { g_graphics = graphics; }
IFctGraphics* GetFctGraphics() { return g_graphics; }
void SetFctPluginManager(IFctPluginManager* manager) { g_pluginManager = manager; }
IFctPluginManager* GetFctPluginManager() { return g_pluginManager; }

// Without an active document the mode is edition.
int GetActiveDocMode()
{
    IFctDocument* document = GetActiveProjetDoc();
    return document ? document->GetMode() : kFctModeEdition;
}

QDate FctToday()
{
    return g_host ? g_host->Today() : QDate::currentDate();
}

CFctWaitCursor::CFctWaitCursor()
{
    if (g_host)
        g_host->BeginWaitCursor();
}

// The host is looked up anew here, so it must stay registered while a wait cursor is alive.
CFctWaitCursor::~CFctWaitCursor()
{
    if (g_host)
        g_host->EndWaitCursor();
}

// The trace is remembered, so the unit closes on the one that opened it even if SetFctTrace is
// called in between.
CFctTraceScope::CFctTraceScope(int kind) : m_trace(g_trace)
{
    if (m_trace)
        m_unit = m_trace->OpenUnit(kind);
}

CFctTraceScope::~CFctTraceScope()
{
    if (m_unit)
        m_trace->CloseUnit(m_unit);
}

bool GetShowBlockNumbers() { return g_showBlockNumbers; }
void SetShowBlockNumbers(bool on) { g_showBlockNumbers = on; }
bool IsInstanceLimitCheckOn() { return g_instanceLimitCheck; }
void SetInstanceLimitCheck(bool on) { g_instanceLimitCheck = on; }
bool IsSlotCountingOn() { return g_slotCounting; }
void SetSlotCounting(bool on) { g_slotCounting = on; }

// Brings the services and switches listed here back to their start-up values and empties the
// picture cache, so that pictures from the former resources are not served again.
void ResetFctProcessState()
{
    g_modelSource = nullptr;
    g_activeDocument = nullptr;
    g_monitoringBridge = nullptr;
    g_trace = nullptr;
    g_host = nullptr;
    g_graphics = nullptr;
    g_pluginManager = nullptr;
    SetFctCompilerBridge(nullptr);
    SetFctWaitUi(nullptr);
    SetFctCompileHost(nullptr);
    g_showBlockNumbers = true;
    g_instanceLimitCheck = true;
    g_slotCounting = true;
    SetFctResources(nullptr);
    SetFctGfxFactory(nullptr);
    CFctPictureCache::Instance().Clear();
}

// While this lives, CFctInfo::AddUse accepts any number of uses of a limited type. The former
// value is restored rather than true, so an inner scope ending inside an outer one leaves the
// check off; scopes must end in reverse order.
DisableControlNbMaxInstancesReached::DisableControlNbMaxInstancesReached()
    : m_previous(g_instanceLimitCheck)
{
    g_instanceLimitCheck = false;
}

DisableControlNbMaxInstancesReached::~DisableControlNbMaxInstancesReached()
{
    g_instanceLimitCheck = m_previous;
}

// Nests in the same way, for slot counting.
InhibSlotCounting::InhibSlotCounting() : m_previous(g_slotCounting)
{
    g_slotCounting = false;
}

InhibSlotCounting::~InhibSlotCounting()
{
    g_slotCounting = m_previous;
}

FreezeToolbarWorkInProgress::FreezeToolbarWorkInProgress()
{
    if (IFctDocument* document = GetActiveProjetDoc())
        document->SetBatchUpdating(true);
}

FreezeToolbarWorkInProgress::~FreezeToolbarWorkInProgress()
{
    // Always switches batch updating off, with no former value kept, on whichever document is
    // active by then.
    if (IFctDocument* document = GetActiveProjetDoc())
        document->SetBatchUpdating(false);
}

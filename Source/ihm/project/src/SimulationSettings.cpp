/*
 * Carries the simulation's cycle count and refresh period from a replaceable reader to the
 * application's documents and the session monitor. The reader and an optional substitute for the
 * documents are shared by the whole file. A loader-backed sender for the cycle record closes it.
 */
#include "project/SimulationSettings.h"

#include <algorithm>

#include "app/OstraneApp.h"
#include "dll/DllK52DC46.h"
#include "doc/DocTargetHosts.h"
#include "frame/IhmMainFrame.h"
#include "project/IhmFrameProjetDoc.h"

namespace {

SimulationSettingsReader& Reader()
{
    static SimulationSettingsReader reader;
    return reader;
}

CActiveDocuments* g_documents = nullptr;

CActiveDocuments* Documents()
{
    // A substitute set earlier wins over the application's documents; setting null brings those
    // back.
    if (g_documents)
        return g_documents;
    COstraneApp* app = GetOstraneApp();
    return app ? &app->Documents() : nullptr;
}

}  // namespace

void SetSimulationSettingsReader(SimulationSettingsReader reader)
{
    Reader() = std::move(reader);
}

void SetSimulationDocuments(CActiveDocuments* documents)
{
    g_documents = documents;
}

void ReadSimulationSettings(CIhmMainFrame& frame)
{
    auto* document = dynamic_cast<CIhmFrameProjetDoc*>(frame.GetActiveDocument());
    SimulationBarSettings settings;
    // The reader is tested before it is called, and a refused read leaves all settings unchanged.
    if (!document || !Reader() || !Reader()(settings))
        return;
    if (CActiveDocuments* documents = Documents()) {
        documents->SetMonitorRefreshPeriod(static_cast<std::uint16_t>(settings.period));
        // The count is stored first because the send below takes no argument.
        documents->SetSimuCycleCount(static_cast<std::uint16_t>(settings.cycles));
        documents->SendSimuCycleCount();
    }
    if (IDocSessionMonitor* monitor = GetSessionMonitor(*document))
        monitor->SetRefreshPeriod(settings.period / 100);
}

void ApplyMonitorRefreshPeriod(CIhmProjetDoc& document)
{
    CActiveDocuments* documents = Documents();
    IDocSessionMonitor* monitor = GetSessionMonitor(document);
    if (!documents || !monitor)
        return;
    constexpr int kTenthMs = 100;
    // The division drops the remainder, so 250 gives 2; 50 would give 0 and is raised to 1.
    monitor->SetRefreshPeriod(std::max(1, documents->GetMonitorRefreshPeriod() / kTenthMs));
}

int CLoaderSimuCycleSender::WriteNbrCycleSimu(int destination, const SimuCycleRecord& record)
{
    CDllK52DC46* loader = m_loader ? m_loader() : nullptr;
    if (!loader)
        return 0;
    // The loader's detailed code is received and dropped: only its return value reaches the
    // caller.
    std::int32_t result = 0;
    return loader->WriteNbrCycleSimu(static_cast<std::uint32_t>(destination), record.data(), &result);
}

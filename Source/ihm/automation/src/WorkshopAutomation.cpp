#include "automation/WorkshopAutomation.h"

#include "app/OstraneApp.h"
#include "connexion/IdentiteCible.h"
#include "discovery/DiscoveryClient.h"
#include "dll/DllCallHost.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctGraphe.h"
#include "fct/FctServices.h"
#include "frame/IhmMainFrame.h"

namespace {

// The largest table the discovery service publishes, with room to spare.
constexpr std::size_t kTableCapacity = 1 << 20;

CFctGraphe* ActiveGraph()
{
    auto* document = dynamic_cast<CIhmProjetDoc*>(GetActiveProjetDoc());
    return document ? dynamic_cast<CFctGraphe*>(document->GetGraphe()) : nullptr;
}

// The methods show no message: the operations they start are silent.
class SilentScope {
public:
    SilentScope() { AppPushSilentMode(1); }
    ~SilentScope() { AppPopSilentMode(); }
    SilentScope(const SilentScope&) = delete;
    SilentScope& operator=(const SilentScope&) = delete;
};

}  // namespace

IAutomationWorkshop::LinkAnswer CWorkshopAutomation::ReadLink(const QString& name, std::int32_t& value)
{
    CFctGraphe* graph = ActiveGraph();
    if (!graph)
        return LinkAnswer::NoDocument;
    return graph->GetValueByName(name, &value) ? LinkAnswer::Done : LinkAnswer::NoLink;
}

IAutomationWorkshop::LinkAnswer CWorkshopAutomation::ForceLink(const QString& name, int forcing, std::int32_t value)
{
    CFctGraphe* graph = ActiveGraph();
    if (!graph)
        return LinkAnswer::NoDocument;
    return graph->ForceOutputByName(name, forcing, value) ? LinkAnswer::Done : LinkAnswer::NotDone;
}

bool CWorkshopAutomation::OpenProgram(const QString& path)
{
    // Silent from the start: the header's read errors are boxes too, and a
    // client waits on its answer. Only a project: another file would close
    // the open one for nothing.
    const SilentScope silent;
    if (CIhmProjetDoc::ReadProjectFileHeader(path) == 0)
        return false;
    return m_open && m_open(path);
}

CDllK52DC46* CWorkshopAutomation::LoaderWithoutDocument()
{
    CIhmMainFrame* frame = GetMainFrame();
    return frame ? frame->GetCurrentDllChargeur() : nullptr;
}

void CWorkshopAutomation::CloseWorkshop()
{
    // Never popped: nothing may ask a question while the workshop ends.
    AppPushSilentMode(1);
    if (COstraneApp* app = GetOstraneApp()) {
        app->ReleaseInstruOleLock();
        app->RevokeInstruClassObjects();
    }
    if (CIhmMainFrame* frame = GetMainFrame()) {
        frame->AppFlags().closeRequestedByAutomation = true;
        frame->close();
    }
}

bool CWorkshopDiscovery::RequestTable(QByteArray& table)
{
    QByteArray buffer(qsizetype(kTableCapacity), '\0');
    std::size_t size = 0;
    if (!GetDiscoveryClient().RequestTableRaw(reinterpret_cast<std::uint8_t*>(buffer.data()), kTableCapacity, size))
        return false;
    buffer.truncate(qsizetype(size));
    table = buffer;
    return true;
}

bool CWorkshopDiscovery::SendSearchLabel(const QByteArray& label)
{
    return GetDiscoveryClient().SendSearchLabel(label.toStdString(), 0, 0, 0, 0);
}

bool CWorkshopDiscovery::SendNotify()
{
    return GetDiscoveryClient().SendNotify();
}

bool CWorkshopDiscovery::LaunchDiagnostic()
{
    CIdentiteCible identity;
    return identity.Read() == CIdentiteCible::kIdentified;
}

void CWorkshopDiscovery::GiveUpControllerCall()
{
    // As the person's Cancel of the wait: the loader calls run on a worker
    // while the window's loop, which serves the bus, waits for them.
    if (IDllCallHost* host = GetDllCallHost())
        host->Cancel();
}

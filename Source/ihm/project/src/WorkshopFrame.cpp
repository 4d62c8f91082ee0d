#include "project/WorkshopFrame.h"

#include "frame/FunctionBarCatalogue.h"

namespace {
FrameNeighbours WorkshopNeighbours()
{
    static CFunctionBarCatalogue functionBars;
    FrameNeighbours neighbours;
    neighbours.functionBars = &functionBars;
    return neighbours;
}
}  // namespace

CWorkshopFrameHost::CWorkshopFrameHost(MainFrameContext context)
    : CMainFrameHost(std::move(context), WorkshopNeighbours())
{
}

CWorkshopFrameHost::~CWorkshopFrameHost()
{
    Destroy();
}

bool CWorkshopFrameHost::Create()
{
    if (!CMainFrameHost::Create())
        return false;
    Frame()->SetApplicationCommands(&m_fileCommands);
    m_frameHost = std::make_unique<CFrameDocHost>(*Frame());
    DocServices services = GetDocServices();
    services.mainFrame = m_frameHost.get();
    services.dialogs = &m_dialogs;
    SetDocServices(services);
    return true;
}

void CWorkshopFrameHost::Destroy()
{
    DocServices services = GetDocServices();
    if (m_frameHost && services.mainFrame == m_frameHost.get())
        services.mainFrame = nullptr;
    if (services.dialogs == &m_dialogs)
        services.dialogs = nullptr;
    SetDocServices(services);
    m_frameHost.reset();
    CMainFrameHost::Destroy();
}

std::unique_ptr<IMainWindowFrame> MakeWorkshopFrame(const MainFrameContext& context)
{
    return std::make_unique<CWorkshopFrameHost>(context);
}

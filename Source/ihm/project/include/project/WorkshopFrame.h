// The workshop's main window as the program starts it: the main frame with
// the function-bar catalogue, the template of project documents, the
// application's file commands, and the hosts through which a project
// document reaches the frame and the dialogs while the frame exists.
#pragma once

#include <memory>

#include "dialogs/IhmDocDialogs.h"
#include "frame/FrameDocHost.h"
#include "frame/MainFrameHost.h"
#include "project/AppFileCommands.h"
#include "project/ProjectDocTemplate.h"

class CWorkshopFrameHost : public CMainFrameHost {
public:
    explicit CWorkshopFrameHost(MainFrameContext context);
    ~CWorkshopFrameHost() override;

    bool Create() override;
    void Destroy() override;
    IDocTemplate* DocTemplate() override { return &m_templates; }
    CAppFileCommands& FileCommands() { return m_fileCommands; }

private:
    CProjectDocTemplate m_templates;
    CAppFileCommands m_fileCommands{m_templates};
    CIhmDocDialogs m_dialogs;
    std::unique_ptr<CFrameDocHost> m_frameHost;
};

// The program's maker of its main window.
std::unique_ptr<IMainWindowFrame> MakeWorkshopFrame(const MainFrameContext& context);

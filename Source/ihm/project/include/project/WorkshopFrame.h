// The workshop's main window as the program starts it: the main frame with
// the function-bar catalogue, the template of project documents, the
// application's file commands, and the hosts through which a project
// document reaches the frame and the dialogs while the frame exists.
#pragma once

#include <memory>

#include "dialogs/IhmDlgForcage.h"
#include "dialogs/IhmDocDialogs.h"
#include "automation/AutomationServer.h"
#include "automation/WorkshopAutomation.h"
#include "doc/DocDerivedHost.h"
#include "doc/DocDevHost.h"
#include "doc/DocFileSections.h"
#include "doc/DocLoaderOrders.h"
#include "doc/DocRecipients.h"
#include "frame/FrameDocHost.h"
#include "frame/MainFrameHost.h"
#include "project/AppFileCommands.h"
#include "project/BatchRoad.h"
#include "project/CommSetup.h"
#include "project/ControllerCommands.h"
#include "project/FirmwareUpdate.h"
#include "project/MacroPackageCommands.h"
#include "project/WorkshopLibraryHost.h"
#include "project/ReadFromController.h"
#include "project/ControllerChooserHost.h"
#include "project/ProjectCommandHost.h"
#include "project/ProjectCompiler.h"
#include "project/ProjectMonitoringBridge.h"
#include "project/ProjectWaits.h"
#include "project/WorkshopConnections.h"
#include "project/ProjectDocTemplate.h"
#include "project/RemoteFrontPanel.h"
#include "project/SimulationSettings.h"
#include "project/TargetRunControl.h"
#include "project/SimulationWindows.h"
#include "project/WorkshopBatch.h"
#include "project/WorkshopDocBridges.h"
#include "project/WorkshopMetierHost.h"

class CDllK52DC46;
CDllK52DC46* CurrentWorkshopLoader();

// What the frame and the project document ask of the application around
// them: opening a project, saving one under a chosen name.
class CWorkshopServices : public IFrameServices, public IDocSaveHost {
public:
    explicit CWorkshopServices(CAppFileCommands& files) : m_files(files) {}

    void StopRemoteFrontPanel() override
    {
        if (m_stopRemotePanel)
            m_stopRemotePanel();
    }
    void SetRemotePanelStop(std::function<void()> stop) { m_stopRemotePanel = std::move(stop); }
    // Closing the window ends a trace being recorded, so that its file is complete.
    void StopRecording() override;
    void SetEditionMode() override;
    // A recent file that cannot be opened leaves the list.
    void OpenDocumentFile(const QString& path) override;
    void ReleaseInstruOleLock() override;
    void RevokeInstruClassObjects() override;

    // The save-as chooser with the project filters.
    std::optional<QString> AskSavePath(CIhmProjetDoc& document, const QString& proposed) override;
    void WriteRecentFiles() override;
    void SetRecentFilesWriter(std::function<void()> writer) { m_writeRecent = std::move(writer); }

private:
    CAppFileCommands& m_files;
    std::function<void()> m_writeRecent;
    std::function<void()> m_stopRemotePanel;
};

class CWorkshopFrameHost : public CMainFrameHost {
public:
    explicit CWorkshopFrameHost(MainFrameContext context);
    ~CWorkshopFrameHost() override;

    bool Create() override;
    void Destroy() override;
    IDocTemplate* DocTemplate() override { return &m_templates; }
    IBatchRoad* BatchRoad() override;
    IAutomation* Automation() override;
    bool OpenDocumentFile(const QString& path) override { return m_fileCommands.OpenDocumentFile(path) != nullptr; }
    // The list dialog of the document's questions, also asked at start-up.
    int ShowList(const QStringList& lines, std::uint32_t question) override { return m_dialogs.ShowList(lines, question); }
    // What the batch tasks need of the connections, the password and the
    // link set-up (the configuration task fails without one).
    ControllerInfoServices& BatchControllerServices() { return m_batchController.Services(); }
    void SetBatchCommSetup(IBatchCommSetup* comm);
    CAppFileCommands& FileCommands() { return m_fileCommands; }
    // The controller commands and the link set-up of the frame (while it exists).
    CControllerCommands* ControllerCommands() { return m_controllerCommands.get(); }
    CCommSetup* CommSetup() { return m_commSetup.get(); }
    CFirmwareUpdate* FirmwareUpdate() { return m_firmware.get(); }
    CReadFromController* ReadFromController() { return m_read.get(); }
    // Start and stop of the target, pause and power cut; null before Create.
    CTargetRunControl* RunControl() { return m_runControl.get(); }
    CRemoteFrontPanel* RemotePanel() { return m_remotePanel.get(); }

private:
    CProjectDocTemplate m_templates;
    CAppFileCommands m_fileCommands{m_templates};
    CWorkshopServices m_services{m_fileCommands};
    CIhmDocDialogs m_dialogs;
    CIhmForcingDialogs m_forcingDialogs;
    CDocDevHost m_devHost;
    CControllerChooserHost m_controllerChooser;
    CProjectCommandHost m_commandHost;
    CProjectWaits m_waits;
    // The connection sessions of the documents.
    CWorkshopConnections m_connections;
    CWorkshopDocBridges m_bridges;
    CWorkshopMetierHost m_metierHost{m_dialogs};
    // The block wizards' dialogs over the window.
    CWorkshopLibraryHost m_libraryHost;
    // Macro package export and import; a macro body compared at import
    // loads into a project document without a window when none is active.
    CWorkshopMacroPackageHost m_packageHost{
        [this]() -> k52::ui::Document* {
            CIhmDocTemplate* docTemplate = m_templates.GetTemplate();
            return docTemplate ? docTemplate->CreateNewDocument() : nullptr;
        },
        [this](k52::ui::Document* document) {
            if (CIhmDocTemplate* docTemplate = m_templates.GetTemplate())
                docTemplate->CloseDocument(document);
        }};
    // The files a save writes beside the project, and the compiler they are
    // compiled with.
    CDocDerivedHost m_derivedHost;
    CProjectCompiler m_compiler;
    // The monitoring image the blocks read and write (analogue inputs set by
    // hand in simulation, parameters sent to the target).
    CProjectMonitoringBridge m_monitoring;
    std::unique_ptr<CFrameDocHost> m_frameHost;
    std::unique_ptr<CControllerCommands> m_controllerCommands;
    std::unique_ptr<CCommSetup> m_commSetup;
    std::unique_ptr<CFirmwareUpdate> m_firmware;
    std::unique_ptr<CReadFromController> m_read;
    // The target's start and stop and the simulator's cycles per step go
    // through the current loader bridge.
    CLoaderTargetRunOrders m_runOrders{[] { return CurrentWorkshopLoader(); }};
    std::unique_ptr<CTargetRunControl> m_runControl;
    std::unique_ptr<CRemoteFrontPanel> m_remotePanel;
    std::unique_ptr<CWorkshopClock> m_clock;
    CLoaderSimuCycleSender m_cycleSender{[] { return CurrentWorkshopLoader(); }};
    // The loader orders and identity reads of the active project's session.
    std::unique_ptr<CDocLoaderOrders> m_loaderOrders;
    std::unique_ptr<CDocLoaderIdentity> m_loaderIdentity;
    // The project's recipients against the application's directory.
    CDocRecipients m_recipients;
    // The batch compilation and tasks, made when start-up asks for them.
    CWorkshopBatchHost m_batchHost{*this};
    CWorkshopBatchProjects m_batchProjects{m_fileCommands, m_templates};
    CLoaderControllerInfo m_batchController{[] {
                                                CIhmMainFrame* frame = GetMainFrame();
                                                return frame ? frame->GetCurrentDllChargeur() : nullptr;
                                            },
                                            {}};
    std::unique_ptr<CBatchRoad> m_batchRoad;
    // The automation service, made when start-up asks for it.
    CWorkshopAutomation m_automationTargets{[this](const QString& path) { return OpenDocumentFile(path); }};
    CWorkshopDiscovery m_discovery;
    std::unique_ptr<CAutomationServer> m_automation;
};

// The loader bridge of the active project's session on the frame's thread,
// else the library holder's.
CDllK52DC46* CurrentWorkshopLoader();

// The program's maker of its main window.
std::unique_ptr<IMainWindowFrame> MakeWorkshopFrame(const MainFrameContext& context);

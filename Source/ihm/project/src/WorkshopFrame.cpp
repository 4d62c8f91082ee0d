/*
 * Builds the host of the workshop's main window and wires the program's services to it. The
 * constructor publishes what the loading of plug-in libraries needs before any window exists.
 * Create then makes the window, its command handlers and the other services, and Destroy takes
 * them out of the global slots before it frees them. Many callbacks capture the host, the frame or
 * raw pointers to members, so they may stay installed only while those live. Those that need the
 * loader bridge look it up when they are called, because it can change.
 */
#include "project/WorkshopFrame.h"

#include "app/AppRecipientDirectory.h"
#include "app/OstraneApp.h"
#include "app/ShellObjects.h"
#include "connexion/ConnexionLoaderDC46.h"
#include "connexion/IdentiteCible.h"
#include "dev/DevVexa.h"
#include "dll/DllGestDll.h"
#include "fct/FctServices.h"
#include "frame/FunctionBarCatalogue.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxAppHost.h"
#include "gfx/GfxFactory.h"
#include "gfx/GfxLoader.h"
#include "gfx/GfxPictureSection.h"
#include "ihminstru/InstruCommands.h"
#include "instru/InstruSession.h"
#include "dll/DllMetier.h"
#include "project/ControllerCallRunner.h"
#include "project/ControllerDiagnostic.h"
#include "project/ControllerMetierList.h"
#include "project/ControllerPassword.h"
#include "project/ProjectWaits.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/ScenarioMessages.h"
#include "project/SimulationWindows.h"
#include "project/WorkshopConfigMacro.h"
#include "project/WorkshopDocFrame.h"
#include "sim/IhmFaceAvantRecord.h"
#include "dialogs/ClockOrders.h"
#include "dialogs/IhmDlgReglageHorloge.h"
#include "project/WorkshopBars.h"
#include "platform/ui/MessageEntry.h"
#include "project/SimulationSettings.h"
#include "project/TargetRunControl.h"
#include "project/FrameEditCommands.h"
#include "project/PreferencesCommand.h"
#include "project/PrintCommands.h"
#include "project/WorkingMode.h"
#include "shell/ProgramFolders.h"
#include "platform/CodePage1252Qt.h"

#include <cstring>
#include <optional>
#include "views/IhmMacroViewRecord.h"
#include "views/IhmViewRecord.h"

namespace {
constexpr std::uint32_t kSaveAsTitle = 61441;

// Frames left without a follower ask the main window to refresh its views,
// which then purge them.
class CFrameRefreshHost : public IGfxAppHost {
public:
    // The refresh is posted to the window's messages, not run inside the call; without a main
    // window the request is dropped.
    void PostRefreshViews() override
    {
        if (CIhmMainFrame* frame = GetMainFrame())
            frame->Messages().Post(kMsgRefreshViews, 0, 0);
    }
};

CFrameRefreshHost& RefreshHost()
{
    // Static because Destroy leaves this host installed: it must outlive the window, and it looks
    // the frame up at each post.
    static CFrameRefreshHost host;
    return host;
}

// The loader calls of the window's thread run on workers while the window
// is shown: one window at a time, like the other hosts installed here.
struct InstalledCallRunner {
    InstalledCallRunner(const void* owner, std::function<QWidget*()> window)
        : owner(owner), runner(std::move(window)), scope(runner)
    {
    }
    // Compared in Destroy, so that a host ends only the runner it installed itself.
    const void* owner;
    // Must stay declared before the scope, which is built on it. Members are destroyed in reverse
    // order, so the scope ends while the runner still exists.
    CControllerCallRunner runner;
    CControllerCallRunnerScope scope;
};

std::optional<InstalledCallRunner>& CallRunner()
{
    static std::optional<InstalledCallRunner> installed;
    return installed;
}

// Null without a main window, without an active document, or when that document is not a project.
CIhmFrameProjetDoc* ActiveProject()
{
    CIhmMainFrame* frame = GetMainFrame();
    return frame ? dynamic_cast<CIhmFrameProjetDoc*>(frame->GetActiveDocument()) : nullptr;
}

// The controller keeps the project's path with the program, so that a read
// finds the file again: zero-terminated in the image's first bytes, left out
// when it does not fit.
void WriteProjectPath(CIhmProjetDoc& document, std::uint8_t* image)
{
    constexpr qsizetype kPathField = 128;
    const QByteArray path = k52::platform::EncodeCp1252(document.GetPathName());
    // The length is counted in encoded bytes and needs room for the zero. A path of 127 bytes
    // fills the 128-byte field exactly; one of 128 bytes is left out whole and the image stays as
    // it was.
    if (!image || path.size() >= kPathField)
        return;
    std::memcpy(image, path.constData(), static_cast<std::size_t>(path.size()));
    image[path.size()] = 0;
}

// The two bar objects are static, so every host shares them and the pointers stay valid after a
// host has gone. The host's own neighbours are added in its constructor.
FrameNeighbours WorkshopNeighbours()
{
    static CFunctionBarCatalogue functionBars;
    static CWorkshopBars bars;
    FrameNeighbours neighbours;
    neighbours.functionBars = &functionBars;
    neighbours.bars = &bars;
    return neighbours;
}
}  // namespace

// Without a session the holder's bridge still serves the simulator and the
// files beside a project; it sends nothing to a controller without one.
CDllK52DC46* CurrentWorkshopLoader()
{
    CIhmMainFrame* frame = GetMainFrame();
    // The frame's own bridge comes first. With no frame, before the window is made or after it has
    // gone, the search goes on to the library holder.
    if (CDllK52DC46* bound = frame ? frame->GetCurrentDllChargeur() : nullptr)
        return bound;
    CDllGestDll* libraries = GetGestDll();
    return libraries ? libraries->GetDllChargeur() : nullptr;
}

namespace {
// The connected controller as the catalogue describes it, over the current
// loader bridge; null when it does not answer.
const CDevVexa* IdentifyController()
{
    CDllK52DC46* loader = CurrentWorkshopLoader();
    if (!loader)
        return nullptr;
    CDllGestDll* libraries = GetGestDll();
    // The order object serves this one read, so a bridge loaded later is picked up by the next
    // call.
    CConnexionLoaderDC46 orders(*loader, libraries ? libraries->GetDllMonitoring() : nullptr);
    return ReadDevCible(orders, nullptr);
}

// The controller an identity record names, as the batch information task
// reports it: a copy, since the catalogue keeps its own description.
std::unique_ptr<CDevBase> DescribeBatchController(const std::uint8_t* identity)
{
    CDllK52DC46* loader = CurrentWorkshopLoader();
    if (!loader || !identity)
        return nullptr;
    CDllGestDll* libraries = GetGestDll();
    CConnexionLoaderDC46 orders(*loader, libraries ? libraries->GetDllMonitoring() : nullptr);
    // The cast gives null both when no controller matches the identity and when the one found is
    // of another class; the caller gets null for either.
    const auto* found = dynamic_cast<const CDevVexa*>(CreateDevFromIdentite(orders, identity, 0));
    if (!found)
        return nullptr;
    auto description = std::make_unique<CDevVexa>();
    description->Assign(*found);
    return description;
}
}  // namespace

void CWorkshopServices::SetEditionMode()
{
    if (CIhmMainFrame* frame = GetMainFrame())
        frame->Commands().Execute(CAppFileCommands::kCmdEditionMode);
}

void CWorkshopServices::StopRecording()
{
    // Nothing is done without a session or when it has already stopped.
    if (CInstruSession* session = CInstruSession::Get(); session && session->GetState() != CInstruSession::Stopped)
        session->StopRecording();
}

void CWorkshopServices::OpenDocumentFile(const QString& path)
{
    if (m_files.OpenDocumentFile(path))
        return;
    // Refused by the opening itself, not kept back by a document that the
    // user chose to keep: the file leaves the recent list.
    k52::ui::DocManager* manager = k52::ui::GetDocManager();
    k52::ui::RecentFileList* recent = k52::ui::CurrentRecentFiles();
    // With a document still open, the refusal may come from the user keeping it, so the recent
    // list is left alone.
    if (!manager || !manager->GetDocuments().empty() || !recent)
        return;
    const int index = static_cast<int>(recent->Files().indexOf(path));
    // indexOf gives -1 for a path that is not in the list, which must not reach Remove.
    if (index >= 0)
        recent->Remove(index);
}

void CWorkshopServices::ReleaseInstruOleLock()
{
    if (COstraneApp* app = GetOstraneApp())
        app->ReleaseInstruOleLock();
}

void CWorkshopServices::RevokeInstruClassObjects()
{
    if (COstraneApp* app = GetOstraneApp())
        app->RevokeInstruClassObjects();
}

// An empty optional means that the user cancelled or that there is no suitable document manager;
// the caller must then not save.
std::optional<QString> CWorkshopServices::AskSavePath(CIhmProjetDoc&, const QString& proposed)
{
    auto* manager = dynamic_cast<CIhmDocManager*>(k52::ui::GetDocManager());
    if (!manager)
        return std::nullopt;
    // Goes in as the proposed name and comes back as the one the user settled on.
    QString name = proposed;
    const std::vector<k52::ui::DocTemplate*> templates = manager->GetTemplates();
    if (!manager->PromptFileName(name, kSaveAsTitle, 0, false, templates.empty() ? nullptr : templates.front()))
        return std::nullopt;
    return name;
}

void CWorkshopServices::WriteRecentFiles()
{
    // Empty until the frame host's constructor sets it.
    if (m_writeRecent)
        m_writeRecent();
}

// Publishes only what start-up needs. The services that depend on a window wait for Create.
CWorkshopFrameHost::CWorkshopFrameHost(MainFrameContext context)
    : CMainFrameHost(std::move(context), WorkshopNeighbours()), m_recipients(GetAppRecipientDirectory())
{
    Neighbours().services = &m_services;
    Neighbours().connections = &m_connections;
    m_services.SetRecentFilesWriter([this] { Save(); });
    // Start-up loads the plug-in libraries before the main window exists: the
    // bridges and the check that refuses the libraries the document cannot use
    // must be there by then, or every library would be dropped as incompatible.
    // Its installers ask their questions then too.
    DocServices services = GetDocServices();
    services.bridges = &m_bridges;
    SetDocServices(services);
    SetMetierCompatibility(IsDllMetierCompatible);
    SetDllMetierHost(&m_metierHost);
}

CWorkshopFrameHost::~CWorkshopFrameHost()
{
    // Withdraws the services while the members they point to still exist. A virtual call made here
    // runs this class's Destroy, which then calls the base's.
    Destroy();
}

// Made at the first request and kept as long as the host itself; Destroy does not free it.
IAutomation* CWorkshopFrameHost::Automation()
{
    if (!m_automation)
        m_automation = std::make_unique<CAutomationServer>(m_automationTargets, m_discovery);
    return m_automation.get();
}

// When the base cannot make the window, returns false and installs nothing more. After that the
// order matters: an object must exist before another is built on it, and the service tables are
// filled last, once the objects they point to are there.
bool CWorkshopFrameHost::Create()
{
    if (!CMainFrameHost::Create())
        return false;
    CIhmMainFrame& frame = *Frame();
    frame.SetApplicationCommands(&m_fileCommands);
    m_packageHost.Install();
    m_libraryHost.Install();
    InstallConfigMacroDialogs();
    InstallWorkingModeCommands(frame);
    InstallPreferencesCommand(frame);
    InstallFrameEditCommands(frame);
    InstallInstruCommands(frame);
    InstallPrintCommands(frame);
    // Projects store their views' graphic lists: the loader makes them.
    RegisterGfxListCreators();
    RegisterGfxObjectCreators();
    RegisterDroppedViewRecordCreators();
    RegisterMacroViewRecordCreator();
    InstallGfxFactory();
    RegisterGfxPictureSection();
    RegisterFaceAvantRecord();
    SetGfxAppHost(&RefreshHost());
    // The program model works on the active project, and its compile checks
    // take that project's settings.
    frame.SetActiveDocumentListener([](IFrameDocument* document) {
        // No document, or one of another kind, gives null in these casts, so the model and the
        // compile checks do not go on using the project that was active before.
        SetActiveProjetDoc(dynamic_cast<IFctDocument*>(document));
        auto* project = dynamic_cast<CIhmFrameProjetDoc*>(document);
        SetFctCompileHost(project ? &project->GetCompileHost() : nullptr);
    });
    // The simulation's windows open beside the diagram, not over it.
    frame.SetKeepClearSource([&frame] { return ActiveDiagramOnScreen(frame); });
    // Made before the document frame, which is built on a reference to it. Destroy frees the two
    // in the opposite order.
    m_firmware = std::make_unique<CFirmwareUpdate>(frame);
    m_firmware->Install();
    m_frameHost = std::make_unique<CWorkshopDocFrame>(frame, *m_firmware);
    m_controllerCommands = std::make_unique<CControllerCommands>(frame);
    m_controllerCommands->Install();
    // A reference to the table inside m_controllerCommands. The entries for starting, stopping,
    // the clock and the remote panel are filled further down, when the objects they call exist.
    ControllerCommandServices& controller = m_controllerCommands->Services();
    controller.chooseController = [this] { m_fileCommands.RunChoixModuleSheet(0, 0); };
    controller.runDiagnostic = [] { RunControllerDiagnostic(); };
    controller.runDataLogDialog = RunReadDatalogDialog;
    controller.readControllerMetierList = [](MetierChoiceRequest& request) {
        std::vector<CDllMetier*> libraries;
        ControllerMetierBuffer buffer{};
        // On failure the request is left unchanged. On success its entries are replaced by the
        // libraries that the controller reports, all selected, and the raw table goes along for
        // the choice dialog.
        if (!ReadControllerMetierList(libraries, buffer))
            return false;
        request.entries.clear();
        for (const CDllMetier* library : libraries)
            request.entries.push_back({library->GetType(), true});
        request.controllerTable.assign(buffer.begin(), buffer.end());
        return true;
    };
    controller.chooseMetiers = RunMetierChoice;
    m_read = std::make_unique<CReadFromController>(frame, m_fileCommands);
    m_read->Install();
    m_commSetup = std::make_unique<CCommSetup>(frame);
    m_commSetup->Install();
    // Makes the batch road if no one has asked for it yet, then gives it the set-up.
    SetBatchCommSetup(m_commSetup.get());
    m_batchController.Services().checkTargetPassword = [] {
        CIhmMainFrame* main = GetMainFrame();
        // Without a main window the check fails, so a batch read is refused instead of going on
        // without a password check.
        return main && CheckTargetPassword(main->GetCurrentDllChargeur(), kPasswordForRead, AskPasswordWithDialog) == 1;
    };
    m_batchController.Services().createDevFromIdentite = DescribeBatchController;
    m_batchController.Services().waitDialog = [](const QString& text, k52::platform::Event& done) {
        return CProjectWaits().WaitWithProgress(done, text);
    };
    ScenarioMessageTargets scenario;
    scenario.files = &m_fileCommands;
    scenario.controller = m_controllerCommands.get();
    scenario.comm = m_commSetup.get();
    // This callback and the next hold raw pointers to members. Destroy removes the scenario
    // messages before it frees those members.
    scenario.readFromController = [read = m_read.get()] { read->ReadFromControllerCommand(); };
    scenario.downloadFirmware = [firmware = m_firmware.get()](const QString& base, const QString& slot2,
                                                              const QString& slot3) {
        return firmware->DownloadFirmware({base, slot2, slot3});
    };
    InstallScenarioMessages(frame, std::move(scenario));
    m_runControl = std::make_unique<CTargetRunControl>(frame, m_runOrders);
    m_runControl->Install();
    // Reaches the run control through this host, so Destroy must clear it before m_runControl is
    // freed.
    SetSimulationBarStates([this](unsigned command, k52::ui::CommandState& state) {
        m_runControl->UpdateSimulationCommand(command, state);
    });
    // A start asked for by a document passes true for the notification; the controller menu below
    // passes on the choice it is given.
    m_frameHost->SetStartController([this](int kind) { m_runControl->StartTarget(kind, true); });
    m_frameHost->SetShowWorkingMode([&frame](int oldMode, int newMode) { ShowWorkingMode(frame, oldMode, newMode); });
    if (COstraneApp* app = GetOstraneApp())
        app->Documents().SetSimuCycleSender(&m_cycleSender);
    // Needs the run control, so it comes after it and is freed before it.
    m_clock = MakeWorkshopClock(frame, *m_runControl);
    m_frameHost->SetStopSimulatedClock([] {
        // The clock is looked up at the time of the call, and without one the stop is ignored.
        if (CIhmWndMagneto* clock = GetWorkshopClock())
            clock->DoAction(CIhmWndMagneto::kStop);
    });
    m_remotePanel = std::make_unique<CRemoteFrontPanel>(frame, m_fileCommands, m_templates, IdentifyController);
    m_remotePanel->Install();
    m_services.SetRemotePanelStop([this] { m_remotePanel->StopRemoteFrontPanel(); });
    // The controller menu's start and stop are the working modes' own.
    controller.startTarget = [this](int kind, int notify) { return m_runControl->StartTarget(kind, notify != 0); };
    controller.stopTarget = [this](int notify) { return m_runControl->StopTarget(notify != 0); };
    controller.simulatedTimeAction = [](int action) {
        if (CIhmWndMagneto* clock = GetWorkshopClock())
            clock->DoAction(action);
    };
    controller.stopRemoteFrontPanel = [this] { m_remotePanel->StopRemoteFrontPanel(); };
    controller.runClockDialog = [](int destination, const ClockRecord& clock, int mode) {
        // The orders live on the stack while the dialog runs. Without a loader bridge no dialog
        // opens.
        if (CDllK52DC46* bridge = CurrentWorkshopLoader()) {
            CBridgeClockOrders orders(*bridge);
            RunClockDialog(destination, orders, clock, mode);
        }
    };

    CDocLoaderOrders::Sources loader;
    // Given as a function, so the bridge can be looked up when it is needed. The monitoring
    // library is a plain pointer, taken once here.
    loader.loader = CurrentWorkshopLoader;
    CDllGestDll* libraries = GetGestDll();
    loader.monitoring = libraries ? libraries->GetDllMonitoring() : nullptr;
    // Asks for the active project at the time of the call, so the image follows a change of
    // document; null when no project is active.
    loader.carteFille = []() -> ICarteFilleConfig* {
        CIhmFrameProjetDoc* project = ActiveProject();
        return project ? project->GetBoardImage() : nullptr;
    };
    loader.labels = []() -> ILabelTable* {
        CIhmFrameProjetDoc* project = ActiveProject();
        return project ? project->GetLabelImage() : nullptr;
    };
    m_loaderOrders = std::make_unique<CDocLoaderOrders>(std::move(loader));
    m_loaderIdentity = std::make_unique<CDocLoaderIdentity>(CurrentWorkshopLoader);

    m_connections.Install();
    // emplace ends a runner that another host left before it builds this one, so two scopes never
    // overlap.
    CallRunner().emplace(this, [this]() -> QWidget* { return Window(); });
    SetWaitWindowMaker(MakeProjectWaitWindow);
    // Read after m_connections.Install, so that the session and monitor entries it has just set
    // are kept when the table is written back.
    DocServices services = GetDocServices();
    services.mainFrame = m_frameHost.get();
    services.dialogs = &m_dialogs;
    services.loader = m_loaderIdentity.get();
    services.waits = &m_waits;
    services.recipients = &m_recipients;
    SetDocServices(services);
    SetDllMetierHost(&m_metierHost);
    SetGfxForcingDialogs(&m_forcingDialogs);
    DocTargetServices target = GetDocTargetServices();
    // Destroy also uses this entry to tell whether the table is still this host's.
    target.orders = m_loaderOrders.get();
    target.writeProjectPath = WriteProjectPath;
    // The data image that a parameter changed on line goes out with.
    target.loaderImage = []() -> std::uint8_t* {
        CDllK52DC46* bridge = CurrentWorkshopLoader();
        return bridge ? bridge->GetTargetData() : nullptr;
    };
    SetDocTargetServices(target);
    DocFileServices files = GetDocFileServices();
    files.save = &m_services;
    files.derived = &m_derivedHost;
    SetDocFileServices(files);
    SetFctCompilerBridge(&m_compiler);
    SetFctMonitoringBridge(&m_monitoring);
    SetDocCommandHost(&m_commandHost);
    // The device descriptions read the current project's controller.
    SetDevDocumentHost(&m_devHost);
    SetDevUserHost(&m_controllerChooser);
    return true;
}

// First takes this host out of the global slots, then frees the objects they pointed to; the other
// way round, callbacks could reach freed members. Many slots are cleared only if they still hold
// this host's object, so that a host installed since keeps its own. The destructor calls this even
// when Create failed or never ran, so members that may be missing are tested first.
void CWorkshopFrameHost::Destroy()
{
    m_packageHost.Uninstall();
    m_libraryHost.Uninstall();
    UninstallConfigMacroDialogs();
    DocServices services = GetDocServices();
    if (m_frameHost && services.mainFrame == m_frameHost.get())
        services.mainFrame = nullptr;
    if (services.dialogs == &m_dialogs)
        services.dialogs = nullptr;
    if (GetGfxForcingDialogs() == &m_forcingDialogs)
        SetGfxForcingDialogs(nullptr);
    if (m_loaderIdentity && services.loader == m_loaderIdentity.get())
        services.loader = nullptr;
    if (services.waits == &m_waits)
        services.waits = nullptr;
    if (services.recipients == &m_recipients)
        services.recipients = nullptr;
    if (services.bridges == &m_bridges)
        services.bridges = nullptr;
    // Must come before m_connections.Uninstall, which changes the same table. Written back later,
    // this copy would put the removed session entries back.
    SetDocServices(services);
    SetMetierCompatibility(nullptr);
    if (&GetDllMetierHost() == &m_metierHost)
        SetDllMetierHost(nullptr);
    m_connections.Uninstall();
    // Ends the scope, so loader calls no longer go to workers with this host's window.
    if (CallRunner() && CallRunner()->owner == this)
        CallRunner().reset();
    SetWaitWindowMaker(nullptr);
    // Read after m_connections.Uninstall, so that writing it back does not restore the
    // describeTarget entry just removed.
    DocTargetServices target = GetDocTargetServices();
    // The first test matters when Create never got this far: a null m_loaderOrders would match an
    // empty orders entry, and the two callbacks would be cleared without being this host's.
    if (m_loaderOrders && target.orders == m_loaderOrders.get()) {
        target.orders = nullptr;
        target.writeProjectPath = nullptr;
        target.loaderImage = nullptr;
        SetDocTargetServices(target);
    }
    if (GetDocCommandHost() == &m_commandHost)
        SetDocCommandHost(nullptr);
    if (CIhmMainFrame* frame = Frame()) {
        // The listener goes before the active project is cleared below, so that a late change of
        // document cannot set it again.
        frame->SetActiveDocumentListener(nullptr);
        frame->SetKeepClearSource(nullptr);
    }
    SetActiveProjetDoc(nullptr);
    SetFctCompileHost(nullptr);
    if (GetFctCompilerBridge() == &m_compiler)
        SetFctCompilerBridge(nullptr);
    if (GetFctMonitoringBridge() == &m_monitoring)
        SetFctMonitoringBridge(nullptr);
    DocFileServices files = GetDocFileServices();
    if (files.save == &m_services)
        files.save = nullptr;
    if (files.derived == &m_derivedHost)
        files.derived = nullptr;
    SetDocFileServices(files);
    if (GetDevDocumentHost() == &m_devHost)
        SetDevDocumentHost(nullptr);
    if (COstraneApp* app = GetOstraneApp())
        app->Documents().SetSimuCycleSender(nullptr);
    m_services.SetRemotePanelStop(nullptr);
    SetSimulationBarStates(nullptr);
    if (GetDevUserHost() == &m_controllerChooser)
        SetDevUserHost(nullptr);
    if (CIhmMainFrame* frame = Frame())
        UninstallScenarioMessages(*frame);
    // The batch road outlives this call, so its pointer is cleared before m_commSetup is freed.
    // SetBatchCommSetup is not used because it would build a road just to empty it.
    if (m_batchRoad && m_batchRoad->Context().comm == m_commSetup.get())
        m_batchRoad->Context().comm = nullptr;
    m_batchController.Services() = {};
    // Users go before what they use: the controller commands before the remote panel and run
    // control they call, the document frame before the firmware update, and the clock before the
    // run control.
    m_commSetup.reset();
    m_read.reset();
    m_controllerCommands.reset();
    m_frameHost.reset();
    m_firmware.reset();
    m_remotePanel.reset();
    m_clock.reset();
    m_runControl.reset();
    m_loaderOrders.reset();
    m_loaderIdentity.reset();
    // The window goes last, because the objects freed above were built on its frame.
    CMainFrameHost::Destroy();
    ResetBarsProcessState();
}

// Built at the first request, which may come before Create; its communication set-up is then
// missing until Create supplies it. Later calls return the same road, with the context it was
// first given.
IBatchRoad* CWorkshopFrameHost::BatchRoad()
{
    if (!m_batchRoad) {
        BatchTaskContext context;
        CShellObjects* objects = GetShellObjects();
        // Points into the shell objects and is null without them.
        context.texts = objects ? &objects->commandLineTexts : nullptr;
        context.dataFolder = GetUserDataFolder();
        context.host = &m_batchHost;
        context.projects = &m_batchProjects;
        context.controller = &m_batchController;
        m_batchRoad = std::make_unique<CBatchRoad>(std::move(context));
    }
    return m_batchRoad.get();
}

void CWorkshopFrameHost::SetBatchCommSetup(IBatchCommSetup* comm)
{
    // Called for its effect: it makes m_batchRoad, which the next line uses without a test.
    BatchRoad();
    m_batchRoad->Context().comm = comm;
}

// Runs only the constructor, which already publishes the plug-in bridges; the window itself comes
// with Create.
std::unique_ptr<IMainWindowFrame> MakeWorkshopFrame(const MainFrameContext& context)
{
    return std::make_unique<CWorkshopFrameHost>(context);
}

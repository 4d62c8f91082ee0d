/*
 * Creates the main window, hooks it up to the running application and owns what surrounds it: the
 * registry, the bar-layout store built on it, the recent-file list and the IInstruFrame adapter.
 * Load fills the recent-file list and publishes it to the application, and Save writes it back.
 * Create builds the frame and hands it to the application's documents; Destroy undoes those links
 * before deleting it. The other window calls do nothing or return false, null or the stored
 * placement while there is no frame.
 */
#include "frame/MainFrameHost.h"

#include "frame/InstruFrame.h"

#include "app/OstraneApp.h"
#include "app/QtShellServices.h"
#include "platform/Registry.h"
#include "platform/ui/BarLayout.h"
#include "platform/ui/Documents.h"

namespace {
const QString kRegistryVersion = QStringLiteral("1.4");

// Bar layouts in the per-user settings key.
class RegistryLayoutStore : public k52::ui::LayoutStore {
public:
    explicit RegistryLayoutStore(k52::platform::Registry& registry) : m_registry(registry) {}
    std::optional<int> Read(const QString& group, const QString& name) const override
    {
        const QString text = m_registry.GetString(group, name);
        bool ok = false;
        const int value = text.toInt(&ok);
        // Empty or non-numeric text gives nullopt, so a stored 0 stays distinct from no value.
        return ok ? std::optional<int>(value) : std::nullopt;
    }
    void Write(const QString& group, const QString& name, int value) override
    {
        m_registry.WriteInt(group, name, value);
    }

private:
    // Not owned: the registry must outlive the store.
    k52::platform::Registry& m_registry;
};

// The recent-file list of the settings key, as the platform kept it.
const QString kRecentSection = QStringLiteral("Recent File List");

CActiveDocuments* AppDocuments()
{
    COstraneApp* app = GetOstraneApp();
    return app ? &app->Documents() : nullptr;
}
}  // namespace

CMainFrameHost::CMainFrameHost(MainFrameContext context, FrameNeighbours neighbours)
    : m_context(std::move(context)), m_neighbours(std::move(neighbours))
{
    // With both names empty there is no registry: Create then passes a null layout store, Load
    // reads no files and Save returns at once.
    if (!m_context.company.isEmpty() || !m_context.product.isEmpty()) {
        m_registry = std::make_unique<k52::platform::Registry>(m_context.company, m_context.product, kRegistryVersion);
        m_layoutStore = std::make_unique<RegistryLayoutStore>(*m_registry);
    }
}

CMainFrameHost::~CMainFrameHost()
{
    Destroy();
    // The list is about to die with the host, so the application must lose its pointer, but only
    // if it still points to this list.
    if (m_recentFiles && k52::ui::GetAppRecentFiles() == m_recentFiles.get())
        k52::ui::SetAppRecentFiles(nullptr);
}

void CMainFrameHost::Load(int size)
{
    m_recentFiles = std::make_unique<k52::ui::RecentFileList>(size);
    QStringList files;
    if (m_registry)
        for (int i = 1; i <= size; ++i)
            files << m_registry->GetString(kRecentSection, QStringLiteral("File%1").arg(i));
    m_recentFiles->SetFiles(files);
    k52::ui::SetAppRecentFiles(m_recentFiles.get());
    m_recentSize = size;
}

void CMainFrameHost::Save()
{
    if (!m_registry || !m_recentFiles)
        return;
    const QStringList& files = m_recentFiles->Files();
    // Every slot is written, so that a shortened list leaves no old entries behind: with size 4
    // and two files, File3 and File4 become empty.
    for (int i = 0; i < m_recentSize; ++i)
        m_registry->WriteString(kRecentSection, QStringLiteral("File%1").arg(i + 1), i < files.size() ? files.at(i) : QString());
}

bool CMainFrameHost::Create()
{
    FrameAppFlags flags;
    COstraneApp* app = GetOstraneApp();
    if (app)
        flags.automation = app->IsAutomationServer();
    auto frame = std::make_unique<CIhmMainFrame>(m_neighbours, flags, m_layoutStore.get());
    if (app)
        frame->BindSimuBarWanted(&app->Settings().simulationBarShown);
    frame->SetProgramFolder(m_context.programFolder);
    frame->SetLanguageIndex(m_context.languageIndex ? m_context.languageIndex() : 0);
    frame->SetPlacementSaver([] {
        if (COstraneApp* app = GetOstraneApp())
            app->RememberMainWindowPlacement();
    });
    frame->resize(1024, 768);
    // The frame stays local until OnCreate succeeds. On failure it is destroyed here, and neither
    // m_frame nor the documents ever point to it.
    if (!frame->OnCreate())
        return false;
    m_frame = std::move(frame);
    if (CActiveDocuments* documents = AppDocuments())
        documents->SetFrame(m_frame.get());
    return true;
}

void CMainFrameHost::Destroy()
{
    if (!m_frame)
        return;
    // The documents drop their pointer and the adapter is detached while the frame still exists;
    // deleting it first would leave both with a dangling one.
    if (CActiveDocuments* documents = AppDocuments())
        documents->SetFrame(nullptr);
    if (m_instruFrame)
        m_instruFrame->Detach();
    m_frame.reset();
}

IInstruFrame* CMainFrameHost::InstruFrame()
{
    // Kept for the host's life: the executor may hold it past the window.
    if (m_frame && !m_instruFrame)
        m_instruFrame = std::make_unique<CIhmInstruFrame>(*m_frame);
    return m_instruFrame.get();
}

void CMainFrameHost::AcceptDroppedFiles()
{
    if (m_frame)
        m_frame->setAcceptDrops(true);
}

bool CMainFrameHost::InitBarLayout()
{
    return m_frame && m_frame->InitBarLayout();
}

QWidget* CMainFrameHost::Window() const
{
    return m_frame.get();
}

void CMainFrameHost::ApplyPlacement(const WindowPlacement& placement)
{
    if (!m_frame)
        return;
    m_placement = placement;
    ApplyMainWindowPlacement(*m_frame, placement);
}

WindowPlacement CMainFrameHost::GetPlacement()
{
    // Without a window, the answer is the placement last applied, not where the user left the
    // window.
    return m_frame ? ReadWindowPlacement(*m_frame, m_placement) : m_placement;
}

std::unique_ptr<IMainWindowFrame> MakeMainFrameHost(const MainFrameContext& context)
{
    return std::make_unique<CMainFrameHost>(context, FrameNeighbours{});
}

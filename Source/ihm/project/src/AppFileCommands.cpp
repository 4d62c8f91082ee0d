/*
 * Handles the application's file-level commands: new and open project, recipient directory, print
 * set-up, About and the imports. The constructor binds each command id to a handler, and Current()
 * gives access to the latest instance made. New and open both go through CloseDocumentsForOpen,
 * which must leave no document open before they go on. A path, chosen in the dialog or given by a
 * caller, ends in OpenDocumentFile, which records the opening as a user command while it runs.
 */
#include "project/AppFileCommands.h"

#include <QFileInfo>
#include <QStringList>

#include "app/AppRecipientDirectory.h"
#include "app/OstraneApp.h"
#include "config/IhmDlgAnnuaireDestinataire.h"
#include "dev/DevBase.h"
#include "dev/DevCatalogue.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"

#include "frame/IhmMainFrame.h"
#include "instru/InstruAcqUnit.h"
#include "instru/InstruKeywords.h"
#include "instru/InstruSession.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/ProjectDocTemplate.h"

namespace {
constexpr std::uint32_t kTitleOpen = 61440;
CAppFileCommands* g_current = nullptr;
}  // namespace

CAppFileCommands::CAppFileCommands(CProjectDocTemplate& templates) : m_templates(templates)
{
    g_current = this;
    OnCommand(kCmdFileNew, [this] { OnFileNew(); });
    OnCommand(kCmdFileOpen, [this] { OnFileOpen(); });
    OnCommand(kCmdRecipientDirectory, [this] { OnRecipientDirectory(); });
    OnCommand(kCmdImportProgram, [this] { OnImportProgram(); });
    OnCommand(kCmdImportMacro, [this] { OnImportMacro(); });
    OnCommand(kCmdFilePrintSetup, [this] { OnFilePrintSetup(); });
    OnCommand(kCmdAppAbout, [this] { OnAppAbout(); });
}

CAppFileCommands::~CAppFileCommands()
{
    // With two instances alive, the later one holds the pointer; destroying the earlier one must
    // not clear it.
    if (g_current == this)
        g_current = nullptr;
}

CAppFileCommands* CAppFileCommands::Current()
{
    return g_current;
}

void CAppFileCommands::OnRecipientDirectory()
{
    CIhmMainFrame* frame = GetMainFrame();
    auto* project = frame ? dynamic_cast<CIhmFrameProjetDoc*>(frame->GetActiveDocument()) : nullptr;
    RunRecipientDirectory(GetAppRecipientDirectory(), project, frame);
}

bool CAppFileCommands::CloseDocumentsForOpen()
{
    CIhmDocManager* manager = m_templates.GetDocManager();
    CIhmMainFrame* frame = GetMainFrame();
    if (manager && !manager->GetDocuments().empty()) {
        if (frame)
            frame->Commands().Execute(kCmdEditionMode);
        // When SaveAllModified returns false nothing is closed, so the list stays non-empty and
        // the final test reports false to the caller.
        if (manager->SaveAllModified())
            manager->CloseAllDocuments();
    }
    // Runs even if documents stayed open or none was open, so a refused opening still ends the
    // remote panel.
    if (frame)
        frame->Commands().Execute(kCmdEndRemotePanel);
    return !manager || manager->GetDocuments().empty();
}

void CAppFileCommands::OnFileNew()
{
    if (!m_templates.GetDocManager())
        return;
    if (!CloseDocumentsForOpen())
        return;
    if (CIhmMainFrame* frame = GetMainFrame())
        frame->SetJauge(1, 0, false);
    RunChoixModuleSheet(0, 0);
}

void CAppFileCommands::OnFileOpen()
{
    CIhmDocManager* manager = m_templates.GetDocManager();
    if (!manager || !CloseDocumentsForOpen())
        return;
    // The chosen file opens as every other opening does, traced.
    QString path;
    // The documents are already closed here, so cancelling the chooser leaves the window without
    // one. OpenDocumentFile calls CloseDocumentsForOpen again, which then finds an empty list and
    // skips the save step.
    if (manager->PromptFileName(path, kTitleOpen, 0, true, nullptr))
        OpenDocumentFile(path);
}

namespace {

// The user-command trace unit of an opening, closed on every way out.
class OpenTraceScope {
public:
    explicit OpenTraceScope(const QString& path)
    {
        m_session = CInstruSession::Get();
        m_unit = m_session ? m_session->OpenUnit(kTraceUserCommand) : nullptr;
        if (!m_unit)
            return;
        m_unit->TraceStep(kTraceUserCommand, kInstruOpenProgram);
        m_unit->WriteText(kTraceDataIn, 0, path, "PK5_FILE");
    }
    ~OpenTraceScope()
    {
        // A unit exists only if a session gave it, so m_session needs no test of its own.
        if (m_unit)
            m_session->CloseUnit(m_unit);
    }
    OpenTraceScope(const OpenTraceScope&) = delete;
    OpenTraceScope& operator=(const OpenTraceScope&) = delete;

private:
    static constexpr int kInstruOpenProgram = 1;
    CInstruSession* m_session = nullptr;
    CInstruAcqUnit* m_unit = nullptr;
};

}  // namespace

k52::ui::Document* CAppFileCommands::OpenDocumentFile(const QString& path)
{
    // Declared first so that it is destroyed last: the unit spans the closing of the old documents
    // and each early return below.
    OpenTraceScope trace(path);
    CIhmDocManager* manager = m_templates.GetDocManager();
    if (!manager)
        return nullptr;
    CIhmMainFrame* frame = GetMainFrame();
    if (frame && frame->IsPrintPreview())
        frame->Commands().Execute(CIhmMainFrame::kCmdClosePreview);
    if (!CloseDocumentsForOpen())
        return nullptr;
    // In silent mode a missing file ends here with null, before the manager is asked; the previous
    // documents are closed by then.
    if (AppIsSilentMode() && !QFileInfo::exists(path))
        return nullptr;
    return manager->OpenDocumentFile(path);
}

CDevVexa* FirstChoiceController()
{
    CDevCatalogue* catalogue = GetDevCatalogue();
    if (!catalogue)
        return nullptr;
    for (CBaseObjet* object : catalogue->Categories().Elements()) {
        const auto* category = dynamic_cast<CDevGroupe*>(object);
        if (!category)
            continue;
        // Catalogue order decides. A reference that gives no CDevVexa is passed over: if the first
        // category yields none and the second's third member does, that member is returned.
        for (const QString& reference : category->members)
            if (auto* controller = dynamic_cast<CDevVexa*>(catalogue->FindDevice(reference, kDevKindVexa)))
                return controller;
    }
    return nullptr;
}

#include "project/AppFileCommands.h"

#include <QFileInfo>
#include <QStringList>

#include "app/OstraneApp.h"

#include "frame/IhmMainFrame.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/ProjectDocTemplate.h"

CAppFileCommands::CAppFileCommands(CProjectDocTemplate& templates) : m_templates(templates)
{
    OnCommand(kCmdFileNew, [this] { OnFileNew(); });
    OnCommand(kCmdFileOpen, [this] { OnFileOpen(); });
}

bool CAppFileCommands::CloseDocumentsForOpen()
{
    CIhmDocManager* manager = m_templates.GetDocManager();
    CIhmMainFrame* frame = GetMainFrame();
    if (manager && !manager->GetDocuments().empty()) {
        if (frame)
            frame->Commands().Execute(kCmdEditionMode);
        if (manager->SaveAllModified())
            manager->CloseAllDocuments();
    }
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
    CIhmFrameProjetDoc* document = m_templates.NewProject();
    if (!document)
        return;
    document->SetModifiedFlag();
    document->ShowFrames();
    QStringList names;
    document->CheckWorkshopMacros(names);
}

void CAppFileCommands::OnFileOpen()
{
    CIhmDocManager* manager = m_templates.GetDocManager();
    if (!manager || !CloseDocumentsForOpen())
        return;
    manager->OnFileOpen();
}

k52::ui::Document* CAppFileCommands::OpenDocumentFile(const QString& path)
{
    CIhmDocManager* manager = m_templates.GetDocManager();
    if (!manager)
        return nullptr;
    CIhmMainFrame* frame = GetMainFrame();
    if (frame && frame->IsPrintPreview())
        frame->Commands().Execute(kCmdClosePreview);
    if (!CloseDocumentsForOpen())
        return nullptr;
    if (AppIsSilentMode() && !QFileInfo::exists(path))
        return nullptr;
    return manager->OpenDocumentFile(path);
}

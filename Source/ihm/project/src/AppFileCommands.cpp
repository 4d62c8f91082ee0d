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
#include "project/IhmFrameProjetDoc.h"
#include "project/ProjectDocTemplate.h"

CAppFileCommands::CAppFileCommands(CProjectDocTemplate& templates) : m_templates(templates)
{
    OnCommand(kCmdFileNew, [this] { OnFileNew(); });
    OnCommand(kCmdFileOpen, [this] { OnFileOpen(); });
    OnCommand(kCmdRecipientDirectory, [this] { OnRecipientDirectory(); });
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
    // A program always has a controller the catalogue knows: the saved file
    // and every undo snapshot name it, and reading them back looks it up.
    if (CDevVexa* controller = FirstChoiceController()) {
        controller->SelectOperatingMode(kDocProgramFbd);
        document->ApplyController(*controller, true);
    }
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

CDevVexa* FirstChoiceController()
{
    CDevCatalogue* catalogue = GetDevCatalogue();
    if (!catalogue)
        return nullptr;
    for (CBaseObjet* object : catalogue->Categories().Elements()) {
        const auto* category = dynamic_cast<CDevGroupe*>(object);
        if (!category)
            continue;
        for (const QString& reference : category->members)
            if (auto* controller = dynamic_cast<CDevVexa*>(catalogue->FindDevice(reference, kDevKindVexa)))
                return controller;
    }
    return nullptr;
}

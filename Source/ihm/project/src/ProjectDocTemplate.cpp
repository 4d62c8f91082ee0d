#include "project/ProjectDocTemplate.h"

#include "frame/MenuBuilder.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/ProjectViews.h"

CProjectDocTemplate::~CProjectDocTemplate()
{
    Delete();
}

void CProjectDocTemplate::Create()
{
    // Until the project file format reads headers, every ".pk7" file is
    // taken for a function-block program; reading it then decides.
    AddDocTemplate(std::make_unique<CIhmDocTemplate>(
        [] { return std::make_unique<CIhmFrameProjetDoc>(); },
        [](k52::ui::Document& document) { return MakeProjectFrame(document, kViewMacro); },
        [](k52::ui::Document& document) { return MakeProjectFrame(document, kViewEdit); }, ProjectHeaderReader{}));
}

void CProjectDocTemplate::AddDocTemplate(std::unique_ptr<CIhmDocTemplate> docTemplate)
{
    if (!m_manager) {
        m_manager = std::make_unique<CIhmDocManager>();
        k52::ui::SetDocManager(m_manager.get());
    }
    if (!m_template)
        m_template = docTemplate.get();
    m_manager->AddDocTemplate(std::move(docTemplate));
}

CIhmFrameProjetDoc* CProjectDocTemplate::NewProject()
{
    k52::ui::Document* document = m_template ? m_template->OpenDocumentFile(QString(), true) : nullptr;
    return dynamic_cast<CIhmFrameProjetDoc*>(document);
}

IShellDocument* CProjectDocTemplate::CreateNewDocument()
{
    return NewProject();
}

void CProjectDocTemplate::Delete()
{
    if (!m_manager)
        return;
    m_manager->CloseAllDocuments();
    if (k52::ui::GetDocManager() == m_manager.get())
        k52::ui::SetDocManager(nullptr);
    m_template = nullptr;
    m_manager.reset();
}

void SetDocDefaultTitle(k52::ui::Document& document)
{
    if (k52::ui::DocTemplate* docTemplate = document.GetDocTemplate())
        docTemplate->SetDefaultTitle(document);
}

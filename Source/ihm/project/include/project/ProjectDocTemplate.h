// The application's document manager and its one template of project
// documents, made at start-up and deleted at the end of shut-down.
#pragma once

#include <memory>

#include "app/ShellNeighbours.h"
#include "frame/IhmDocTemplate.h"

class CIhmFrameProjetDoc;

class CProjectDocTemplate : public IDocTemplate {
public:
    CProjectDocTemplate() = default;
    ~CProjectDocTemplate() override;
    CProjectDocTemplate(const CProjectDocTemplate&) = delete;
    CProjectDocTemplate& operator=(const CProjectDocTemplate&) = delete;

    // The template of resource 247: project documents, each in a macro frame
    // and an edit frame of the main window.
    void Create() override;
    IShellDocument* CreateNewDocument() override;
    void LeaveSessions() override;
    void CloseOpenDocuments() override;
    void Delete() override;

    // Makes the document manager on first use (it becomes the program's),
    // then adds the template to it.
    void AddDocTemplate(std::unique_ptr<CIhmDocTemplate> docTemplate);
    CIhmDocManager* GetDocManager() const { return m_manager.get(); }
    CIhmDocTemplate* GetTemplate() const { return m_template; }
    // A new empty project, not yet shown; null without template or when it
    // cannot be made.
    CIhmFrameProjetDoc* NewProject();

private:
    std::unique_ptr<CIhmDocManager> m_manager;
    CIhmDocTemplate* m_template = nullptr;
};

// Gives the document the default title of its template ("SansTitre" and a
// number), when it has one.
void SetDocDefaultTitle(k52::ui::Document& document);

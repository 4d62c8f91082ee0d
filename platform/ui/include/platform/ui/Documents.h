// Documents, their views and frames, the templates that make them and the
// document manager that owns the templates: the document/view framework of
// the program, on Qt Widgets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/ui/Commands.h"

namespace k52::ui {

class DocTemplate;
class View;

class Document : public CommandTarget {
public:
    virtual ~Document();

    // The path, title and modified flag; a document that keeps them itself
    // (the program's project document) overrides all six.
    virtual const QString& GetPathName() const { return m_path; }
    virtual void SetPathName(const QString& path) { m_path = path; }
    virtual const QString& GetTitle() const { return m_title; }
    virtual void SetTitle(const QString& title) { m_title = title; }
    virtual bool IsModified() const { return m_modified; }
    virtual void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    DocTemplate* GetDocTemplate() const { return m_template; }

    // The views in the order they were added.
    const std::vector<View*>& GetViews() const { return m_views; }
    void AddView(View* view);
    void RemoveView(View* view);

    virtual bool OnNewDocument() { return true; }
    virtual bool OnOpenDocument(const QString& path) = 0;
    virtual bool OnSaveDocument(const QString& path) = 0;
    // The template is closing the document: it and its frames are destroyed
    // right after.
    virtual void OnCloseDocument() {}
    // Asks whether to save a modified document (Yes, No, Cancel) and saves on
    // Yes; false when the user cancelled or the save failed.
    virtual bool SaveModified();
    // Saves under the path, asking one when it has none or `replace` is set.
    bool DoSave(bool replace);

private:
    friend class DocTemplate;
    QString m_path;
    QString m_title;
    bool m_modified = false;
    DocTemplate* m_template = nullptr;
    std::vector<View*> m_views;
};

// A view of a document; its kind tells the program which view it is.
class View : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr) : QWidget(parent) {}
    ~View() override;

    Document* GetDocument() const { return m_document; }
    void SetDocument(Document* document);
    virtual std::uint32_t GetViewKind() const { return 0; }
    virtual void OnInitialUpdate() {}
    // A message that the frame posts to the views (a refresh, for one).
    virtual void OnFrameMessage(unsigned /*message*/, std::uintptr_t /*wParam*/, std::intptr_t /*lParam*/) {}
    // The frame that holds the view (its top-level parent below the client).
    QWidget* GetParentFrame() const;

private:
    friend class Document;
    Document* m_document = nullptr;
};

// Makes one kind of document, its frames and views; owns its documents.
class DocTemplate {
public:
    // The platform's answers of MatchDocType.
    enum Confidence { kNoAttempt, kMaybeAttemptForeign, kMaybeAttemptNative, kYesAttemptForeign,
                      kYesAttemptNative, kYesAlreadyOpen };
    // Fields of the document string.
    enum DocString { kWindowTitle, kDocName, kFileNewName, kFilterName, kFilterExt, kRegFileTypeId,
                     kRegFileTypeName };

    using DocumentFactory = std::function<std::unique_ptr<Document>()>;

    explicit DocTemplate(DocumentFactory factory) : m_factory(std::move(factory)) {}
    virtual ~DocTemplate();

    virtual QString GetDocString(DocString index) const;
    void SetDocString(const QString& text) { m_docString = text; }

    // Extension against the filter extension, or the document already open.
    virtual Confidence MatchDocType(const QString& path, Document*& match);
    virtual Document* CreateNewDocument();
    // The default title of an untitled document: the document name and a
    // number counted by the template.
    void SetDefaultTitle(Document& document);
    // The frame of a new document; null when it cannot be made.
    virtual QWidget* CreateNewFrame(Document& document, QWidget* other) = 0;
    // Gives the frame and its views their first update; shows it when asked.
    virtual void InitialUpdateFrame(QWidget& frame, Document& document, bool makeVisible);
    // A new untitled document (empty path) or the file; null on failure.
    virtual Document* OpenDocumentFile(const QString& path, bool makeVisible);

    std::vector<Document*> GetDocuments() const;
    void CloseDocument(Document* document);
    void CloseAllDocuments();
    // Files opened through the template are remembered here.
    void SetOpenedCallback(std::function<void(const QString&)> opened) { m_opened = std::move(opened); }

private:
    DocumentFactory m_factory;
    QString m_docString;
    std::vector<std::unique_ptr<Document>> m_documents;
    std::function<void(const QString&)> m_opened;
    int m_untitled = 0;
};

// The most recently used files, newest first, at most `size`.
class RecentFileList {
public:
    explicit RecentFileList(int size = 4) : m_size(size) {}
    void Add(const QString& path);
    void Remove(int index);
    const QStringList& Files() const { return m_files; }
    void SetFiles(const QStringList& files);

private:
    int m_size;
    QStringList m_files;
};

class DocManager {
public:
    virtual ~DocManager() = default;

    void AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
    std::vector<DocTemplate*> GetTemplates() const;

    // Asks for a file name; false when the user cancelled.
    virtual bool DoPromptFileName(QString& fileName, std::uint32_t title, unsigned flags, bool open,
                                  DocTemplate* docTemplate) = 0;
    virtual void OnFileNew();
    void OnFileOpen();
    // Opens the file with the template that claims it best; null when none
    // does or the document could not be read.
    Document* OpenDocumentFile(const QString& path);
    // Asks every modified document; false when the user cancelled.
    bool SaveAllModified();
    void CloseAllDocuments();
    std::vector<Document*> GetDocuments() const;

    // The application's list when it keeps one, else the manager's own.
    RecentFileList& RecentFiles();

private:
    std::vector<std::unique_ptr<DocTemplate>> m_templates;
    RecentFileList m_recent;
};

// The manager that the documents ask for file names (the application's).
void SetDocManager(DocManager* manager);
DocManager* GetDocManager();

// Closes the document through its template once the caller has returned
// (a frame's close box or a menu command is still on the stack), when the
// manager still holds the template and the template the document.
void CloseDocumentLater(Document* document);

// The application's recent-file list, loaded from its settings at start-up
// before any manager exists; null when the application keeps none.
void SetAppRecentFiles(RecentFileList* list);
RecentFileList* GetAppRecentFiles();
// The list the menus show: the application's, else the manager's; null
// without either.
RecentFileList* CurrentRecentFiles();

}  // namespace k52::ui

/*
 * Opens, saves and closes documents and keeps the list of recent files. The manager owns the
 * templates, a template owns its documents, and a document and its views point at each other
 * without owning. To open a path, the manager asks each template how well it fits; the best one
 * creates the document and its frame, loads the file, then updates the views and shows the frame.
 * Closing goes the other way: the document leaves its template's list, its frames are deleted, and
 * the document goes last. The manager and the application's recent list are reached through two
 * process-wide pointers.
 */
#include "platform/ui/Documents.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"

namespace k52::ui {

namespace {
// Neither pointer is owned: the object must live as long as it is set here.
DocManager* g_manager = nullptr;
RecentFileList* g_appRecentFiles = nullptr;
constexpr std::uint32_t kSaveAsTitle = 61441;

// An empty first path matches nothing, so untitled documents are never found by path. The
// comparison heeds case and does not follow links.
bool SamePath(const QString& a, const QString& b)
{
    return !a.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}
}  // namespace

void SetDocManager(DocManager* manager)
{
    g_manager = manager;
}

DocManager* GetDocManager()
{
    return g_manager;
}

void SetAppRecentFiles(RecentFileList* list)
{
    g_appRecentFiles = list;
}

RecentFileList* GetAppRecentFiles()
{
    return g_appRecentFiles;
}

// Null when neither a list nor a manager has been set, so callers have to check.
RecentFileList* CurrentRecentFiles()
{
    if (g_appRecentFiles)
        return g_appRecentFiles;
    return g_manager ? &g_manager->RecentFiles() : nullptr;
}

Document::~Document()
{
    // The views outlive their document by a moment: they forget it.
    for (View* view : m_views)
        view->m_document = nullptr;
}

// Touches only the document's list. View::SetDocument also sets the view's own pointer, and is the
// call that keeps both sides in step.
void Document::AddView(View* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void Document::RemoveView(View* view)
{
    std::erase(m_views, view);
}

// True means the caller may go on: nothing to save, saved, or the person said no. Cancel and a
// failed save both give false.
bool Document::SaveModified()
{
    if (!IsModified())
        return true;
    const QString name = GetTitle().isEmpty() ? QFileInfo(GetPathName()).fileName() : GetTitle();
    const int answer = k52::platform::AppMessageBox(GetStandardTexts().askToSave.arg(name),
                                                    k52::platform::kMbYesNoCancel | k52::platform::kMbIconExclamation);
    if (answer == k52::platform::kAnswerCancel)
        return false;
    if (answer == k52::platform::kAnswerYes)
        return DoSave(false);
    return true;
}

// With `replace` a name is asked for even if the document has one.
bool Document::DoSave(bool replace)
{
    QString path = GetPathName();
    if (path.isEmpty() || replace) {
        if (!g_manager)
            return false;
        // Goes in as the suggestion and comes back as the chosen path.
        QString name = path.isEmpty() ? GetTitle() : path;
        if (!g_manager->DoPromptFileName(name, kSaveAsTitle, 0, false, m_template))
            return false;
        path = name;
    }
    // Path, title and flag change only after the write succeeded: a failed save leaves the
    // document modified under its old name.
    if (!OnSaveDocument(path))
        return false;
    SetPathName(path);
    SetTitle(QFileInfo(path).fileName());
    SetModifiedFlag(false);
    return true;
}

// The pointer is null here if the document went first, as its destructor clears it.
View::~View()
{
    if (m_document)
        m_document->RemoveView(this);
}

void View::SetDocument(Document* document)
{
    if (m_document && m_document != document)
        m_document->RemoveView(this);
    m_document = document;
    if (document)
        document->AddView(this);
}

// A sub-window of an MDI area is not a window to the toolkit, hence the test by class name. The
// search starts at the parent, so a view without one has no frame.
QWidget* View::GetParentFrame() const
{
    QWidget* frame = parentWidget();
    while (frame && !frame->isWindow() && !frame->inherits("QMdiSubWindow"))
        frame = frame->parentWidget();
    return frame;
}

DocTemplate::~DocTemplate() = default;

// The fields are separated by line feeds and counted from 0: of "A\nB\nC", index 1 is "B". A field
// that is not there gives an empty string.
QString DocTemplate::GetDocString(DocString index) const
{
    return m_docString.section(QLatin1Char('\n'), index, index);
}

// `match` is set only for a document already open. A path with another extension still counts as
// foreign, not as no attempt, so a template can be chosen for any path.
DocTemplate::Confidence DocTemplate::MatchDocType(const QString& path, Document*& match)
{
    match = nullptr;
    for (const auto& document : m_documents)
        if (SamePath(document->GetPathName(), path)) {
            match = document.get();
            return kYesAlreadyOpen;
        }
    const QString extension = GetDocString(kFilterExt);
    if (!extension.isEmpty() && path.endsWith(extension, Qt::CaseInsensitive))
        return kYesAttemptNative;
    return kYesAttemptForeign;
}

// The template keeps the ownership; the pointer returned is good until the document is closed.
Document* DocTemplate::CreateNewDocument()
{
    std::unique_ptr<Document> document = m_factory ? m_factory() : nullptr;
    if (!document)
        return nullptr;
    document->m_template = this;
    m_documents.push_back(std::move(document));
    return m_documents.back().get();
}

void DocTemplate::InitialUpdateFrame(QWidget& frame, Document& document, bool makeVisible)
{
    // Updated before the frame is shown, so that it does not appear with views not yet filled.
    for (View* view : document.GetViews())
        if (view->GetParentFrame() == &frame || frame.isAncestorOf(view))
            view->OnInitialUpdate();
    if (makeVisible)
        frame.show();
}

// The frame is made before the document is loaded, so its views may already be attached while the
// file is read. Each failure after the creation goes through CloseDocument, which removes the
// frame along with the document.
Document* DocTemplate::OpenDocumentFile(const QString& path, bool makeVisible)
{
    Document* document = CreateNewDocument();
    if (!document)
        return nullptr;
    QWidget* frame = CreateNewFrame(*document, nullptr);
    if (!frame) {
        CloseDocument(document);
        return nullptr;
    }
    if (path.isEmpty()) {
        SetDefaultTitle(*document);
        if (!document->OnNewDocument()) {
            CloseDocument(document);
            return nullptr;
        }
    } else {
        if (!document->OnOpenDocument(path)) {
            CloseDocument(document);
            return nullptr;
        }
        // Done only after the file loaded: a file that failed to open does not reach the recent
        // list.
        document->SetPathName(path);
        document->SetTitle(QFileInfo(path).fileName());
        if (m_opened)
            m_opened(path);
    }
    InitialUpdateFrame(*frame, *document, makeVisible);
    return document;
}

void DocTemplate::SetDefaultTitle(Document& document)
{
    // Counts up before use: with the name "Doc" the first is "Doc1", the next "Doc2".
    document.SetTitle(GetDocString(kDocName) + QString::number(++m_untitled));
}

// A copy, so a caller may close documents while walking it; the pointers to those closed are then
// dead.
std::vector<Document*> DocTemplate::GetDocuments() const
{
    std::vector<Document*> documents;
    for (const auto& document : m_documents)
        documents.push_back(document.get());
    return documents;
}

void DocTemplate::CloseDocument(Document* document)
{
    const auto owned = [document](const auto& candidate) { return candidate.get() == document; };
    // Compares addresses only, so a document already closed is ignored without being touched.
    if (std::find_if(m_documents.begin(), m_documents.end(), owned) == m_documents.end())
        return;
    document->OnCloseDocument();
    // The closing steps may have changed the list: look again.
    const auto found = std::find_if(m_documents.begin(), m_documents.end(), owned);
    if (found == m_documents.end())
        return;
    // Out of the list before its frames are deleted: a second call for this document from their
    // destructors finds nothing to close.
    std::unique_ptr<Document> closing = std::move(*found);
    m_documents.erase(found);
    // The frames go with their document, first: their views point into the
    // document's objects until they are gone.
    std::vector<QPointer<QWidget>> frames;
    // Collected first, as deleting a frame destroys views, which take themselves off the list
    // walked here. Two views in one frame give it twice; after the first delete the other pointer
    // is null.
    for (View* view : closing->GetViews())
        if (QWidget* frame = view->GetParentFrame())
            frames.emplace_back(frame);
    for (const QPointer<QWidget>& frame : frames)
        delete frame.data();
    closing.reset();
}

void DocTemplate::CloseAllDocuments()
{
    while (!m_documents.empty())
        CloseDocument(m_documents.back().get());
}

void RecentFileList::Add(const QString& path)
{
    // A copy: the caller may name the file by an entry of this very list,
    // which the removals below shift onto another file.
    const QString added = path;
    // Backwards, so a removal does not shift entries still to be looked at.
    for (qsizetype i = m_files.size() - 1; i >= 0; --i)
        if (SamePath(m_files.at(i), added))
            m_files.removeAt(i);
    m_files.prepend(added);
    while (m_files.size() > m_size)
        m_files.removeLast();
}

void RecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_files.size())
        m_files.removeAt(index);
}

void RecentFileList::SetFiles(const QStringList& files)
{
    m_files.clear();
    // Added oldest first, as they were opened: a file that the stored list
    // (a settings file anyone may have written) names twice keeps its first
    // place, and the newest `m_size` stay.
    for (auto file = files.crbegin(); file != files.crend(); ++file)
        if (!file->isEmpty())
            Add(*file);
}

void DocManager::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate)
{
    // The list is looked up at each call, so one set later with SetAppRecentFiles is used too. The
    // callback holds `this`: the manager must outlive its use.
    docTemplate->SetOpenedCallback([this](const QString& path) { RecentFiles().Add(path); });
    m_templates.push_back(std::move(docTemplate));
}

RecentFileList& DocManager::RecentFiles()
{
    return g_appRecentFiles ? *g_appRecentFiles : m_recent;
}

std::vector<DocTemplate*> DocManager::GetTemplates() const
{
    std::vector<DocTemplate*> templates;
    for (const auto& docTemplate : m_templates)
        templates.push_back(docTemplate.get());
    return templates;
}

void DocManager::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(QString(), true);
}

void DocManager::OnFileOpen()
{
    QString name;
    if (DoPromptFileName(name, 61440, 0, true, nullptr))
        OpenDocumentFile(name);
}

// An open document ends the search at once, whichever template holds it. Otherwise the highest
// confidence wins, and between equals the template added first, as only a greater one replaces it.
Document* DocManager::OpenDocumentFile(const QString& path)
{
    DocTemplate* best = nullptr;
    DocTemplate::Confidence bestConfidence = DocTemplate::kNoAttempt;
    for (const auto& docTemplate : m_templates) {
        Document* open = nullptr;
        const DocTemplate::Confidence confidence = docTemplate->MatchDocType(path, open);
        if (confidence == DocTemplate::kYesAlreadyOpen)
            return open;
        if (confidence > bestConfidence) {
            bestConfidence = confidence;
            best = docTemplate.get();
        }
    }
    return best ? best->OpenDocumentFile(path, true) : nullptr;
}

// Stops at the first cancel or failed save; the documents saved before it stay saved.
bool DocManager::SaveAllModified()
{
    for (Document* document : GetDocuments())
        if (!document->SaveModified())
            return false;
    return true;
}

// Does not call SaveAllModified: a caller that wants the person asked does so beforehand.
void DocManager::CloseAllDocuments()
{
    for (const auto& docTemplate : m_templates)
        docTemplate->CloseAllDocuments();
}

std::vector<Document*> DocManager::GetDocuments() const
{
    std::vector<Document*> documents;
    for (const auto& docTemplate : m_templates)
        for (Document* document : docTemplate->GetDocuments())
            documents.push_back(document);
    return documents;
}

// Closing deletes the frames, so a view that asks for it from its own event handler has to return
// first; the event loop does the closing afterwards.
void CloseDocumentLater(Document* document)
{
    DocTemplate* docTemplate = document ? document->GetDocTemplate() : nullptr;
    if (!docTemplate)
        return;
    QTimer::singleShot(0, [docTemplate, document] {
        DocManager* manager = GetDocManager();
        if (!manager)
            return;
        // Template and document may both be gone by now. Their pointers are only compared with the
        // living ones until they are found there.
        const auto templates = manager->GetTemplates();
        if (std::find(templates.begin(), templates.end(), docTemplate) == templates.end())
            return;
        const auto documents = docTemplate->GetDocuments();
        if (std::find(documents.begin(), documents.end(), document) != documents.end())
            docTemplate->CloseDocument(document);
    });
}

}  // namespace k52::ui

/*
 * Fills the file dialog from the document templates' filter strings, and adapts one template to
 * projects that have two frames and can be imported. Opening goes through the base template, with
 * CreateNewDocument and CreateNewFrame supplying the document and its windows. ImportDocument
 * wraps that same opening in m_importMode, which CreateNewDocument passes on to the document, then
 * rearranges the frames.
 */
#include "frame/IhmDocTemplate.h"

#include <QDir>

#include "app/BaseRessources.h"
#include "app/QtShellServices.h"
#include "frame/MenuBuilder.h"
#include "platform/MessageBox.h"
#include "platform/ui/ModalRun.h"

namespace {
constexpr int kMaxPath = 260;
constexpr int kFunctionBlockProgram = 2;

// A template's filter: its name and "*" + its extension, when both exist.
bool TemplateFilter(const k52::ui::DocTemplate& docTemplate, k52::ui::FileFilter& filter, QString& extension)
{
    filter.name = docTemplate.GetDocString(k52::ui::DocTemplate::kFilterName);
    extension = docTemplate.GetDocString(k52::ui::DocTemplate::kFilterExt);
    if (filter.name.isEmpty() || extension.isEmpty())
        return false;
    // The extension is expected to carry its dot: ".abc" gives the pattern "*.abc" here, and
    // PromptFileName drops the first character to get the default suffix "abc".
    filter.pattern = QLatin1Char('*') + extension;
    return true;
}
}  // namespace

bool CIhmDocManager::PromptFileName(QString& fileName, std::uint32_t title, unsigned, bool open,
                                    k52::ui::DocTemplate* docTemplate)
{
    k52::ui::FileChoice choice;
    choice.open = open;
    choice.title = LoadShellString(title);
    const auto append = [&choice](const k52::ui::DocTemplate& candidate) {
        k52::ui::FileFilter filter;
        QString extension;
        if (!TemplateFilter(candidate, filter, extension))
            return;
        // The first template with a usable filter decides the suffix; later ones only add their
        // filter.
        if (choice.defaultSuffix.isEmpty())
            choice.defaultSuffix = extension.mid(1);
        choice.filters.append(filter);
    };
    if (docTemplate) {
        append(*docTemplate);
    } else {
        // Templates that share a filter name give one line in the dialog, the first one's.
        QStringList seen;
        for (k52::ui::DocTemplate* candidate : GetTemplates()) {
            const QString name = candidate->GetDocString(k52::ui::DocTemplate::kFilterName);
            if (seen.contains(name))
                continue;
            seen << name;
            append(*candidate);
        }
    }
    if (open) {
        choice.filters.prepend({LoadShellString(41613), QStringLiteral("*.pk7;*.pk5")});
        choice.filters.append({LoadShellString(41809), QStringLiteral("*.pk5")});
    }
    choice.filters.append({LoadShellString(61442), QStringLiteral("*.*")});
    // The template's filter counted before the combined one: the first line.
    choice.selectedFilter = 1;
    choice.fileName = fileName.left(kMaxPath);
    choice.initialFolder = QDir::currentPath();
    if (!k52::ui::ChooseFile(choice))
        return false;
    // Written only once a file is chosen, so a cancelled dialog leaves the caller's name as it
    // was.
    fileName = choice.fileName;
    return true;
}

void CIhmDocManager::OnFileNew()
{
    const std::vector<k52::ui::DocTemplate*> templates = GetTemplates();
    if (templates.empty()) {
        k52::platform::AppMessageBox(LoadShellString(61700), k52::platform::kMbOk);
        return;
    }
    // An empty path asks for a new document. Only the first template is used, so the order in
    // which templates are registered decides what New creates.
    templates.front()->OpenDocumentFile(QString(), true);
}

CIhmDocTemplate::CIhmDocTemplate(DocumentFactory documents, FrameFactory macroFrame, FrameFactory editFrame,
                                 ProjectHeaderReader readHeader)
    : k52::ui::DocTemplate(std::move(documents)),
      m_macroFrame(std::move(macroFrame)),
      m_editFrame(std::move(editFrame)),
      m_readHeader(std::move(readHeader))
{
    LoadTemplate();
}

void CIhmDocTemplate::LoadTemplate()
{
    SetDocString(LoadShellString(kResource));
}

// Only a native match from the base class is looked at again, using the project header. A valid
// header of type 2 stays native; an invalid one, or one of type 3, turns the answer into foreign.
// Without a header reader the default header passes the test, so the base answer stands.
k52::ui::DocTemplate::Confidence CIhmDocTemplate::MatchDocType(const QString& path, k52::ui::Document*& match)
{
    const Confidence confidence = k52::ui::DocTemplate::MatchDocType(path, match);
    if (confidence != kYesAttemptNative)
        return confidence;
    const ProjectFileHeader header = m_readHeader ? m_readHeader(path) : ProjectFileHeader{true, kFunctionBlockProgram};
    return header.valid && header.programType == kFunctionBlockProgram ? kYesAttemptNative : kYesAttemptForeign;
}

k52::ui::Document* CIhmDocTemplate::CreateNewDocument()
{
    k52::ui::Document* document = k52::ui::DocTemplate::CreateNewDocument();
    // The flag is set in both cases, so a document created outside an import is told so
    // explicitly. A null document or one without the interface fails the cast and is returned
    // unchanged.
    if (auto* importable = dynamic_cast<IImportableDocument*>(document))
        importable->SetImportDocument(m_importMode != 0);
    return document;
}

QWidget* CIhmDocTemplate::CreateNewFrame(k52::ui::Document& document, QWidget*)
{
    // The macro frame is made and initialised before the edit frame, and only the edit frame is
    // returned. The caller therefore never receives the macro frame, which has to be reached
    // through the document's views, as ImportDocument does.
    if (QWidget* macro = m_macroFrame ? m_macroFrame(document) : nullptr)
        InitialUpdateFrame(*macro, document, false);
    QWidget* edit = m_editFrame ? m_editFrame(document) : nullptr;
    if (edit)
        InitialUpdateFrame(*edit, document, false);
    return edit;
}

k52::ui::Document* CIhmDocTemplate::OpenDocumentFile(const QString& path, bool)
{
    // The caller's flag is ignored: even OnFileNew's true reaches the base class as false.
    return k52::ui::DocTemplate::OpenDocumentFile(path, false);
}

k52::ui::Document* CIhmDocTemplate::ImportDocument(const QString& path)
{
    // Raised before the opening because CreateNewDocument reads it, and lowered at the end so that
    // later documents are not marked as imports.
    m_importMode = 1;
    k52::ui::Document* document = OpenDocumentFile(path, false);
    if (document) {
        const std::vector<k52::ui::View*> views = document->GetViews();
        for (k52::ui::View* view : views) {
            QWidget* frame = view->GetParentFrame();
            const std::uint32_t kind = view->GetViewKind();
            if (frame && (kind == kViewFrontFace || kind == kViewPreview || kind == kViewMacro
                          || kind == kViewSupervision))
                frame->hide();
            if (const auto* edit = dynamic_cast<const IEditViewPlacement*>(view); edit && frame) {
                // A placement of length zero counts as none saved. A real one is applied before
                // the frame's update, which this time gets true where CreateNewFrame gave false.
                const WindowPlacement* placement = edit->GetSavedPlacement();
                if (placement && placement->length != 0)
                    ApplyWindowPlacement(*frame, *placement);
                InitialUpdateFrame(*frame, *document, true);
            }
        }
    }
    m_importMode = 0;
    return document;
}

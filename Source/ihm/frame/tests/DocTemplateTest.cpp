// The project prompts, the program-type check and importing.
#include <gtest/gtest.h>

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>

#include "frame/IhmMainFrame.h"

#include "FrameTestSupport.h"
#include "frame/IhmDocTemplate.h"
#include "frame/MenuBuilder.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;

namespace doc_template_test {
// Opening and saving succeed without touching the disk, so the tests can use paths that do not
// exist. The import mark is kept for them to read.
class ProjectDocument : public Document, public IImportableDocument {
public:
    bool OnOpenDocument(const QString&) override { return true; }
    bool OnSaveDocument(const QString&) override { return true; }
    void SetImportDocument(bool value) override { imported = value; }
    bool imported = false;
};

// Reports the kind it was made with, by which the tests tell a document's frames apart.
class KindView : public View {
public:
    explicit KindView(std::uint32_t kind) : m_kind(kind) {}
    std::uint32_t GetViewKind() const override { return m_kind; }

private:
    std::uint32_t m_kind;
};

// Edit and macro views carry the saved placement of their frame.
class PlacedView : public KindView, public IEditViewPlacement {
public:
    using KindView::KindView;
    const WindowPlacement* GetSavedPlacement() const override { return &placement; }
    WindowPlacement placement{0};
};

struct TemplateFixture : ::testing::Test {
    // Runs before the members are destroyed, so the documents close while the area and the headers
    // still exist. The chooser is taken out because it is set outside the fixture and may hold
    // references to a finished test's locals.
    ~TemplateFixture() override
    {
        manager.CloseAllDocuments();
        SetFileChooser(nullptr);
    }

    // Starts hidden, so that a frame seen later was shown by someone after this. The area becomes
    // the parent of the sub-window, which holds the view.
    QMdiSubWindow* Frame(Document& document, View* view)
    {
        view->SetDocument(&document);
        QMdiSubWindow* frame = area.addSubWindow(view);
        frame->hide();
        return frame;
    }

    // Registers a template whose callbacks make the document, the macro frame with its side
    // frames, the edit frame and the file's header. A path not entered in headers reads as {true,
    // 2}, so a test enters only the files that should differ. The manager owns the template; the
    // pointer returned is valid as long as the manager keeps it.
    CIhmDocTemplate* AddTemplate()
    {
        auto docTemplate = std::make_unique<CIhmDocTemplate>(
            [] { return std::make_unique<ProjectDocument>(); },
            [this](Document& document) {
                QWidget* macro = Frame(document, new PlacedView(kViewMacro));
                // The other frames of a project, which an import hides.
                for (std::uint32_t kind : {kViewFrontFace, kViewPreview, kViewSupervision})
                    Frame(document, new KindView(kind))->show();
                return macro;
            },
            [this](Document& document) { return Frame(document, new PlacedView(kViewEdit)); },
            [this](const QString& path) { return headers.count(path) ? headers[path] : ProjectFileHeader{true, 2}; });
        CIhmDocTemplate* raw = docTemplate.get();
        manager.AddDocTemplate(std::move(docTemplate));
        return raw;
    }

    QApplication& app = FrameTestApp();
    // Declared after app, since Qt allows no widget before the application, and before manager, so
    // that it outlives it.
    QMdiArea area;
    CIhmDocManager manager;
    std::map<QString, ProjectFileHeader> headers;
    k52::platform::ScriptedMessageHost host;
    // Declared after host, so that it ends before the host it refers to.
    k52::platform::MessageHostScope scope{host};
};

QStringList Patterns(const FileChoice& choice)
{
    QStringList patterns;
    for (const FileFilter& filter : choice.filters)
        patterns << filter.pattern;
    return patterns;
}
}  // namespace
using namespace doc_template_test;

TEST_F(TemplateFixture, OpenListsFourFiltersAndSaveTwoWithTheProjectSuffix)
{
    AddTemplate();
    FileChoice seen;
    SetFileChooser([&](FileChoice& choice) {
        // Copied before the answer is written, so seen holds what the prompt proposed and not what
        // was chosen.
        seen = choice;
        choice.fileName = QStringLiteral("/tmp/essai");
        return true;
    });
    QString name;
    ASSERT_TRUE(manager.PromptFileName(name, 61440, CIhmDocManager::kFileMustExist, true, nullptr));
    EXPECT_EQ(Patterns(seen), (QStringList{QStringLiteral("*.pk7;*.pk5"), QStringLiteral("*.pk7"),
                                           QStringLiteral("*.pk5"), QStringLiteral("*.*")}));
    EXPECT_EQ(seen.filters[0].name, QStringLiteral("Document Halvorn (.pk7; .pk5)"));
    EXPECT_EQ(seen.filters[1].name, QStringLiteral("Document vexa soft (.pk7)"));
    EXPECT_EQ(seen.selectedFilter, 1);
    EXPECT_EQ(seen.title, QStringLiteral("Ouvrir"));

    QString saved = QStringLiteral("projet");
    ASSERT_TRUE(manager.PromptFileName(saved, 61441, 0, false, nullptr));
    EXPECT_EQ(Patterns(seen), (QStringList{QStringLiteral("*.pk7"), QStringLiteral("*.*")}));
    EXPECT_EQ(seen.fileName, QStringLiteral("projet"));  // the caller's text to start with
    // The chooser answered "/tmp/essai" without a suffix; the prompt added the one of the project.
    EXPECT_EQ(saved, QStringLiteral("/tmp/essai.pk7"));
    EXPECT_EQ(seen.initialFolder, QDir::currentPath());

    // A cancelled choice must return false and leave the caller's name as it was.
    SetFileChooser([](FileChoice&) { return false; });
    QString kept = QStringLiteral("avant");
    EXPECT_FALSE(manager.PromptFileName(kept, 61440, 0, true, nullptr));
    EXPECT_EQ(kept, QStringLiteral("avant"));
}

// No template is added here. The scripted host takes the message, so that the test can count it
// and read its text.
TEST_F(TemplateFixture, NewWithoutTemplateShowsTheCannotCreateMessage)
{
    manager.OnFileNew();
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text, QStringLiteral("Impossible de créer un document vide."));
    EXPECT_TRUE(manager.GetDocuments().empty());
}

// Foreign are program type 1, the header {false, 0} and the .pk5 file, the last although its
// header is the default {true, 2}: there the suffix decides. Only the .pk7 with the default header
// is native.
TEST_F(TemplateFixture, AProjectOfAnotherProgramTypeIsForeignAnUnreadableOneNative)
{
    CIhmDocTemplate* docTemplate = AddTemplate();
    headers[QStringLiteral("/p/ladder.pk7")] = {true, 1};
    headers[QStringLiteral("/p/broken.pk7")] = {false, 0};
    Document* match = nullptr;
    EXPECT_EQ(docTemplate->MatchDocType(QStringLiteral("/p/ladder.pk7"), match), DocTemplate::kYesAttemptForeign);
    EXPECT_EQ(docTemplate->MatchDocType(QStringLiteral("/p/broken.pk7"), match), DocTemplate::kYesAttemptForeign);
    EXPECT_EQ(docTemplate->MatchDocType(QStringLiteral("/p/missing.pk7"), match), DocTemplate::kYesAttemptNative);
    EXPECT_EQ(docTemplate->MatchDocType(QStringLiteral("/p/old.pk5"), match), DocTemplate::kYesAttemptForeign);
}

TEST_F(TemplateFixture, OpeningNeverShowsTheFramesButRemembersTheFile)
{
    CIhmDocTemplate* docTemplate = AddTemplate();
    Document* document = docTemplate->OpenDocumentFile(QStringLiteral("/p/a.pk7"), true);
    ASSERT_TRUE(document);
    for (View* view : document->GetViews()) {
        if (view->GetViewKind() == kViewEdit || view->GetViewKind() == kViewMacro) {
            // isHidden rather than isVisible: the area is not shown in this test, so isVisible
            // would be false for any frame and prove nothing. The side frames are left out because
            // the fixture shows them itself.
            EXPECT_TRUE(view->GetParentFrame()->isHidden());
        }
    }
    EXPECT_EQ(manager.RecentFiles().Files(), QStringList{QStringLiteral("/p/a.pk7")});
    EXPECT_FALSE(static_cast<ProjectDocument*>(document)->imported);
}

TEST_F(TemplateFixture, ImportHidesTheSideFramesShowsTheEditFramesAndMarksTheDocument)
{
    CIhmDocTemplate* docTemplate = AddTemplate();
    // A child is visible only when its parents are; without this the edit and macro frames could
    // not pass the check below.
    area.show();
    Document* document = docTemplate->ImportDocument(QStringLiteral("/p/b.pk7"));
    ASSERT_TRUE(document);
    EXPECT_TRUE(static_cast<ProjectDocument*>(document)->imported);
    EXPECT_FALSE(docTemplate->IsImporting());
    for (View* view : document->GetViews()) {
        const bool shown = view->GetViewKind() == kViewEdit || view->GetViewKind() == kViewMacro;
        // The side frames were shown when they were made, so finding them invisible proves that
        // the import hid them. The kind is printed in hexadecimal on failure.
        EXPECT_EQ(view->GetParentFrame()->isVisible(), shown) << std::hex << view->GetViewKind();
    }
    // An ordinary opening after an import must not inherit the mark. The empty path still gives a
    // document.
    Document* later = docTemplate->OpenDocumentFile(QString(), true);
    ASSERT_TRUE(later);
    EXPECT_FALSE(static_cast<ProjectDocument*>(later)->imported);
}

namespace doc_template_test {
// Keeps the paths it is asked to open, in order, and opens nothing. The other calls do nothing.
class RecordingServices : public IFrameServices {
public:
    std::vector<QString> opened;
    void StopRemoteFrontPanel() override {}
    void StopRecording() override {}
    void SetEditionMode() override {}
    void OpenDocumentFile(const QString& path) override { opened.push_back(path); }
    void ReleaseInstruOleLock() override {}
    void RevokeInstruClassObjects() override {}
};
}  // namespace

TEST_F(TemplateFixture, ADropOpensOnlyItsFirstFileAndOnlyAsAProject)
{
    AddTemplate();
    // Set outside the fixture, so it is taken back at the end of the test, before the fixture's
    // manager is destroyed.
    SetDocManager(&manager);
    headers[QStringLiteral("/p/ladder.pk7")] = {true, 1};
    // Declared before the frame, which is given its address, so that it outlives the frame.
    RecordingServices services;
    FrameNeighbours neighbours;
    neighbours.services = &services;
    CIhmMainFrame frame(neighbours, {}, nullptr);
    const auto drop = [&](const QStringList& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        // A drop reaches the widget that took the drag's entry.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &event);
        // The data is gone before the opening takes place, so the frame must have taken the path
        // out of it during the drop.
        delete data;
    };
    // Of these three drops only the first leads to an opening, and only of a.pk7: b.pk7 comes
    // second, notes.txt is no project, and ladder.pk7 has program type 1, which makes it foreign.
    drop({QStringLiteral("/p/a.pk7"), QStringLiteral("/p/b.pk7")});
    drop({QStringLiteral("/p/notes.txt")});
    drop({QStringLiteral("/p/ladder.pk7")});
    // The opening may ask: it waits for the loop, out of the desktop's drag.
    EXPECT_TRUE(services.opened.empty()) << "opened inside the drag";
    // Delivers the postponed openings now, as no event loop runs in the test.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(services.opened, std::vector<QString>{QStringLiteral("/p/a.pk7")});
    SetDocManager(nullptr);
}

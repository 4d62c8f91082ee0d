// Documents, views, templates and the document manager.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "UiTestApp.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/Documents.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;

namespace documents_test {
// Opens and saves without reading or writing a file: the path alone decides whether opening
// succeeds, and a save only records where it would have gone.
class TextDocument : public Document {
public:
    bool OnOpenDocument(const QString& path) override { return !path.contains(QStringLiteral("bad")); }
    bool OnSaveDocument(const QString& path) override
    {
        saved.push_back(path);
        return true;
    }
    // Reads the path at closing time, so a document must still hold its path when this runs.
    void OnCloseDocument() override { closed.push_back(GetPathName()); }
    std::vector<QString> saved;
    // Static because the documents are gone when a test reads it. It outlives each test too, so a
    // test that compares it must clear it first.
    static inline std::vector<QString> closed;
};

// A document that keeps its path, title and modified flag itself.
class OwnStateDocument : public TextDocument {
public:
    const QString& GetPathName() const override { return path; }
    void SetPathName(const QString& value) override { path = value; }
    const QString& GetTitle() const override { return title; }
    void SetTitle(const QString& value) override { title = value; }
    bool IsModified() const override { return modified; }
    // A default argument is picked by the static type of the call, so it is repeated here for
    // calls made directly on this class.
    void SetModifiedFlag(bool value = true) override { modified = value; }
    QString path, title;
    bool modified = false;
};

class KindView : public View {
public:
    std::uint32_t GetViewKind() const override { return 7; }
    void OnInitialUpdate() override { ++updates; }
    int updates = 0;
};

class MdiTemplate : public DocTemplate {
public:
    // Every document made here is a TextDocument, which is what lets the tests cast down from
    // Document. The area is kept by reference and must outlive the template.
    explicit MdiTemplate(QMdiArea& area) : DocTemplate([] { return std::make_unique<TextDocument>(); }), m_area(area)
    {
        // Newline-separated fields, the first one empty. The second is the stem for untitled
        // documents, numbered to give SansTitre1.
        SetDocString(QStringLiteral("\nSansTitre\nNouveau\nTexte (.txt)\n.txt\nType\nNom"));
    }
    QWidget* CreateNewFrame(Document& document, QWidget*) override
    {
        auto* view = new KindView;
        // Ties the view to the document before the frame is returned; the tests then find it as
        // the document's one view.
        view->SetDocument(&document);
        QMdiSubWindow* frame = m_area.addSubWindow(view);
        frame->hide();
        return frame;
    }

private:
    QMdiArea& m_area;
};

// Replaces the file prompt with ChooseFile, so the function a test passes to SetFileChooser picks
// the name.
class ScriptedManager : public DocManager {
public:
    bool DoPromptFileName(QString& fileName, std::uint32_t, unsigned, bool open, DocTemplate*) override
    {
        FileChoice choice;
        choice.open = open;
        choice.defaultSuffix = QStringLiteral("txt");
        choice.fileName = fileName;
        const bool chosen = ChooseFile(choice);
        // Copied back even when the choice is refused, so the caller must go by the returned bool
        // and not by the name.
        fileName = choice.fileName;
        return chosen;
    }
};

struct DocumentsFixture : ::testing::Test {
    DocumentsFixture()
    {
        auto docTemplate = std::make_unique<MdiTemplate>(area);
        manager.AddDocTemplate(std::move(docTemplate));
        // A raw pointer to a member is now registered globally, so the destructor has to clear it
        // before the manager goes.
        SetDocManager(&manager);
    }
    ~DocumentsFixture() override
    {
        // Documents are closed first, while the manager is still registered and the area still
        // exists. Clearing the chooser keeps one test's answers out of the next.
        manager.CloseAllDocuments();
        SetDocManager(nullptr);
        SetFileChooser(nullptr);
    }
    // Members are built in this order and destroyed in reverse: the application must exist before
    // the first widget, the area must outlive the manager whose template refers to it, and the
    // host must outlive its scope.
    QApplication& app = UiTestApp();
    QMdiArea area;
    ScriptedManager manager;
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope scope{host};
};
}  // namespace
using namespace documents_test;

TEST_F(DocumentsFixture, OpeningMakesTheFrameUpdatesItsViewsAndRemembersTheFile)
{
    Document* document = manager.OpenDocumentFile(QStringLiteral("/tmp/a.txt"));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->GetViews().size(), 1u);
    auto* view = static_cast<KindView*>(document->GetViews()[0]);
    EXPECT_EQ(view->updates, 1);
    EXPECT_EQ(view->GetDocument(), document);
    EXPECT_EQ(document->GetTitle(), QStringLiteral("a.txt"));
    EXPECT_EQ(manager.OpenDocumentFile(QStringLiteral("/tmp/a.txt")), document);  // already open
    // A refused open returns null and leaves nothing behind: the counts below stay at one document
    // and one frame, and the recent list does not gain the path.
    EXPECT_EQ(manager.OpenDocumentFile(QStringLiteral("/tmp/bad.txt")), nullptr);
    EXPECT_EQ(manager.GetDocuments().size(), 1u);
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(manager.RecentFiles().Files(), QStringList{QStringLiteral("/tmp/a.txt")});
    manager.OnFileNew();
    EXPECT_EQ(manager.GetDocuments().back()->GetTitle(), QStringLiteral("SansTitre1"));
}

TEST_F(DocumentsFixture, AModifiedDocumentAsksAndCancelKeepsEverything)
{
    manager.OnFileNew();
    Document* document = manager.GetDocuments().front();
    document->SetModifiedFlag();
    // The answer is set beforehand because the question is asked inside SaveAllModified. Cancel
    // makes that return false and leaves the document modified, so the second call asks again.
    host.Answer(k52::platform::kAnswerCancel);
    EXPECT_FALSE(manager.SaveAllModified());
    EXPECT_EQ(host.shown().back().text, QStringLiteral("Enregistrer les modifications de SansTitre1 ?"));
    SetFileChooser([](FileChoice& choice) {
        EXPECT_FALSE(choice.open);
        // Given without a suffix; the path that reaches OnSaveDocument is /tmp/projet.txt.
        choice.fileName = QStringLiteral("/tmp/projet");
        return true;
    });
    host.Answer(k52::platform::kAnswerYes);
    EXPECT_TRUE(manager.SaveAllModified());
    EXPECT_EQ(static_cast<TextDocument*>(document)->saved, std::vector<QString>{QStringLiteral("/tmp/projet.txt")});
    EXPECT_FALSE(document->IsModified());
}

TEST_F(DocumentsFixture, OpenedFilesGoToTheApplicationsListWhenItKeepsOne)
{
    RecentFileList appList;
    appList.SetFiles({QStringLiteral("/tmp/earlier.txt")});
    SetAppRecentFiles(&appList);
    manager.OpenDocumentFile(QStringLiteral("/tmp/a.txt"));
    // The list is a local, so the global pointer must be reset before the test returns.
    SetAppRecentFiles(nullptr);
    EXPECT_EQ(appList.Files(), (QStringList{QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/earlier.txt")}));
    EXPECT_TRUE(manager.RecentFiles().Files().isEmpty()) << "the manager's own list stays untouched";
}

TEST(RecentFileList, KeepsTheNewestFourOnceEach)
{
    RecentFileList list;
    // After /e the list is /e, /d, /c, /b, with /a pushed out. Adding /c again moves it to the
    // front and drops nothing.
    for (const char* file : {"/a", "/b", "/c", "/d", "/e", "/c"})
        list.Add(QString::fromLatin1(file));
    EXPECT_EQ(list.Files(), (QStringList{QStringLiteral("/c"), QStringLiteral("/e"), QStringLiteral("/d"),
                                         QStringLiteral("/b")}));
}

// The File menu opens a recent file by its entry in the list, and the
// opened file comes back to the list: the name read from the list must stay
// that file while the list moves its entries.
TEST(RecentFileList, AFileAddedFromTheListItselfMovesToTheTopOnce)
{
    RecentFileList list;
    list.SetFiles({QStringLiteral("/k/u.pk7"), QStringLiteral("/s.pk7"), QStringLiteral("/t.pk7")});
    list.Add(list.Files().at(1));
    EXPECT_EQ(list.Files(),
              (QStringList{QStringLiteral("/s.pk7"), QStringLiteral("/k/u.pk7"), QStringLiteral("/t.pk7")}));
}

// The stored list is outside input: a file named twice there shows once, in
// its first place, and leaves room for the next one.
TEST(RecentFileList, AStoredListNamingAFileTwiceShowsItOnce)
{
    RecentFileList list;
    // Seven entries go in: the second /k/u.pk7, the empty name and the second /s.pk7 are skipped,
    // leaving exactly four. If they took up places, /t.pk7 and /e.pk7 would not fit.
    list.SetFiles({QStringLiteral("/k/u.pk7"), QStringLiteral("/s.pk7"), QStringLiteral("/k/u.pk7"),
                   QString(), QStringLiteral("/s.pk7"), QStringLiteral("/t.pk7"), QStringLiteral("/e.pk7")});
    EXPECT_EQ(list.Files(), (QStringList{QStringLiteral("/k/u.pk7"), QStringLiteral("/s.pk7"), QStringLiteral("/t.pk7"),
                                         QStringLiteral("/e.pk7")}));
}

TEST(Documents, ViewsForgetADocumentThatGoesFirst)
{
    UiTestApp();
    KindView first, second;
    {
        // The inner scope destroys the document while both views live on; each must then read null
        // rather than keep a dangling pointer.
        TextDocument document;
        first.SetDocument(&document);
        second.SetDocument(&document);
        EXPECT_EQ(document.GetViews().size(), 2u);
    }
    EXPECT_EQ(first.GetDocument(), nullptr);
    EXPECT_EQ(second.GetDocument(), nullptr);
}

TEST_F(DocumentsFixture, TheTemplateClosesEachDocumentItDestroys)
{
    TextDocument::closed.clear();
    manager.OpenDocumentFile(QStringLiteral("/tmp/a.txt"));
    manager.OpenDocumentFile(QStringLiteral("/tmp/bad.txt"));  // made, refused, closed
    manager.CloseAllDocuments();
    // The refused document closes first, during its own open and before it was given a path, hence
    // the empty entry. The other closes in CloseAllDocuments.
    EXPECT_EQ(TextDocument::closed, (std::vector<QString>{QString(), QStringLiteral("/tmp/a.txt")}));
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(DocumentsFixture, SavingGoesThroughTheDocumentsOwnState)
{
    // This template is not added to the manager; it only gives the stack document its default
    // title.
    MdiTemplate own(area);
    OwnStateDocument document;
    own.SetDefaultTitle(document);
    EXPECT_EQ(document.title, QStringLiteral("SansTitre1"));
    document.SetModifiedFlag();
    SetFileChooser([](FileChoice& choice) {
        choice.fileName = QStringLiteral("/tmp/own.txt");
        return true;
    });
    host.Answer(k52::platform::kAnswerYes);
    EXPECT_TRUE(document.SaveModified());
    EXPECT_EQ(host.shown().back().text, QStringLiteral("Enregistrer les modifications de SansTitre1 ?"));
    // The fields are read directly, not through getters: they change only if saving goes through
    // the virtual setters. The title becomes the file name, own.txt.
    EXPECT_EQ(document.path, QStringLiteral("/tmp/own.txt"));
    EXPECT_EQ(document.title, QStringLiteral("own.txt"));
    EXPECT_FALSE(document.modified);
}

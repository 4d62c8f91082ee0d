// The project document in the workshop's window: made by the New command,
// held and shown by the main frame, closed with its frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QFile>
#include <QFileInfo>
#include <QDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include "dev/DevVexa.h"
#include "fct/FctCompileServices.h"
#include "frame/MenuBuilder.h"
#include "app/ShellUserInteraction.h"
#include "platform/Registry.h"
#include "platform/ui/ModalRun.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ControlBar.h"
#include "doc/IhmPrintInfo.h"
#include "project/IhmFrameProjetDoc.h"
#include "print/ProjectPrinting.h"
#include "project/ProjectCommandHost.h"
#include "project/WorkshopFrame.h"
#include "WorkshopFixture.h"

#include "FifoOpenWatch.h"

namespace {

TEST_F(WorkshopFixture, NewMakesAProjectThatTheFrameHoldsAndShows)
{
    ASSERT_TRUE(workshop->Create()) << "the real function-bar catalogue loads";
    ASSERT_TRUE(workshop->InitBarLayout());
    ASSERT_EQ(GetDocServices().mainFrame != nullptr, true);
    ASSERT_EQ(GetDocServices().dialogs != nullptr, true);
    EXPECT_FALSE(TopMenus().contains(QStringLiteral("&Edition")));

    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileNew));
    CIhmFrameProjetDoc* project = Only();
    ASSERT_TRUE(project);
    // The project document's defaults, in the window layer's document.
    EXPECT_EQ(project->GetMode(), kDocModeEdition);
    EXPECT_EQ(project->GetProgramType(), 2);
    EXPECT_NE(project->GetController(), nullptr);
    EXPECT_EQ(project->GetTitle(), QStringLiteral("SansTitre1"));
    EXPECT_TRUE(static_cast<k52::ui::Document*>(project)->IsModified()) << "a new program is to be saved";
    // Held: the frame's current document and the active child's.
    EXPECT_EQ(Frame().GetCurrentDoc(), static_cast<IFrameDocument*>(project));
    const ActiveChild child = Frame().GetActiveChild();
    EXPECT_EQ(child.document, static_cast<IFrameDocument*>(project));
    EXPECT_EQ(child.viewKind, kViewEdit);
    // Shown: the edit frame maximised in front; the macro frame stays hidden
    // while it shows no macro.
    QWidget* edit = project->FindFrame(kViewEdit);
    QWidget* macro = project->FindFrame(kViewMacro);
    ASSERT_TRUE(edit && macro);
    EXPECT_TRUE(edit->isVisibleTo(&Frame()));
    EXPECT_TRUE(edit->isMaximized());
    EXPECT_FALSE(macro->isVisibleTo(&Frame()));
    EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), edit);
    EXPECT_EQ(edit->windowTitle(), QStringLiteral("SansTitre1 - Edition*"));
    EXPECT_TRUE(Frame().Bar(BarKind::Fbd)->isVisibleTo(&Frame())) << "a function-block program shows its bars";
    EXPECT_GT(Frame().menuBar()->actions().size(), 3) << "the menus of a document";
    EXPECT_TRUE(host.shown().empty());
}

// New with a modified project asks first: Cancel keeps it, No replaces it.
TEST_F(WorkshopFixture, NewAsksAboutTheModifiedProjectFirst)
{
    ASSERT_TRUE(workshop->Create());
    Run(CAppFileCommands::kCmdFileNew);
    CIhmFrameProjetDoc* first = Only();
    ASSERT_TRUE(first);

    host.Answer(k52::platform::kAnswerCancel);
    Run(CAppFileCommands::kCmdFileNew);
    EXPECT_EQ(Only(), first);
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown().back().type & 0xF, k52::platform::kMbYesNoCancel) << "the project's save question";

    host.Answer(k52::platform::kAnswerNo);
    Run(CAppFileCommands::kCmdFileNew);
    ASSERT_TRUE(Only());
    EXPECT_EQ(Only()->GetTitle(), QStringLiteral("SansTitre2"));
    EXPECT_EQ(Frame().GetCurrentDoc(), static_cast<IFrameDocument*>(Only()));
    EXPECT_EQ(Frame().MdiArea()->subWindowList().size(), 2) << "the first project's frames went with it";
}

// One path, title and modified flag, whichever side asks.
TEST_F(WorkshopFixture, BothSidesOfTheDocumentShareItsState)
{
    ASSERT_TRUE(workshop->Create());
    Run(CAppFileCommands::kCmdFileNew);
    CIhmFrameProjetDoc* project = Only();
    ASSERT_TRUE(project);
    CIhmProjetDoc& core = *project;
    k52::ui::Document& window = *project;
    core.SetModifiedFlag(false);
    EXPECT_FALSE(window.IsModified());
    window.SetModifiedFlag(true);
    EXPECT_TRUE(core.IsModified());
    window.SetPathName(QStringLiteral("/projets/Pompe.pk7"));
    EXPECT_EQ(core.GetPathName(), QStringLiteral("/projets/Pompe.pk7"));
    EXPECT_EQ(core.GetLabelOwnerPath(), QStringLiteral("/projets/Pompe.pk7"));
    EXPECT_EQ(core.GetTitle(), QStringLiteral("Pompe.pk7"));
    SetDocDefaultTitle(window);
    EXPECT_EQ(core.GetTitle(), QStringLiteral("SansTitre2"));
}

// Opening by the menu: the project chooser, then the file; a file that
// cannot be read says so, opens nothing and leaves the recent files.
TEST_F(WorkshopFixture, OpenAsksForAProjectAndAnUnreadableOneLeavesTheRecentFiles)
{
    ASSERT_TRUE(workshop->Create());
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("Pompe.pk7"));
    QList<k52::ui::FileFilter> filters;
    k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
        filters = choice.filters;
        choice.fileName = missing;
        return true;
    });
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    ASSERT_EQ(filters.size(), 4);
    EXPECT_EQ(filters.front().pattern, QStringLiteral("*.pk7;*.pk5"));
    EXPECT_TRUE(Documents().empty());
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_TRUE(host.shown().back().text.contains(missing)) << host.shown().back().text.toStdString();

    k52::ui::RecentFileList recent;
    recent.SetFiles({QStringLiteral("/p/un.pk7"), missing});
    k52::ui::SetAppRecentFiles(&recent);
    Frame().Commands().Execute(57616 + 1);  // the second recent file
    k52::ui::SetAppRecentFiles(nullptr);
    EXPECT_EQ(recent.Files(), QStringList{QStringLiteral("/p/un.pk7")});
    EXPECT_TRUE(Documents().empty());
}

// A named pipe called like a project holds an open for reading until another
// program writes to it: the window froze in File > Open. It is refused before
// any open, with the file error that says why, and nothing opens.
TEST_F(WorkshopFixture, OpenOfANamedPipeSaysItIsNoFileAndOpensNothing)
{
    ASSERT_TRUE(workshop->Create());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("x.pk7"));
    FifoOpenWatch pipe(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(pipe.Made());
    k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
        choice.fileName = path;
        return true;
    });
    Run(CAppFileCommands::kCmdFileOpen);
    EXPECT_TRUE(Documents().empty());
    EXPECT_EQ(pipe.Opens(), 0);
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown().back().text.toStdString(),
              (path + QStringLiteral(" : Ce n'est pas un fichier ordinaire")).toStdString());
}

// A save whose file cannot be written (its folder is missing): refused with
// a message, the project stays modified and keeps its name.
TEST_F(WorkshopFixture, ASaveThatFailsKeepsTheProjectModified)
{
    ASSERT_TRUE(workshop->Create());
    Run(CAppFileCommands::kCmdFileNew);
    CIhmFrameProjetDoc* project = Only();
    ASSERT_TRUE(project);
    QTemporaryDir folder;
    bool asked = false;
    k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
        asked = true;
        EXPECT_FALSE(choice.open);
        EXPECT_EQ(choice.defaultSuffix, QStringLiteral("pk7"));
        choice.fileName = folder.filePath(QStringLiteral("absent/Pompe.pk7"));
        return true;
    });
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileSave));
    EXPECT_TRUE(asked) << "an untitled project asks for its name";
    EXPECT_TRUE(static_cast<k52::ui::Document*>(project)->IsModified());
    EXPECT_EQ(project->GetTitle(), QStringLiteral("SansTitre1"));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("absent/Pompe.pk7"))));
    ASSERT_FALSE(host.shown().empty());
    EXPECT_TRUE(host.shown().back().text.contains(QStringLiteral("Pompe.pk7")));
}

// Closing by the command or by an edit frame's close box: the save question,
// then the document goes with its frames and the frame forgets it.
TEST_F(WorkshopFixture, ClosingTheProjectTakesItsFramesAndLeavesTheFrameWithout)
{
    ASSERT_TRUE(workshop->Create());
    for (const bool byCloseBox : {false, true}) {
        Run(CAppFileCommands::kCmdFileNew);
        CIhmFrameProjetDoc* project = Only();
        ASSERT_TRUE(project);
        host.Answer(k52::platform::kAnswerNo);
        if (byCloseBox)
            project->FindFrame(kViewEdit)->close();
        else
            ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileClose));
        EXPECT_EQ(Documents().size(), 1u) << "the document closes once the command has returned";
        QApplication::processEvents();
        QApplication::processEvents();  // then the menus are built again
        EXPECT_TRUE(Documents().empty());
        EXPECT_TRUE(Frame().MdiArea()->subWindowList().isEmpty());
        EXPECT_EQ(Frame().GetCurrentDoc(), nullptr);
        EXPECT_FALSE(Frame().Bar(BarKind::Fbd)->isVisibleTo(&Frame()));
        EXPECT_EQ(TopMenus().size(), 3) << "the menus without a document: " << TopMenus().join(u' ').toStdString();
    }
    EXPECT_EQ(host.shown().size(), 2u);
}

TEST_F(WorkshopFixture, TheHostsAreThereOnlyWhileTheFrameIs)
{
    EXPECT_EQ(GetDocServices().mainFrame, nullptr);
    ASSERT_TRUE(workshop->Create());
    EXPECT_NE(GetDocServices().mainFrame, nullptr);
    EXPECT_NE(GetDocCommandHost(), nullptr);
    EXPECT_NE(GetDocTargetServices().orders, nullptr);
    EXPECT_NE(GetDocServices().loader, nullptr);
    EXPECT_NE(GetDocFileServices().derived, nullptr);
    EXPECT_NE(GetFctCompilerBridge(), nullptr);
    Run(CAppFileCommands::kCmdFileNew);
    ASSERT_TRUE(Only());
    EXPECT_EQ(GetFctCompileHost(), &Only()->GetCompileHost());
    ASSERT_NE(GetDevDocumentHost(), nullptr);
    EXPECT_EQ(GetDevDocumentHost()->GetActiveController(), Only()->GetController());
    host.Answer(k52::platform::kAnswerNo);
    workshop->DocTemplate()->Delete();  // shut-down closes what is open
    EXPECT_EQ(k52::ui::GetDocManager(), nullptr);
    workshop->Destroy();
    EXPECT_EQ(GetDocServices().mainFrame, nullptr);
    EXPECT_EQ(GetDocServices().dialogs, nullptr);
    EXPECT_EQ(GetDevDocumentHost(), nullptr);
    EXPECT_EQ(GetDocCommandHost(), nullptr);
    EXPECT_EQ(GetDocTargetServices().orders, nullptr);
    EXPECT_EQ(GetDocServices().loader, nullptr);
    EXPECT_EQ(GetDocServices().waits, nullptr);
    EXPECT_EQ(GetDocFileServices().derived, nullptr);
    EXPECT_EQ(GetFctCompilerBridge(), nullptr);
    EXPECT_EQ(GetFctCompileHost(), nullptr);
    // Without a main frame no project can be made.
    workshop->DocTemplate()->Create();
    EXPECT_EQ(workshop->DocTemplate()->CreateNewDocument(), nullptr);
}

}  // namespace

namespace {

// The document's print choices take the default templates through the
// window layer's command host.
TEST_F(WorkshopFixture, PrintTextsReachThePrintInfo)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    CIhmPrintInfo* info = project->GetPrintInfo();
    ASSERT_TRUE(info);
    info->m_strHeaderFooter[5] = QStringLiteral("kept");
    CProjectCommandHost commands;
    commands.SetPrintTexts(*project, {QStringLiteral("{36401}"), QStringLiteral("b"), QStringLiteral("c"),
                                      QStringLiteral("d"), QStringLiteral("e")});
    EXPECT_EQ(info->m_strHeaderFooter[0], QStringLiteral("{36401}"));
    EXPECT_EQ(info->m_strHeaderFooter[4], QStringLiteral("e"));
    EXPECT_EQ(info->m_strHeaderFooter[5], QStringLiteral("kept")) << "a short list leaves the other cells";
}

}  // namespace

namespace {

// A summary of a few pages standing in for the table view.
struct ThreePages : IPrintPagedView {
    int Paginate(const QSizeF&) override { return 3; }
    bool HasContent() const override { return true; }
    void DrawPage(QPainter&, int) override {}
};

// The document prints and previews through its print choices in the real
// window: the page texts come from the project, the preview sets the
// frame's flag while it shows.
TEST_F(WorkshopFixture, ThePrintoutOfAProjectAndItsPreview)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    CIhmPrintInfo* info = project->GetPrintInfo();
    info->m_bCoverPage = false;
    info->m_bEditWindow = false;  // the diagram views print through later work
    info->m_strHeaderFooter = {QString(), QStringLiteral("{36401}"), QStringLiteral("{36078} / {36079}"), {}, {}, {}};
    ThreePages tables;
    PrintoutSources sources = DocumentPrintSources(*project);
    sources.tables = &tables;
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
    ASSERT_TRUE(PrintDocument(*project, sources, printer, true));
    EXPECT_EQ(info->m_strExpanded[2], QStringLiteral("3 / 3"));
    EXPECT_EQ(info->m_strExpanded[1], project->GetProjectName());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("p.pdf"))).size() > 0);

    bool flagWhileShown = false;
    k52::ui::ModalHookScope hook([this, &flagWhileShown](QDialog& dialog) {
        flagWhileShown = Frame().IsPrintPreview();
        dialog.reject();
        return int(QDialog::Rejected);
    });
    PreviewDocument(*project, sources, printer, &Frame());
    EXPECT_TRUE(flagWhileShown);
    EXPECT_FALSE(Frame().IsPrintPreview());
}

}  // namespace

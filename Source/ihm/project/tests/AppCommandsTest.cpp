// The application's commands through the window: what an opening closes,
// asks and traces; the imports of a program and of a macro package; the
// About box's component list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "AppCommandsFixture.h"
#include "ProgramLibraries.h"
#include "app/OstraneApp.h"
#include "base/BaseUserInteraction.h"
#include "controls/IhmAProposListCtrl.h"
#include "dialogs/AboutDlg.h"
#include "dll/DllGestDll.h"
#include "dll/DllGestMetier.h"
#include "dll/DllMetier.h"
#include "fct/FctGestModele.h"
#include "fct/FctGestWizard.h"
#include "fct/FctWizard.h"
#include "fct/FctMacroList.h"
#include "fct/FctServices.h"
#include "instru/InstruSession.h"
#include "platform/ProgramFolder.h"
#include "platform/ui/Documents.h"
#include "print/IhmDlgPrintConfig.h"
#include "print/IhmDlgPrintEnTete.h"
#include "FakeAppState.h"
#include "doc/IhmPrintInfo.h"
#include "doc/PrintTemplates.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include "project/MacroPackageImport.h"
#include "views/IhmEditFrame.h"

namespace {

using AppFixture = AppCommandsFixture;

QString Texts(const std::vector<k52::platform::ScriptedMessageHost::Shown>& shown)
{
    QStringList texts;
    for (const auto& box : shown)
        texts << box.text;
    return texts.join(u'|');
}

// New with a modified program and Cancel keeps it and shows no wizard; an
// open of a missing file closes what is open first and answers null; a
// recent entry that fails to open leaves the list; every opening is
// traced with its path.
TEST_F(AppFixture, OpeningClosesWhatIsOpenAsksAndTraces)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    ASSERT_TRUE(project->IsModified());
    wizard.runs = 0;
    host.Answer(kBaseIdCancel);
    Run(CAppFileCommands::kCmdFileNew);
    EXPECT_EQ(Only(), project);
    EXPECT_EQ(wizard.runs, 0);
    EXPECT_EQ(host.shown().size(), 1u);

    project->SetModifiedFlag(false);
    const QString missing = settings.path() + QStringLiteral("/missing.pk7");
    EXPECT_EQ(workshop->FileCommands().OpenDocumentFile(missing), nullptr);
    EXPECT_TRUE(Documents().empty()) << "what was open is closed first";
    EXPECT_EQ(host.shown().size(), 2u) << Texts(host.shown()).toStdString();

    k52::ui::RecentFileList* recent = k52::ui::CurrentRecentFiles();
    ASSERT_TRUE(recent);
    recent->SetFiles({missing});
    Run(57616);
    EXPECT_TRUE(recent->Files().isEmpty());
    EXPECT_TRUE(Documents().empty());

    CInstruSession session;
    CInstruSession::Install(&session);
    const QString log = settings.path() + QStringLiteral("/open.Log");
    ASSERT_EQ(session.StartRecording(log), 0);
    workshop->FileCommands().OpenDocumentFile(missing);
    session.StopRecording();
    CInstruSession::Install(nullptr);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("OPEN_PK5"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<PK5_FILE>") + missing + QStringLiteral("</PK5_FILE>")))
        << text.toStdString();
}

// A script's open of a missing file in silent mode closes what is open,
// answers null and shows nothing.
TEST_F(AppFixture, ASilentOpenOfAMissingFileShowsNothing)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    project->SetModifiedFlag(false);
    const std::size_t before = host.shown().size();
    const QString missing = settings.path() + QStringLiteral("/missing.pk7");
    BasePushSilentMode(1);
    EXPECT_EQ(workshop->FileCommands().OpenDocumentFile(missing), nullptr);
    BasePopSilentMode();
    EXPECT_EQ(host.shown().size(), before) << Texts(host.shown()).toStdString();
    EXPECT_TRUE(Documents().empty()) << "what was open is closed first";
}

// A project whose body breaks off after its header makes the reader give
// up half-way: the import reports it, adds no document, keeps the active
// program and arranges the frames again afterwards.
TEST_F(AppFixture, AnImportThatBreaksOffLeavesTheProgramAndTheArrangement)
{
    ASSERT_TRUE(loaded);
    const QString saved = SavedProject(settings.path());
    ASSERT_FALSE(saved.isEmpty());
    QFile whole(saved);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString broken = settings.path() + QStringLiteral("/broken.pk7");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(bytes.size() / 3));
    }
    ASSERT_EQ(CIhmProjetDoc::ReadProjectFileHeader(broken), kDocProgramFbd) << "the header itself is whole";
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    const std::size_t before = host.shown().size();
    k52::ui::SetFileChooser([&broken](k52::ui::FileChoice& choice) {
        choice.fileName = broken;
        return true;
    });
    Run(CAppFileCommands::kCmdImportProgram);
    EXPECT_GT(host.shown().size(), before) << "the reader says what is wrong";
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(Only(), project);
    EXPECT_FALSE(project->IsImportDocument());
    EXPECT_TRUE(CIhmFrameProjetDoc::IsFrameArrangement());
}

// A file that is not a program of the active document's type is refused
// with 37235 and nothing is imported; a project of the same type opens as
// an imported program, and the frame-arrangement flag is set again after.
TEST_F(AppFixture, ImportingAProgramChecksItsType)
{
    ASSERT_TRUE(loaded);
    const QString saved = SavedProject(settings.path());
    ASSERT_FALSE(saved.isEmpty());
    const QString other = settings.path() + QStringLiteral("/other.pk7");
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a project at all");
    }
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    const std::size_t before = host.shown().size();
    QString chosen = other;
    k52::ui::SetFileChooser([&chosen](k52::ui::FileChoice& choice) {
        choice.fileName = chosen;
        return true;
    });
    Run(CAppFileCommands::kCmdImportProgram);
    // The header reader says what is wrong with the file, and that is all: a
    // file of no program is not also a program of another kind.
    ASSERT_EQ(host.shown().size(), before + 1) << Texts(host.shown()).toStdString();
    EXPECT_NE(host.shown().back().text, LoadResString(37235));
    EXPECT_EQ(host.shown().back().text, LoadResString(37014)) << host.shown().back().text.toStdString();
    EXPECT_EQ(Documents().size(), 1u);
    EXPECT_TRUE(CIhmFrameProjetDoc::IsFrameArrangement());

    chosen = saved;
    Run(CAppFileCommands::kCmdImportProgram);
    ASSERT_EQ(Documents().size(), 2u);
    int imported = 0;
    for (k52::ui::Document* document : Documents())
        if (auto* p = dynamic_cast<CIhmFrameProjetDoc*>(document); p && p->IsImportDocument())
            ++imported;
    EXPECT_EQ(imported, 1);
    EXPECT_TRUE(CIhmFrameProjetDoc::IsFrameArrangement());
}

// Closing the program while an imported one stays open: the one that stays
// becomes the active window and the menus are those of a document.
TEST_F(AppFixture, ClosingTheProgramLeavesTheImportedOneActiveWithItsMenus)
{
    ASSERT_TRUE(loaded);
    const QString saved = SavedProject(settings.path());
    ASSERT_FALSE(saved.isEmpty());
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    Frame().show();
    k52::ui::SetFileChooser([&saved](k52::ui::FileChoice& choice) {
        choice.fileName = saved;
        return true;
    });
    Run(CAppFileCommands::kCmdImportProgram);
    ASSERT_EQ(Documents().size(), 2u);
    const auto frameOf = [](k52::ui::Document* document) -> QMdiSubWindow* {
        for (k52::ui::View* view : document->GetViews())
            if (auto* frame = qobject_cast<CIhmEditFrame*>(view->GetParentFrame()))
                return frame;
        return nullptr;
    };
    k52::ui::Document* imported = Documents().front() == project ? Documents().back() : Documents().front();
    QMdiSubWindow* stays = frameOf(imported);
    ASSERT_NE(stays, nullptr);
    Frame().MdiArea()->setActiveSubWindow(frameOf(project));
    project->SetModifiedFlag(false);
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileClose));
    QCoreApplication::processEvents();
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), stays);
    EXPECT_GT(Frame().menuBar()->actions().size(), 3) << "the menus of a document";
}

// A macro package as its reader answers.
struct ScriptedPackage : IMacroPackage {
    int Import(const QString& folder) override
    {
        initialFolder = folder;
        return result;
    }
    QString GetUserFolder() const override { return QStringLiteral("/chosen/folder/"); }
    QString GetMacroName() const override { return QStringLiteral("MACRO_T"); }
    QString GetFolder() const override { return QStringLiteral("/library/MACRO_T"); }
    QString GetPackageName() const override { return QStringLiteral("pack.mc7"); }
    int result = 0;
    QString initialFolder;
};

TEST_F(AppFixture, ImportingAMacroPackageByItsResult)
{
    struct Case {
        int result;
        const char* text;  // the box shown, empty for none
        bool listed;
    };
    const Case cases[] = {
        {IMacroPackage::kImportedNew, "La macro \"MACRO_T\" a été copiée dans la barre d'outils \"MACRO\"", true},
        {IMacroPackage::kImportedReplacing, "La macro \"MACRO_T\" a été copiée dans la barre d'outils \"MACRO\"", true},
        {IMacroPackage::kNothingDone, "", false},
        {9, "Importation de la macro pack.mc7 impossible.", false},
    };
    ASSERT_TRUE(workshop->Create());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        SetMacroPackageMaker([&c]() -> std::unique_ptr<IMacroPackage> {
            auto package = std::make_unique<ScriptedPackage>();
            package->result = c.result;
            return package;
        });
        CFctMacroList::Instance().RemoveAll();
        const std::size_t before = host.shown().size();
        ASSERT_TRUE(IsInstanceLimitCheckOn());
        Run(CAppFileCommands::kCmdImportMacro);
        EXPECT_TRUE(IsInstanceLimitCheckOn()) << "the guard ends with the command";
        const QString expected = QString::fromUtf8(c.text);
        if (expected.isEmpty()) {
            EXPECT_EQ(host.shown().size(), before);
        } else {
            // The wizard load reports what the scripted folder lacks first.
            ASSERT_GT(host.shown().size(), before);
            EXPECT_EQ(host.shown().back().text, expected) << Texts(host.shown()).toStdString();
        }
        EXPECT_EQ(CFctMacroList::Instance().HasName(QStringLiteral("MACRO_T")), c.listed);
    }
    SetMacroPackageMaker(nullptr);
    CFctMacroList::Instance().RemoveAll();
}

// An imported macro joins the palette the macro tab shows, as a macro saved
// into the library does, without a restart.
TEST_F(AppFixture, AnImportedMacroShowsOnTheMacroTab)
{
    ASSERT_TRUE(workshop->Create());
    QTemporaryDir library;
    const QString folder = library.filePath(QStringLiteral("K7WizardPUMPX"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [&folder](const QString& name, const QByteArray& content) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    for (int language = 0; language < 10; ++language)
        write(QStringLiteral("text_%1.ini").arg(language), "[COMMUN]\nTOOLTIP=tip\nTITLE=Pump\nID=PUMPX\nTYPE=FBD\n");
    write(QStringLiteral("data.dat"), "x");
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(Qt::white);
    ASSERT_TRUE(icon.save(folder + QStringLiteral("/icone.bmp"), "BMP"));
    struct FolderPackage : ScriptedPackage {
        QString GetMacroName() const override { return QStringLiteral("PUMPX"); }
        QString GetFolder() const override { return folder; }
        QString folder;
    };
    SetMacroPackageMaker([&folder]() -> std::unique_ptr<IMacroPackage> {
        auto package = std::make_unique<FolderPackage>();
        package->result = IMacroPackage::kImportedNew;
        package->folder = folder;
        return package;
    });
    Run(CAppFileCommands::kCmdImportMacro);
    SetMacroPackageMaker(nullptr);
    CFctWizardMacro* imported = CFctGestWizard::Instance().FindByName(QStringLiteral("PUMPX"));
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(CFctGestModele::Instance().FindWizard(imported->GetWizardId()), imported);
    CFctGestModele::Instance().RemoveWizard(imported);
    CFctMacroList::Instance().RemoveAll();
}

TEST_F(AppFixture, TheMacroImportHoldsTheInstanceGuardWhileItRuns)
{
    ASSERT_TRUE(workshop->Create());
    bool checkDuring = true;
    SetMacroPackageMaker([&checkDuring]() -> std::unique_ptr<IMacroPackage> {
        struct Probe : ScriptedPackage {
            bool* out = nullptr;
            int Import(const QString& folder) override
            {
                *out = IsInstanceLimitCheckOn();
                return ScriptedPackage::Import(folder) == 0 ? IMacroPackage::kNothingDone : 0;
            }
        };
        auto probe = std::make_unique<Probe>();
        probe->out = &checkDuring;
        return probe;
    });
    Run(CAppFileCommands::kCmdImportMacro);
    SetMacroPackageMaker(nullptr);
    EXPECT_FALSE(checkDuring);
    EXPECT_TRUE(IsInstanceLimitCheckOn());
}

// The print set-up runs the print configuration on the active project, and
// nothing without one.
TEST_F(AppFixture, PrintSetupRunsOnTheActiveProject)
{
    ASSERT_TRUE(workshop->Create());
    int runs = 0;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        runs += dynamic_cast<CIhmDlgPrintConfig*>(&dialog) ? 1 : 0;
        return k52::ui::kIdCancel;
    });
    Run(CAppFileCommands::kCmdFilePrintSetup);
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(NewProject());
    Run(CAppFileCommands::kCmdFilePrintSetup);
    EXPECT_EQ(runs, 1);
}

// The print choices are stored with the program: changed, they leave it to
// be saved; OK without a change leaves it as it was.
TEST_F(AppFixture, PrintSetupChangesLeaveTheProgramToBeSaved)
{
    ASSERT_TRUE(workshop->Create());
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change);
        project->SetModifiedFlag(false);
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto* setup = dynamic_cast<CIhmDlgPrintConfig*>(&dialog);
            if (!setup)
                return int(k52::ui::kIdCancel);
            setup->show();
            if (change)
                setup->Item<QCheckBox>(CIhmDlgPrintConfig::kCoverPage)->click();
            setup->OnCommand(k52::ui::kIdOk);
            return setup->result();
        });
        Run(CAppFileCommands::kCmdFilePrintSetup);
        EXPECT_EQ(static_cast<k52::ui::Document*>(project)->IsModified(), change);
    }
}

// The header and footer button of the print set-up edits the document's
// cells; its restore shows the application's default templates.
TEST_F(AppFixture, PrintSetupsHeaderAndFooterRestoresTheApplicationsTemplates)
{
    ASSERT_TRUE(workshop->Create());
    ASSERT_TRUE(NewProject());
    FakeAppState state;
    state.printTexts = {QString(), QStringLiteral("{36401}"), QStringLiteral("{36078} / {36079}"), QString(),
                        QString(), QString()};
    IBaseAppState* previous = GetBaseAppState();
    SetBaseAppState(&state);
    QString restored;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        if (auto* cells = dynamic_cast<CIhmDlgPrintEnTete*>(&dialog)) {
            cells->Item<QPushButton>(CIhmDlgPrintEnTete::kRestore)->click();
            restored = cells->Item<QPlainTextEdit>(CIhmDlgPrintEnTete::kFirstCell + 2)->toPlainText();
            return k52::ui::kIdCancel;
        }
        if (auto* configuration = dynamic_cast<CIhmDlgPrintConfig*>(&dialog))
            configuration->OnCommand(CIhmDlgPrintConfig::kHeaderFooter);
        return k52::ui::kIdCancel;
    });
    Run(CAppFileCommands::kCmdFilePrintSetup);
    SetBaseAppState(previous);
    QString expected = state.printTexts[2];
    ReplacePrintTokensWithFieldNames(expected);
    EXPECT_EQ(restored, expected);
}

// The sheets chosen in the print set-up are saved with the project: closed
// and opened again, the set-up shows the same choice.
TEST_F(AppFixture, PrintSetupsSheetsSurviveSavingAndOpening)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    ASSERT_NE(project->GetPrintInfo()->m_nSheetsEdit, 4);
    QVariant shown;
    k52::ui::ModalHookScope hook([&shown](QDialog& dialog) {
        auto* configuration = dynamic_cast<CIhmDlgPrintConfig*>(&dialog);
        if (!configuration)
            return k52::ui::kIdCancel;
        auto* sheets = configuration->Item<QComboBox>(CIhmDlgPrintConfig::kSheetsEdit);
        shown = sheets->currentData();
        sheets->setCurrentIndex(sheets->findData(4));
        configuration->Item<QPushButton>(k52::ui::kIdOk)->click();
        return configuration->result();
    });
    Run(CAppFileCommands::kCmdFilePrintSetup);
    ASSERT_EQ(project->GetPrintInfo()->m_nSheetsEdit, 4);

    const QString path = settings.path() + QStringLiteral("/sheets.pk7");
    k52::ui::SetFileChooser([path](k52::ui::FileChoice& choice) {
        choice.fileName = path;
        return true;
    });
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileSaveAs));
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileClose));
    QCoreApplication::processEvents();
    ASSERT_TRUE(Documents().empty());
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    k52::ui::SetFileChooser(nullptr);
    CIhmFrameProjetDoc* reopened = Only();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetPrintInfo()->m_nSheetsEdit, 4);
    shown = QVariant();
    Run(CAppFileCommands::kCmdFilePrintSetup);
    EXPECT_EQ(shown, QVariant(4)) << "the set-up shows the saved choice";
}

// The About box through its command: the program row first, then the
// catalogues and the back-end libraries in reverse order; no converter.
TEST_F(AppFixture, AboutListsTheComponentsProgramFirst)
{
    ASSERT_TRUE(LibrariesLoaded());
    ASSERT_TRUE(workshop->Create());
    // The plug-in block libraries as start-up loads them, for this test only:
    // a library is loaded once in a process.
    CDllGestMetier* metiers = GetGestDll()->GetInstalledMetiers();
    ASSERT_TRUE(metiers);
    metiers->LoadAll(false);
    struct Unload {
        CDllGestMetier* metiers;
        ~Unload()
        {
            for (CDllMetier* metier : metiers->Metiers())
                metiers->RemoveMetier(metier);
        }
    } unload{metiers};
    QStringList elements;
    QStringList versions;
    QString title;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto* about = dynamic_cast<CAboutDlg*>(&dialog);
        if (!about)
            return k52::ui::kIdCancel;
        title = about->windowTitle();
        CIhmAProposListCtrl* list = about->ComponentList();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            elements << list->topLevelItem(row)->text(0);
            versions << list->topLevelItem(row)->text(1);
        }
        return k52::ui::kIdOk;
    });
    ASSERT_TRUE(Run(CAppFileCommands::kCmdAppAbout));
    EXPECT_EQ(title, QStringLiteral("A propos de vexa soft..."));
    const std::vector<AboutRow> rows = CollectAboutRows();
    ASSERT_EQ(elements.size(), static_cast<qsizetype>(rows.size()));
    ASSERT_GE(elements.size(), 12);
    EXPECT_EQ(elements.at(0), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(versions.at(0), QStringLiteral("1.4.00.09"));
    EXPECT_EQ(elements.at(1), QStringLiteral("Barre de fonctions (K7dc31_ctlg.tk7)"));
    EXPECT_EQ(elements.at(2), QStringLiteral("Catalogue (K7dc15_ctlg.tk7)"));
    // The nine bridges, the Ethernet library nearest the catalogues.
    const QStringList bridges = {QStringLiteral("K7DC48_Comm.so"),        QStringLiteral("K7dc47_Comm.so"),
                                 QStringLiteral("K7dc46_Chargeur.so"),    QStringLiteral("K7dc45_decompilateur.so"),
                                 QStringLiteral("K7dc44_SimuFBD_0.so"),   QStringLiteral("K7dc4c_Interf.so"),
                                 QStringLiteral("K7dc43_Monitoring.so"),  QStringLiteral("K7dc42_Compilateur.so"),
                                 QStringLiteral("K7dc41_ModLog.so")};
    EXPECT_EQ(elements.mid(3, 9), bridges);
    for (int i = 3; i < 12; ++i)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+$")).match(versions.at(i)).hasMatch())
            << versions.at(i).toStdString();
    for (const QString& element : elements)
        EXPECT_FALSE(element.contains(QStringLiteral("FormatDC46")));
    // The plug-in libraries come last, in the reverse of the manager's order.
    QStringList plugins;
    for (const CDllMetier* metier : metiers->Metiers()) {
        QString name;
        metier->GetFileName(name);
        plugins.prepend(name);
    }
    ASSERT_FALSE(plugins.isEmpty());
    EXPECT_EQ(elements.mid(12), plugins);
}

}  // namespace

// Macro packages in the workshop's window: a macro put into the library from
// the sheet, exported from the function-block palette into a ".mk7", and
// imported by the application's command into a second, empty library.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "CatalogueWorkshop.h"
#include "ProjectMacros.h"
#include "app/BlockLibraryRegistration.h"
#include "app/QtLibraryHost.h"
#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "fct/FctGestModele.h"
#include "fct/FctGestWizard.h"
#include "fct/FctMacroList.h"
#include "fct/FctWizard.h"
#include "fct/FctWizardFolder.h"
#include "controls/IhmCtrlBitmap.h"
#include "dialogs/IhmWizardMacro.h"
#include "dialogs/IhmWizardTimer.h"
#include "gfx/GfxFonction.h"
#include "package/MacroPackage.h"
#include "package/MacroZip.h"
#include "shell/ProgramFolders.h"
#include "toolbars/IhmBarFBD.h"
#include "views/IhmBaseView.h"
#include "views/IhmEditFrame.h"

namespace {

struct MacroPackageWorkshop : CatalogueWorkshop {
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(LibrariesLoaded());
        SetUserDataFolderOverride(data.filePath(QStringLiteral("first")) + u'/');
        k52::package::MacroPackage::SetMacroLibraryPath({});
        project = NewProject();
        ASSERT_TRUE(project);
        Frame().resize(800, 600);
        Frame().show();
        previousLibrary = GetFctLibraryHost();
        SetFctLibraryHost(&library);
    }
    void TearDown() override
    {
        SetFctLibraryHost(previousLibrary);
        k52::ui::SetFolderChooser(nullptr);
        SetUserDataFolderOverride({});
    }

    // The macro put into the library from the sheet, as 42004 does.
    CFctWizardMacro* PutIntoLibrary(const QString& identifier)
    {
        CIhmEditFrame* edit = project->FindEditFrame();
        CIhmBaseView* sheet = edit->GetFirstPane();
        CFctMacro* macro = AddProjectMacro(*project, identifier, 5, QStringLiteral("Pompe"));
        auto* graphic = dynamic_cast<CGfxFonction*>(macro->CreateGfxFonction());
        graphic->MoveTo({200, 100});
        sheet->Objects().Add(graphic);
        sheet->AddSelectionMark(graphic);
        edit->showMaximized();
        Frame().MdiArea()->setActiveSubWindow(edit);
        EXPECT_TRUE(Run(42004));
        return CFctGestWizard::Instance().FindByName(identifier);
    }

    // The macro's rows in the wizard's dialog over the window, the first
    // chosen with a click and OK: the identifier of the macro the receiver
    // got (empty when none), disposed of after.
    QString ChooseFirstRow(CFctWizardMacro& wizard, QStringList& rows)
    {
        IFctLibraryHost* own = GetFctLibraryHost();
        SetFctLibraryHost(previousLibrary);  // the window's own host
        CBaseGestObjet receiver;
        k52::ui::ModalHookScope hook([&](QDialog& shown) {
            auto& dialog = dynamic_cast<CIhmWizardMacro&>(shown);
            dialog.show();  // the rows take clicks once laid out on screen
            auto* list = dialog.Item<QTreeWidget>(CIhmWizardMacro::kList);
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                rows << list->topLevelItem(row)->text(1);
            if (list->topLevelItemCount() > 0) {
                const QRect first = list->visualItemRect(list->topLevelItem(0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
            }
            QTest::mouseClick(dialog.Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
            return dialog.result();
        });
        const int result = wizard.RunDialog(receiver);
        EXPECT_EQ(result, rows.isEmpty() ? k52::ui::kIdCancel : k52::ui::kIdOk);
        SetFctLibraryHost(own);
        EXPECT_LE(receiver.GetCount(), 1);
        if (receiver.GetCount() == 0)
            return {};
        CBaseObjet* graphic = receiver.Elements().front();
        const QString identifier = IdentifierOf(graphic);
        receiver.RemoveAll();
        DisposeBlockGraphic(graphic);
        return identifier;
    }
    static QString IdentifierOf(CBaseObjet* graphic)
    {
        auto* macro = dynamic_cast<CFctMacro*>(BlockOfGraphic(graphic));
        return macro && macro->GetMacroDef() ? macro->GetMacroDef()->GetIdentifier() : QString();
    }

    // The block classes of the library: the body's macro definition loads.
    CBlockLibraryRegistration registration;
    IconWritingHost library;
    IFctLibraryHost* previousLibrary = nullptr;
    QTemporaryDir data;
    QTemporaryDir packages;
    CIhmFrameProjetDoc* project = nullptr;
};

TEST_F(MacroPackageWorkshop, ALibraryMacroExportedFromThePaletteIsImportedIntoAnotherLibrary)
{
    CFctWizardMacro* wizard = PutIntoLibrary(QStringLiteral("PUMP"));
    ASSERT_NE(wizard, nullptr) << (host.shown().empty() ? std::string() : host.shown().front().text.toStdString());
    auto* palette = Frame().findChild<CIhmBarFBD*>();
    ASSERT_NE(palette, nullptr);

    // Cancel at the question: no folder asked.
    QStringList browsed;
    k52::ui::SetFolderChooser([&](k52::ui::FolderChoice& choice) {
        browsed << choice.title;
        choice.folder = packages.path();
        return true;
    });
    host.Answer(kBaseIdCancel);
    EXPECT_EQ(palette->ExportMacro(wizard), k52::package::kPackageCancelled);
    EXPECT_TRUE(browsed.isEmpty());

    host.Answer(kBaseIdOk);
    const std::size_t before = host.shown().size();
    ASSERT_EQ(palette->ExportMacro(wizard), k52::package::kPackageDone);
    ASSERT_EQ(host.shown().size(), before + 1);
    EXPECT_EQ(host.shown().back().text, QStringLiteral("Vous allez exporter la macro Pompe (identifiant PUMP)."));
    EXPECT_EQ(browsed, QStringList{QStringLiteral("Sélectionner le répertoire de destination pour l'exportation")});
    const QString package = packages.filePath(QStringLiteral("PUMP.mk7"));
    ASSERT_TRUE(QFileInfo::exists(package));
    EXPECT_EQ(k52::package::MacroPackage::GetMacroLibraryPath(), packages.path());

    // A failed export says where and forgets the remembered folder.
    k52::ui::SetFolderChooser([&](k52::ui::FolderChoice& choice) {
        choice.folder = package;  // a file: nothing can be written below it
        return true;
    });
    host.Answer(kBaseIdOk);
    EXPECT_EQ(palette->ExportMacro(wizard), k52::package::kPackageFailed);
    EXPECT_TRUE(k52::package::MacroPackage::GetMacroLibraryPath().isEmpty());
    EXPECT_TRUE(host.shown().back().text.contains(QStringLiteral("PUMP.mk7"))) << host.shown().back().text.toStdString();
    k52::ui::SetFolderChooser(nullptr);

    // A second, empty library.
    const QString firstFolder = GetWizardFolder(QStringLiteral("PUMP"));
    CFctGestModele::Instance().RemoveWizard(wizard);
    CFctMacroList::Instance().RemoveAll();
    ASSERT_EQ(CFctGestWizard::Instance().FindByName(QStringLiteral("PUMP")), nullptr);
    SetUserDataFolderOverride(data.filePath(QStringLiteral("second")) + u'/');

    QList<k52::ui::FileChoice> asked;
    k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
        asked << choice;
        choice.fileName = package;
        return true;
    });
    ASSERT_TRUE(Run(CAppFileCommands::kCmdImportMacro));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("Importer..."));
    ASSERT_EQ(asked[0].filters.size(), 2);
    EXPECT_EQ(asked[0].filters[0].pattern, QStringLiteral("*.mk7"));
    EXPECT_EQ(asked[0].filters[1].pattern, QStringLiteral("*.mk5"));
    EXPECT_EQ(host.shown().back().text, QStringLiteral("La macro \"PUMP\" a été copiée dans la barre d'outils \"MACRO\""));

    // Listed from the second library, with the files of the first.
    const QString secondFolder = GetWizardFolder(QStringLiteral("PUMP"));
    EXPECT_NE(secondFolder, firstFolder);
    CFctWizardMacro* imported = CFctGestWizard::Instance().FindByName(QStringLiteral("PUMP"));
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(QDir(imported->GetFolder()).absolutePath(), QDir(secondFolder).absolutePath());
    EXPECT_TRUE(CFctMacroList::Instance().HasName(QStringLiteral("PUMP")));
    // The imported macro is offered by its wizard's dialog and chosen.
    QStringList rows;
    EXPECT_EQ(ChooseFirstRow(*imported, rows), QStringLiteral("PUMP"));
    EXPECT_EQ(rows, QStringList{QStringLiteral("Pompe")});
    QStringList files = QDir(firstFolder).entryList(QDir::Files, QDir::Name);
    files.removeAll(QStringLiteral("macid.mc3"));
    EXPECT_EQ(QDir(secondFolder).entryList(QDir::Files, QDir::Name), files);
    for (const QString& name : files) {
        QFile a(firstFolder + u'/' + name);
        QFile b(secondFolder + u'/' + name);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll()) << name.toStdString();
    }

    // The same package again: identical, nothing changes.
    const QByteArray dataBefore = [&] {
        QFile file(secondFolder + QStringLiteral("/data.dat"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_TRUE(Run(CAppFileCommands::kCmdImportMacro));
    EXPECT_EQ(host.shown().back().text,
              QStringLiteral("Une macro \"PUMP\" identique existe déjà.\nL'importation de la macro est annulée."));
    QFile file(secondFolder + QStringLiteral("/data.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), dataBefore);

    // Another body, with no project open: the bodies are compared in a
    // document made for it and closed after; No keeps the library's macro.
    const QString changed = packages.filePath(QStringLiteral("changed.mk7"));
    {
        QTemporaryDir repack;
        ASSERT_EQ(k52::package::UnzipToFolder(package, repack.path()).result, k52::package::UnzipResult::kOk);
        QFile body(repack.filePath(QStringLiteral("data.dat")));
        ASSERT_TRUE(body.open(QIODevice::Append));
        body.write("tail");
        body.close();
        ASSERT_EQ(k52::package::ZipFolder(repack.path(), changed), k52::package::ZipResult::kOk);
        k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
            choice.fileName = changed;
            return true;
        });
    }
    project->SetModifiedFlag(false);
    ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    ASSERT_TRUE(Documents().empty());
    host.Answer(kBaseIdNo);
    ASSERT_TRUE(Run(CAppFileCommands::kCmdImportMacro));
    EXPECT_TRUE(Documents().empty()) << "the comparison document is closed";
    EXPECT_EQ(GetActiveProjetDoc(), nullptr);
    EXPECT_EQ(host.shown().back().text, QStringLiteral("Importation de la macro ") + changed + QStringLiteral(" impossible."));
    QFile after(secondFolder + QStringLiteral("/data.dat"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), dataBefore);
    if (CFctGestModele::Instance().FindWizard(imported->GetWizardId()) == imported)
        CFctGestModele::Instance().RemoveWizard(imported);
    else if (CFctGestWizard::Instance().Remove(imported))
        delete imported;
}

// The body the sheet writes into the library (a selection of frames, each
// followed by its graphic) gives its macro: counted, made as a block that
// keeps its pins once the rest of the body is gone, and offered in a row.
TEST_F(MacroPackageWorkshop, ABodyWrittenByTheSheetOffersItsMacro)
{
    CFctWizardMacro* wizard = PutIntoLibrary(QStringLiteral("PUMP"));
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->CountBlocks(), 1);

    int below = 0;
    {
        CFctWizardBody body;
        body.Take(wizard->LoadMacroData());
        ASSERT_EQ(body.Graphics().size(), 1u);
        below = CountAbonnes(body.Graphics().front(), 0);
    }
    EXPECT_GT(below, 0);
    CBaseObjet* made = wizard->CreateBlock();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(IdentifierOf(made), QStringLiteral("PUMP"));
    EXPECT_EQ(CountAbonnes(made, 0), below) << "what hangs below the block stays with it";
    DisposeBlockGraphic(made);

    QStringList rows;
    EXPECT_EQ(ChooseFirstRow(*wizard, rows), QStringLiteral("PUMP"));
    EXPECT_EQ(rows, QStringList{QStringLiteral("Pompe")});
}

// The macro wizard's dialog runs through the window's library host: titled
// by the wizard, and without a body to offer its OK is disabled.
TEST_F(MacroPackageWorkshop, TheMacroWizardRunsItsChoiceDialogOverTheWindow)
{
    CFctWizardMacro* wizard = PutIntoLibrary(QStringLiteral("PUMP"));
    ASSERT_NE(wizard, nullptr);
    SetFctLibraryHost(previousLibrary);  // the window's own host
    ASSERT_TRUE(QFile::remove(wizard->GetBodyFile()));
    CBaseGestObjet receiver;
    QString title;
    QString label;
    bool okEnabled = true;
    k52::ui::ModalHookScope hook([&](QDialog& shown) {
        auto& dialog = dynamic_cast<CIhmWizardMacro&>(shown);
        title = dialog.windowTitle();
        label = dialog.GetDlgItem(CIhmWizardMacro::kLabel)->property("text").toString();
        okEnabled = dialog.GetDlgItem(k52::ui::kIdOk)->isEnabled();
        QTest::mouseClick(dialog.Item<QPushButton>(k52::ui::kIdCancel), Qt::LeftButton);
        return dialog.result();
    });
    EXPECT_EQ(wizard->RunDialog(receiver), k52::ui::kIdCancel);
    EXPECT_EQ(title, QStringLiteral("Pompe"));
    EXPECT_EQ(label, QStringLiteral("Choisissez la macro à utiliser"));
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(receiver.GetCount(), 0);
}

// The timer wizard through the window's library host: each row of its table
// with and without the external setpoint gives its block; the pulse keeps
// its own type with the box checked before it was chosen.
TEST_F(MacroPackageWorkshop, TheTimerWizardMakesTheChosenTimerBlock)
{
    SetFctLibraryHost(previousLibrary);  // the window's own host
    // The program's pictures, as the shell's objects set them up.
    CBaseRessources ressources{QCoreApplication::applicationDirPath() + u'/', {}};
    CIhmColorManager colours;
    CGfxPictoMaker maker;
    struct PicturesScope {
        bool own;
        ~PicturesScope()
        {
            if (own) {
                SetPaintObjects(nullptr, nullptr);
                SetBaseRessources(nullptr);
            }
        }
    } pictures{!GetBaseRessources() || !GetPictoMaker()};
    if (pictures.own) {
        SetBaseRessources(&ressources);
        SetPaintObjects(&colours, &maker);
    }
    InstallBuiltInPictures();
    struct Case {
        int index;
        bool setpoint;
        std::uint16_t type;
    };
    const Case cases[] = {{0, false, 6},  {0, true, 91}, {1, false, 26}, {1, true, 26}, {2, false, 8},
                          {2, true, 92},  {3, false, 24}, {3, true, 93}, {4, false, 90}, {4, true, 94}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << (c.setpoint ? " with setpoint" : ""));
        CBaseGestObjet receiver;
        CFctWizardTimer timer;
        std::uint32_t explanation = 0;
        bool explanationShown = false;
        bool boxEnabled = true;
        k52::ui::ModalHookScope hook([&](QDialog& shown) {
            auto& dialog = dynamic_cast<CIhmWizardTimer&>(shown);
            auto* box = dialog.Item<QCheckBox>(CIhmWizardTimer::kSetpoint);
            // The box is checked before the timer is chosen.
            if (c.setpoint)
                QTest::mouseClick(box, Qt::LeftButton);
            QTest::mouseClick(dialog.Item<QRadioButton>(kWizardTimers[c.index].radio), Qt::LeftButton);
            explanation = dialog.ExplanationPicture().GetBitmapId();
            explanationShown = !dialog.ExplanationPicture().GetShownPicture().IsNull();
            boxEnabled = box->isEnabled();
            QTest::mouseClick(dialog.Item<QPushButton>(CIhmWizardTimer::kOk), Qt::LeftButton);
            return dialog.result();
        });
        EXPECT_EQ(timer.RunDialog(receiver), k52::ui::kIdOk);
        EXPECT_EQ(explanation, kWizardTimers[c.index].explanation);
        EXPECT_TRUE(explanationShown);
        EXPECT_EQ(boxEnabled, c.index != 1);
        ASSERT_EQ(receiver.GetCount(), 1);
        CBaseObjet* graphic = receiver.Elements().front();
        CFctBase* block = BlockOfGraphic(graphic);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetType(), c.type);
        receiver.RemoveAll();
        DisposeBlockGraphic(graphic);
    }
}

}  // namespace

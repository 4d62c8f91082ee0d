// A macro holding a plug-in block, put into the macro library and exported
// as a package in the same run: the package names the plug-in block, and a
// workshop without that plug-in library refuses it. No program is opened
// between the steps, so nothing rebuilds the macro list meanwhile.
#include "ShippedPluginsWorkshop.h"
#include "ProjectMacros.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QTemporaryDir>

#include "dll/DllMetier.h"
#include "fct/FctGestModele.h"
#include "fct/FctGestWizard.h"
#include "fct/FctMacroList.h"
#include "fct/FctWizard.h"
#include "fct/FctWizardFolder.h"
#include "gfx/GfxFonction.h"
#include "package/IdentiteMacro.h"
#include "package/MacroPackage.h"
#include "package/MacroZip.h"
#include "project/AppFileCommands.h"
#include "shell/ProgramFolders.h"
#include "toolbars/IhmBarFBD.h"
#include "views/IhmBaseView.h"
#include "views/IhmEditFrame.h"

namespace {

using k52::package::CIdentiteFonctionMetier;
using k52::package::CIdentiteMacro;

constexpr std::uint16_t kCamType = 40422;

struct PluginMacroPackage : ShippedPluginsWorkshop {
    void SetUp() override
    {
        ShippedPluginsWorkshop::SetUp();
        if (HasFatalFailure())
            return;
        UseLibrary("first");
        k52::package::MacroPackage::SetMacroLibraryPath({});
        project = NewProject();
        ASSERT_TRUE(project);
        Frame().resize(800, 600);
        Frame().show();
        previousLibrary = GetFctLibraryHost();
        SetFctLibraryHost(&library);
        k52::ui::SetFolderChooser([this](k52::ui::FolderChoice& choice) {
            choice.folder = packages.path();
            return true;
        });
        k52::ui::SetFileChooser([this](k52::ui::FileChoice& choice) {
            choice.fileName = Package();
            return true;
        });
    }
    void TearDown() override
    {
        SetFctLibraryHost(previousLibrary);
        k52::ui::SetFolderChooser(nullptr);
        SetUserDataFolderOverride({});
    }

    // Another workshop's macro library: an empty folder of its own.
    void UseLibrary(const char* name)
    {
        SetUserDataFolderOverride(data.filePath(QString::fromLatin1(name)) + u'/');
    }
    QString Package() const { return packages.filePath(QStringLiteral("CAMS.mk7")); }

    // The cam block's identity as the shipped library gives it.
    CIdentiteFonctionMetier CamIdentity() const
    {
        CIdentiteFonctionMetier identity;
        const CDllMetier* cam = installed->FindMetier(kCamType);
        if (!cam)
            return identity;
        identity.modelName = cam->GetModeleName();
        identity.type = kCamType;
        cam->GetModeleVersion(identity.modelMajor, identity.modelMinor, identity.modelBuild);
        cam->GetVersion(identity.libraryVersion, identity.libraryIndex);
        return identity;
    }

    // A macro over a cam block, put into the library from the sheet (42004).
    CFctWizardMacro* PutCamMacroIntoLibrary()
    {
        CIhmEditFrame* edit = project->FindEditFrame();
        CIhmBaseView* sheet = edit->GetFirstPane();
        CFctMacro* macro = AddProjectMacro(*project, QStringLiteral("CAMS"), 5, QStringLiteral("Cames"), kCamType);
        auto* graphic = dynamic_cast<CGfxFonction*>(macro->CreateGfxFonction());
        graphic->MoveTo({200, 100});
        sheet->Objects().Add(graphic);
        sheet->AddSelectionMark(graphic);
        edit->showMaximized();
        Frame().MdiArea()->setActiveSubWindow(edit);
        EXPECT_TRUE(Run(42004));
        return CFctGestWizard::Instance().FindByName(QStringLiteral("CAMS"));
    }

    // The wizard exported from the palette, confirmed with OK: the identity
    // file its package carries.
    CIdentiteMacro ExportedIdentity(CFctWizardMacro& wizard)
    {
        CIdentiteMacro identity;
        auto* palette = Frame().findChild<CIhmBarFBD*>();
        if (!palette) {
            ADD_FAILURE() << "no function-block palette";
            return identity;
        }
        host.Answer(kBaseIdOk);
        EXPECT_EQ(palette->ExportMacro(&wizard), k52::package::kPackageDone);
        QTemporaryDir unpacked;
        EXPECT_EQ(k52::package::UnzipToFolder(Package(), unpacked.path()).result, k52::package::UnzipResult::kOk);
        EXPECT_TRUE(identity.ReadFile(unpacked.filePath(QLatin1String(k52::package::kIdentityFileName))));
        return identity;
    }

    // The library's macro taken out of the catalogue, the palette and the
    // macro list, as in a workshop that never had it.
    static void ForgetLibraryMacro(CFctWizardMacro* wizard)
    {
        if (wizard)
            CFctGestModele::Instance().RemoveWizard(wizard);
        CFctMacroList::Instance().RemoveAll();
    }

    IconWritingHost library;
    IFctLibraryHost* previousLibrary = nullptr;
    QTemporaryDir data;
    QTemporaryDir packages;
    CIhmFrameProjetDoc* project = nullptr;
};

// Put into the library, exported at once: the package names the cam block.
// Imported into another library and exported from there at once: so does
// its package. Imported into a workshop without the cam library: refused
// with the missing plug-in named, and nothing lands in its library.
TEST_F(PluginMacroPackage, APackageExportedInTheRunThatMadeItsWizardNamesItsPluginBlock)
{
    const CIdentiteFonctionMetier cam = CamIdentity();
    ASSERT_FALSE(cam.modelName.isEmpty());
    CFctWizardMacro* wizard = PutCamMacroIntoLibrary();
    ASSERT_NE(wizard, nullptr) << (host.shown().empty() ? std::string() : host.shown().back().text.toStdString());
    EXPECT_EQ(ExportedIdentity(*wizard).blocks, std::vector<CIdentiteFonctionMetier>{cam}) << "exported";

    ForgetLibraryMacro(wizard);
    UseLibrary("second");
    ASSERT_TRUE(Run(CAppFileCommands::kCmdImportMacro));
    ASSERT_EQ(host.shown().back().text, QStringLiteral("La macro \"CAMS\" a été copiée dans la barre d'outils \"MACRO\""));
    CFctWizardMacro* imported = CFctGestWizard::Instance().FindByName(QStringLiteral("CAMS"));
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(ExportedIdentity(*imported).blocks, std::vector<CIdentiteFonctionMetier>{cam}) << "imported";

    // A workshop without the cam library; its blocks go first.
    ForgetLibraryMacro(imported);
    project->SetModifiedFlag(false);
    ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    installed->RemoveMetier(installed->FindMetier(kCamType));
    UseLibrary("third");
    const std::size_t before = host.shown().size();
    ASSERT_TRUE(Run(CAppFileCommands::kCmdImportMacro));
    ASSERT_EQ(host.shown().size(), before + 2);
    EXPECT_EQ(host.shown()[before].text,
              QString::fromUtf8("Importation de la macro CAMS impossible.\n\nLa fonction métier \"%1 (40422)\" "
                                "nécessaire à la macro n'est pas présente dans l'ostrane K7.\n")
                  .arg(cam.modelName));
    EXPECT_EQ(host.shown().back().text, QStringLiteral("Importation de la macro ") + Package() +
                                            QStringLiteral(" impossible."));
    EXPECT_EQ(CFctGestWizard::Instance().FindByName(QStringLiteral("CAMS")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(GetWizardFolder(QStringLiteral("CAMS"))));
}

}  // namespace

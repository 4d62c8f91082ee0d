// The application's imports: a program from another project file into the
// active one, and a macro package into the workshop's macro library.
#include <QStringList>

#include "app/ShellObjects.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevBarreFonctions.h"
#include "fct/FctGestModele.h"
#include "fct/FctGestWizard.h"
#include "fct/FctMacroList.h"
#include "fct/FctServices.h"
#include "frame/IhmDocTemplate.h"
#include "frame/IhmMainFrame.h"
#include "project/AppFileCommands.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/MacroPackageImport.h"
#include "project/ProjectDocTemplate.h"

namespace {

constexpr std::uint32_t kTextImportTitle = 61440;
constexpr std::uint32_t kTextIncompatibleProgram = 37235;
constexpr std::uint32_t kTextMacroImported = 41760;
constexpr std::uint32_t kTextMacroNotImported = 41761;

// The setter and MakeMacroPackage share this one object. It is built at the first call, so neither
// depends on the order in which other files' statics are initialised.
MacroPackageMaker& PackageMaker()
{
    static MacroPackageMaker maker;
    return maker;
}

// Clears the frame-arrangement flag of opened documents for a scope; it is
// set again however the scope ends.
class NoFrameArrangement {
public:
    NoFrameArrangement() { CIhmFrameProjetDoc::SetFrameArrangement(false); }
    // The end sets the flag to true, not to the value found at the start. An inner scope would
    // therefore switch arrangement back on before the outer one ends, so these scopes must not be
    // nested.
    ~NoFrameArrangement() { CIhmFrameProjetDoc::SetFrameArrangement(true); }
    NoFrameArrangement(const NoFrameArrangement&) = delete;
    NoFrameArrangement& operator=(const NoFrameArrangement&) = delete;
};

}  // namespace

void SetMacroPackageMaker(MacroPackageMaker maker)
{
    PackageMaker() = std::move(maker);
}

// Gives null as long as no maker has been set, so callers check the result before using it.
std::unique_ptr<IMacroPackage> MakeMacroPackage()
{
    return PackageMaker() ? PackageMaker()() : nullptr;
}

void CAppFileCommands::OnImportProgram()
{
    CIhmMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    CIhmDocManager* manager = m_templates.GetDocManager();
    QString path;
    if (!manager || !manager->PromptFileName(path, kTextImportTitle,
                                             CIhmDocManager::kHideReadOnly | CIhmDocManager::kFileMustExist, true,
                                             m_templates.GetTemplate()) ||
        path.isEmpty())
        return;
    // Only a project file gives a program type; anything else is refused
    // before the template reads it, once: the header's reading said why.
    const std::uint32_t type = CIhmProjetDoc::ReadProjectFileHeader(path);
    if (type == 0)
        return;
    CIhmFrameProjetDoc* active = ActiveFrameProject();
    // With no active project there is nothing to compare with, and a file of either type passes
    // this check.
    if (active && static_cast<std::uint32_t>(active->GetProgramType()) != type) {
        MessageBoxId(kTextIncompatibleProgram, kBaseMbOk | kBaseMbIconError);
        return;
    }
    // Declared after the refusals, so the flag is touched only when an import is attempted; it
    // stays cleared until the function returns, menu rebuild included.
    NoFrameArrangement arrangement;
    CIhmDocTemplate* docTemplate = m_templates.GetTemplate();
    // Only an FBD program is imported here. For another type no document is read, yet the menus
    // are still rebuilt.
    if (docTemplate && type == kDocProgramFbd)
        docTemplate->ImportDocument(path);
    frame->BuildMenus(0, 0);
}

void CAppFileCommands::OnImportMacro()
{
    DisableControlNbMaxInstancesReached guard;
    std::unique_ptr<IMacroPackage> package = MakeMacroPackage();
    CShellObjects* objects = GetShellObjects();
    // A missing package counts as kNothingDone, which shows no message. Both success results
    // therefore imply a package, and the branch below uses it without a test.
    const int result = package ? package->Import(objects ? objects->lastMacroImportFolder : QString())
                               : IMacroPackage::kNothingDone;
    if (result == IMacroPackage::kImportedNew || result == IMacroPackage::kImportedReplacing) {
        // Remembered only after a successful import; the next import passes this folder to the
        // package.
        if (objects)
            objects->lastMacroImportFolder = package->GetUserFolder();
        // The number given by LoadWizard keys both macro list calls below, so loading comes first.
        // The tab is filled last, once the palette and the list know the new macro.
        const std::uint16_t number = CFctGestWizard::Instance().LoadWizard(package->GetFolder());
        // The macro tab shows the palette's wizards.
        CFctGestModele::Instance().SyncWizards();
        CFctMacroList::Instance().Add(number, package->GetMacroName(), package->GetFolder());
        CFctMacroList::Instance().ListWizardTypes(number);
        GetDevBarreFonctions().FillMacroTab();
        CIhmFrameProjetDoc* active = ActiveFrameProject();
        if (active && !active->IsFrontPanelDocument())
            if (CIhmMainFrame* frame = GetMainFrame())
                frame->RefreshFunctionBars();
        MessageBoxIdStr(kTextMacroImported, package->GetMacroName(), kBaseMbOk | kBaseMbIconInformation);
    } else if (result != IMacroPackage::kNothingDone) {
        // A failure names the package, whereas the success message names the macro.
        MessageBoxIdStr(kTextMacroNotImported, package ? package->GetPackageName() : QString(),
                        kBaseMbOk | kBaseMbIconError);
    }
}

// The program's macros against the workshop's macro library: a library
// macro whose identifier a program macro of other content carries is
// listed, and disabled when it is one the workshop made (its folder carries
// the workshop's mark), so that it cannot be placed beside the program's
// own. The library knows its macros by identifier, as the program's macros
// know theirs; a title may be empty or shared, so it never pairs two macros.
#include "doc/IhmProjetDoc.h"

#include "dev/DevBarrePersonnalisee.h"
#include "fct/FctGestModele.h"
#include "fct/FctGestWizard.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctMacroList.h"
#include "fct/FctWizard.h"

namespace {

// Whether a temporary copy of the library macro differs from every macro
// definition of the program (a definition of another identifier is never
// equal to it).
bool DiffersFromProgram(CFctWizardMacro& wizard, const QString& identifier, CFctGraphe& graph)
{
    CFctWizardBody copy;
    copy.Take(wizard.LoadMacroData(CFctWizardMacro::BodyReader::kWorkshop));
    bool differs = false;
    for (CBaseObjet* graphic : copy.Graphics()) {
        auto* macro = dynamic_cast<CFctMacro*>(BlockOfGraphic(graphic));
        CFctMacroDef* definition = macro ? macro->GetMacroDef() : nullptr;
        if (definition && definition->GetIdentifier() == identifier && graph.CompareWithGraphDefs(definition) == 2)
            differs = true;
    }
    copy.Dispose();
    return differs;
}

// How the warning names a library macro: its title, else its identifier.
QString ListedName(const CFctMacroDescription& entry)
{
    return entry.name.isEmpty() ? entry.identifier : entry.name;
}

}  // namespace

bool CIhmProjetDoc::CheckWorkshopMacros(QStringList& names)
{
    names.clear();
    auto* graph = dynamic_cast<CFctGraphe*>(GetGraphe());
    DisableControlNbMaxInstancesReached noInstanceLimit;
    InhibSlotCounting noSlotCounting;
    CFctMacroList& library = CFctMacroList::Instance();
    library.BuildFromWizards();
    // The user tabs kept from the last run: the buttons of macros gone from
    // the library go, the others show their blocks and macros again.
    CDevBarrePersonnalisee& userTabs = GetDevBarrePersonnalisee();
    userTabs.RemoveMissingWizards();
    userTabs.AssignOngletsToModels();
    for (CFctMacroDescription* entry = library.GetFirst(); entry; entry = library.GetNext()) {
        auto* model = dynamic_cast<CFctWizardMacro*>(CFctGestModele::Instance().FindWizard(entry->key));
        if (!model)
            continue;
        model->SetOffered(true);
        entry->enabled = 1;
        if (!graph || !graph->HasMacroDefIdentifier(entry->identifier) ||
            !DiffersFromProgram(*model, entry->identifier, *graph))
            continue;
        names << ListedName(*entry);
        if (model->IsWorkshopMacro()) {
            model->SetOffered(false);
            entry->enabled = 0;
        }
    }
    return names.isEmpty();
}

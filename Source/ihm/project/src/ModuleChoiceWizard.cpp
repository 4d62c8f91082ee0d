#include "project/ModuleChoiceWizard.h"

#include <memory>

#include "dev/DevExtension.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"
#include "dialogs/IhmChoixModuleK52.h"
#include "doc/IhmProjetDoc.h"
#include "platform/ui/Dialog.h"
#include "project/AppFileCommands.h"

namespace {

// Where no window is installed (headless runs): a new program takes the
// controller the wizard would propose first; a controller already chosen is
// never changed behind the user's back, so the change of a document's
// controller is cancelled.
class CFirstChoiceWizard : public IModuleChoiceWizard {
public:
    int Run(const ModuleChoiceRequest& request) override
    {
        m_chosen.reset();
        if (request.current)
            return k52::ui::kIdCancel;
        if (CDevVexa* first = FirstChoiceController()) {
            first->SelectOperatingMode(kDocProgramFbd);
            m_chosen = std::make_unique<CDevVexa>();
            m_chosen->Assign(*first);
        }
        return k52::ui::kIdOk;
    }
    const CDevVexa* GetChosenController() const override { return m_chosen.get(); }

private:
    std::unique_ptr<CDevVexa> m_chosen;
};

// The two-page wizard in its window. The chosen controller is handed on as
// a copy of the catalogue's with the chosen extensions in places 2 and 3,
// so the catalogue's description is never attached to a document.
class CSheetModuleChoiceWizard : public IModuleChoiceWizard {
public:
    int Run(const ModuleChoiceRequest& request) override
    {
        m_chosen.reset();
        CIhmChoixModuleK52 sheet(request.parent, GetDevCatalogue(), request.current, request.current,
                                 request.programType, request.option);
        sheet.SetStartPage(request.startPage);
        const int result = sheet.DoModal();
        CDevVexa* controller = result == k52::ui::kIdOk ? sheet.GetChosenController() : nullptr;
        if (!controller)
            return result;
        m_chosen = std::make_unique<CDevVexa>();
        m_chosen->Assign(*controller);
        for (CDevExtension* attached : {m_chosen->FindExtensionAt2(), m_chosen->FindExtensionAt3()})
            if (attached && m_chosen->Remove(attached))
                delete attached;
        for (auto& extension : sheet.TakeChosenExtensions())
            m_chosen->AddExtension(extension.release());
        return result;
    }
    const CDevVexa* GetChosenController() const override { return m_chosen.get(); }

private:
    std::unique_ptr<CDevVexa> m_chosen;
};

IModuleChoiceWizard* g_wizard = nullptr;

}  // namespace

void SetModuleChoiceWizard(IModuleChoiceWizard* wizard)
{
    g_wizard = wizard;
}

IModuleChoiceWizard& GetModuleChoiceWizard()
{
    static CFirstChoiceWizard standIn;
    return g_wizard ? *g_wizard : standIn;
}

IModuleChoiceWizard& ModuleChoiceWindow()
{
    static CSheetModuleChoiceWizard window;
    return window;
}

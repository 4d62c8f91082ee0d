#include "project/ModuleChoiceWizard.h"

#include <memory>

#include "dev/DevVexa.h"
#include "doc/IhmProjetDoc.h"
#include "platform/ui/Dialog.h"
#include "project/AppFileCommands.h"

namespace {

// Until the two-page wizard exists: a new program takes the controller the
// wizard would propose first; a controller already chosen is never changed
// behind the user's back, so the change of a document's controller is
// cancelled.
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

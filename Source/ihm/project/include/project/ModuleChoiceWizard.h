// The controller and extension choice wizard as the application's commands
// see it: run on the active document's controller, it answers the chosen
// controller with its extensions attached. The program installs the
// two-page wizard's window; without it (headless runs) a stand-in answers.
#pragma once

class CDevVexa;
class QWidget;

struct ModuleChoiceRequest {
    QWidget* parent = nullptr;
    // The active document's controller (null without document); the wizard
    // starts from it and compares the choice with it.
    const CDevVexa* current = nullptr;
    // The active document's program type, 0 without document.
    int programType = 0;
    int option = 0;
    // 0 the controller page, 1 the extension page.
    int startPage = 0;
};

class IModuleChoiceWizard {
public:
    virtual ~IModuleChoiceWizard() = default;
    // kIdOk on Finish, else the dialog's other result.
    virtual int Run(const ModuleChoiceRequest& request) = 0;
    // After OK: the chosen controller with its extensions, or null when no
    // controller was chosen. Owned by the wizard until its next run.
    virtual const CDevVexa* GetChosenController() const = 0;
};

// The installed wizard; null puts the stand-in back.
void SetModuleChoiceWizard(IModuleChoiceWizard* wizard);
IModuleChoiceWizard& GetModuleChoiceWizard();
// The two-page wizard in its window.
IModuleChoiceWizard& ModuleChoiceWindow();

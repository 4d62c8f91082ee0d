// The controller choice of the application: a new program on the chosen
// controller, or the active program moved to another controller.
#include <cstring>
#include <vector>

#include <QStringList>

#include "base/BaseUserInteraction.h"
#include "base/ProgCarteFille.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/Dialog.h"
#include "project/AppFileCommands.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/ModuleChoiceWizard.h"
#include "project/ProjectDocTemplate.h"
#include "views/IhmEditFrame.h"

namespace {

constexpr std::uint32_t kUndoChangeController = 39019;
constexpr std::uint32_t kTextIncompatibleMode = 41001;
constexpr std::uint32_t kTextLabelsRemoved = 10034;

// Place 2 comes before place 3 and an empty place adds nothing: a controller with an extension
// only in place 3 gives a list of one reference.
std::vector<QString> ExtensionReferences(const CDevVexa& controller)
{
    std::vector<QString> references;
    for (const CDevExtension* extension : {controller.FindExtensionAt2(), controller.FindExtensionAt3()})
        if (extension)
            references.push_back(extension->GetReference());
    return references;
}

// Whether moving the document to `chosen` changes its controller: another
// model, or other extensions in places 2 and 3.
bool ChangesController(const CDevVexa& old, const CDevVexa& chosen)
{
    // The extensions are compared only when the names are equal, so the same model with another
    // extension still counts as a change.
    return old.GetName() != chosen.GetName() || !old.MatchesExtensions(ExtensionReferences(chosen));
}

// Closes the controller change's undo step however the command ends.
class UndoStepScope {
public:
    UndoStepScope() = default;
    // A scope that was never opened holds no document and closes nothing.
    ~UndoStepScope()
    {
        if (m_document)
            m_document->EndUndoStep(m_position, false);
    }
    UndoStepScope(const UndoStepScope&) = delete;
    UndoStepScope& operator=(const UndoStepScope&) = delete;
    // The position returned by BeginUndoStep is what EndUndoStep needs later. The document is kept
    // as a plain pointer and must outlive the scope.
    void Open(CIhmProjetDoc& document, std::uint32_t name)
    {
        m_position = document.BeginUndoStep(name);
        m_document = &document;
    }

private:
    CIhmProjetDoc* m_document = nullptr;
    int m_position = 0;
};

}  // namespace

// Creates and shows the document first, then applies the controller. A null controller leaves the
// one the template gave; a null result means that no document could be created.
CIhmFrameProjetDoc* CAppFileCommands::NewProjectFor(const CDevVexa* controller)
{
    CIhmFrameProjetDoc* document = m_templates.NewProject();
    if (!document)
        return nullptr;
    document->SetModifiedFlag();
    document->ShowFrames();
    if (CIhmMainFrame* frame = GetMainFrame())
        frame->SetCurrentDoc(document);
    if (controller)
        document->ApplyController(*controller, true);
    if (document->GetProgramType() == static_cast<int>(kDocProgramFbd)) {
        // The names are not read afterwards; the call is made for the check itself.
        QStringList names;
        document->CheckWorkshopMacros(names);
    }
    // The frames were shown with the template's controller: the menus follow
    // the one chosen.
    if (CIhmEditFrame* edit = document->FindEditFrame())
        edit->RefreshModeBars();
    return document;
}

// Returns the wizard's result on every path, even when the person declines the question or no new
// document can be made. kIdOk therefore tells that the wizard was accepted, not that a program was
// changed.
int CAppFileCommands::RunChoixModuleSheet(int startPage, int option)
{
    CIhmFrameProjetDoc* document = ActiveFrameProject();
    ModuleChoiceRequest request;
    request.parent = GetMainFrame();
    request.current = document ? document->GetController() : nullptr;
    request.programType = document ? document->GetProgramType() : 0;
    request.option = option;
    request.startPage = startPage;
    IModuleChoiceWizard& wizard = GetModuleChoiceWizard();
    const int result = wizard.Run(request);
    if (result != k52::ui::kIdOk)
        return result;
    const CDevVexa* chosen = wizard.GetChosenController();

    // Declared at function level so that an opened step also covers the macro check, print
    // settings and label replacement further down, and closes at whichever return is taken.
    UndoStepScope step;
    bool created = false;
    if (document && document->GetProgramType() == static_cast<int>(kDocProgramFbd)) {
        if (chosen) {
            // The daughter-board parameters depend on the controller's
            // communication variant: the new controller starts them afresh.
            if (ProgramTable* table = document->GetProgramTable())
                std::memset(table->Header.ParamCarteFille, 0, sizeof table->Header.ParamCarteFille);
            // The comparison must come before ChangeController, while the document still has its
            // old controller. Choosing the same model with the same extensions opens no undo step,
            // but the controller is still applied.
            const CDevVexa* old = document->GetController();
            if (old && ChangesController(*old, *chosen))
                step.Open(*document, kUndoChangeController);
            if (document->ChangeController(*chosen, true)) {
                document->RefreshLayout();
                document->RedrawViews(true, true);
            }
        }
    } else if (document) {
        // A program that is not FBD cannot be moved, so it has to be closed for a new one.
        // Declining keeps it and selects its own program type again on its controller.
        if (MessageBoxId(kTextIncompatibleMode, kBaseMbYesNo | kBaseMbIconQuestion) != kBaseIdYes) {
            if (CDevVexa* own = document->GetController())
                own->SelectOperatingMode(static_cast<std::uint16_t>(document->GetProgramType()));
            return result;
        }
        CloseDocumentsForOpen();
        // A project still active after the closing means that it did not go, and the command stops
        // rather than create a second one.
        document = ActiveFrameProject();
        if (document || !chosen)
            return result;
    }
    if (!document) {
        // Reached when no project was open or when the previous one has just been closed. Only in
        // the first case can the chosen controller be null, which NewProjectFor accepts.
        document = NewProjectFor(chosen);
        if (!document)
            return result;
        created = true;
    } else if (CIhmEditFrame* edit = document->FindEditFrame()) {
        // The macros are checked against the new controller; the menus
        // follow it.
        if (document->GetProgramType() == static_cast<int>(kDocProgramFbd)) {
            QStringList names;
            document->CheckWorkshopMacros(names);
        }
        edit->RefreshModeBars();
    }

    document->SetRecipientsFromDirectory();
    // A new document has no earlier print settings or labels to adapt, so this part is for a kept
    // document only.
    if (!created) {
        document->ResetPrintRefSettings();
        if (CProgCarteFille* board = document->GetCarteFille()) {
            CarteFilleController target;
            // Read from the document rather than from the wizard, so the labels follow the
            // controller really in place, even if the change was refused. No controller counts as
            // no GPRS variant.
            const CDevVexa* controller = document->GetController();
            target.gprsVariant = controller && controller->IsGprsVariant();
            if (board->ReplaceLabelTags(&target) > 0)
                MessageBoxId(kTextLabelsRemoved, kBaseMbOk);
        }
    }
    return result;
}

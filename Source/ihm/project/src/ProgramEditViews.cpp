#include "project/ProgramEditViews.h"

#include "platform/ui/Documents.h"
#include "views/IhmEditView.h"

std::vector<CIhmEditView*> ProgramEditViews(k52::ui::Document& document)
{
    std::vector<CIhmEditView*> views;
    for (k52::ui::View* view : document.GetViews())
        if (CIhmEditView* edit = AsEditView(view); edit && edit->GetViewKind() == CIhmEditView::kKind)
            views.push_back(edit);
    return views;
}

void UpdateProgramPlots(k52::ui::Document& document, bool reset)
{
    for (CIhmEditView* view : ProgramEditViews(document))
        view->UpdatePlotsES(reset);
}

/*
 * Picks a document's diagram views and program edit views out of its general view list by type,
 * and refreshes the plots of the latter.
 */
#include "project/ProgramEditViews.h"

#include "platform/ui/Documents.h"
#include "views/IhmEditView.h"

std::vector<CIhmBaseView*> DiagramViewsOf(k52::ui::Document& document)
{
    std::vector<CIhmBaseView*> views;
    for (k52::ui::View* view : document.GetViews())
        if (auto* diagram = dynamic_cast<CIhmBaseView*>(view))
            views.push_back(diagram);
    return views;
}

std::vector<CIhmEditView*> ProgramEditViews(k52::ui::Document& document)
{
    std::vector<CIhmEditView*> views;
    // Being an edit view is not enough: the kind must also match, which leaves out other views
    // that AsEditView accepts.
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

// The diagram views of a project document, its program edit views, and
// their terminals laid out again after a change of controller, an open, an
// undo or a redo.
#pragma once

#include <vector>

namespace k52::ui {
class Document;
}  // namespace k52::ui

class CIhmBaseView;
class CIhmEditView;

// Every diagram view of the document, in the order the document holds them.
std::vector<CIhmBaseView*> DiagramViewsOf(k52::ui::Document& document);
// The document's program edit views (not its macro or clone views).
std::vector<CIhmEditView*> ProgramEditViews(k52::ui::Document& document);
// Every program edit view of the document lays out its terminals again.
void UpdateProgramPlots(k52::ui::Document& document, bool reset);

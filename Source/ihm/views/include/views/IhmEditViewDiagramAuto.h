// The program edit view as the automatic construction of a diagram read
// back from a controller drives it: the sheet, its grid and routing mask,
// the block graphics moved to close up corridors, the selection the macros
// are rebuilt from, and the links routed afresh once the blocks stand.
#pragma once

#include "doc/DocDiagramAuto.h"

class CIhmEditView;
namespace k52::ui {
class Document;
}

// A view takes any sheet up to its largest width and height (smaller ones
// grow to its minimum): the test of every diagram drawn by placement.
bool SheetWithinViewLimits(const BaseRect& sheet);

// The host over the document's main edit view, looked up on every call so
// that it follows the views as frames come and go; without an edit view the
// construction finds no diagram view and does nothing.
class CEditViewDiagramAutoHost : public IDocDiagramAutoHost {
public:
    explicit CEditViewDiagramAutoHost(k52::ui::Document& document) : m_document(document) {}

    IFctDiagramView* GetDiagramView() override;
    BaseRect GetSheetRect() override;
    int GetGridStep() override;
    BasePoint SnapPoint(BasePoint point) override;
    // The view takes any sheet up to its largest width and height (smaller
    // ones grow to its minimum).
    bool IsSheetAcceptable(const BaseRect& sheet) override;
    bool FindObstacleOnSegment(BasePoint from, BasePoint to) override;
    // A label measured in the view's font, placed as a block's label is.
    BaseRect GetNumberLabelRect(const QString& text, const BaseRect& block, bool kind3Input) override;

    void AddSelectionMark(CBaseObjet* graphic) override;
    bool HasSelection() override;
    void ClearSelectionMarks() override;
    // The view's macro creation, silent, with that macro number.
    bool CreateMacroFromSelection(int number) override;

    std::vector<BlockGraphic> GetBlockGraphics() override;
    void OffsetGraphic(CBaseObjet* graphic, BasePoint delta) override;
    void ResetRoutes() override;
    void SetSheetRect(const BaseRect& sheet) override;

private:
    CIhmEditView* View();

    k52::ui::Document& m_document;
};

// The character-grid editor of a display message: 8 rows of 20 characters
// held in a message body that the page owns, with its variables (date,
// time, values, equipment label) over runs of cells.
#pragma once

#include "controls/IhmCtrlCharGrid.h"
#include "display/IhmMessageCorps.h"

class CIhmCtrlEditMsg : public CIhmCtrlCharGrid {
    Q_OBJECT
public:
    static constexpr std::uint32_t kVariableColour = 255;  // red

    explicit CIhmCtrlEditMsg(QWidget* parent = nullptr);

    // The page's body, not owned; nothing is edited while it is null.
    void SetEditedBody(CIhmMessageCorps* body) { m_body = body; }
    CIhmMessageCorps* GetEditedBody() const { return m_body; }
    const CIhmMessageCorps& GetDraggedBody() const { return m_dragged; }

    // Writes the body's text with its variables into the cells; with the
    // drag, the moved block over them.
    void RefreshGrid(int withDrag = 0);
    // Colours the cells of the edited body and rewrites them.
    void RefreshAll();
    // Colours the body's cells, and red the variables of the edited body
    // that meet its variables; ends with the body selected.
    void PaintBodyCells(const CIhmMessageCorps& body);
    // A variable dragged from the page's list: a body holding it at cell
    // (0, 0), held by the given cell of it.
    void BeginDrag(const CIhmMessageCorps& body, int anchorCol, int anchorRow);

protected:
    bool HasText() const override { return m_body != nullptr; }
    void ExtendToVars(TextZoneRect& rect) const override { m_body->ExtendRectToVars(rect); }
    std::optional<TextZoneRect> VarCellsAt(int col, int row) const override;
    void TypeInto(const TextZoneRect& rect, QChar character) override;
    void ClearCells(const TextZoneRect& rect) override { m_body->ClearRect(rect); }
    void WriteGrid() override { RefreshGrid(); }
    void StartMove(int col, int row) override;
    void MoveDragged(int& dx, int& dy) override { m_dragged.MoveWithin(dx, dy, Bounds()); }
    bool PlaceDragged() override;
    void ShowWithDragged() override { RefreshGrid(1); }
    void ShowWithoutDragged() override { RefreshGrid(); }
    void Drop(bool inside) override;
    TextZoneRect DraggedRect() const override { return m_dragged.GetRect(); }

private:
    TextZoneRect Bounds() const { return {0, 0, GetCols(), GetRows()}; }
    void LayBody(const CIhmMessageCorps& body);

    CIhmMessageCorps m_dragged;
    CIhmMessageCorps* m_body = nullptr;
    // The whole body as it was when the drag started.
    CIhmMessageCorps m_undo;
};

// The small table editor of the pages: a click on an editable cell of the
// last column switches its value between "0" and "1".
#pragma once

#include "controls/IhmCtrlFlexGrid.h"

class CIhmCtrlEditGrid : public CIhmCtrlFlexGrid {
    Q_OBJECT
public:
    // Attached at once: the current cell becomes (0, 0), whose position and
    // the screen's resolution are remembered.
    explicit CIhmCtrlEditGrid(QWidget* parent = nullptr);

    void SetEditingAllowed(bool allowed) { m_editingAllowed = allowed; }
    bool IsEditingAllowed() const { return m_editingAllowed; }
    // The background of cells the user may switch: the window colour.
    static std::uint32_t EditableColour();

    int GetOriginLeft() const { return m_originLeft; }
    int GetOriginTop() const { return m_originTop; }

protected:
    void OnClick() override;
    // Arrows, Tab, Enter and Escape belong to the grid.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_originLeft = 0;
    int m_originTop = 0;
    int m_pixelsPerInchY = 0;
    int m_pixelsPerInchX = 0;
    bool m_editingAllowed = false;
};

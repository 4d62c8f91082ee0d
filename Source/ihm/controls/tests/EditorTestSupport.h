// What the tests of the character-grid editors share: a dialog hosting the
// editor, a record of its notifications, and mouse and key helpers on cells.
#pragma once

#include <tuple>
#include <vector>

#include <QApplication>
#include <QTest>

#include "ControlsTestSupport.h"
#include "RecordingParent.h"
#include "controls/IhmCtrlCharGrid.h"
#include "platform/ui/Dialog.h"

// The notifications of an editor: (code, control id, character or key).
class EditorRecorder {
public:
    using Entry = std::tuple<int, int, int>;
    explicit EditorRecorder(CIhmCtrlCharGrid& editor)
    {
        QObject::connect(&editor, &CIhmCtrlCharGrid::EditNotified,
                         [this](int code, int id, int character) { entries.emplace_back(code, id, character); });
        QObject::connect(&editor, &CIhmCtrlFlexGrid::Notified,
                         [this](int code, int id, QPoint) { entries.emplace_back(code, id, 0); });
    }
    std::vector<Entry> Take() { return std::exchange(entries, {}); }
    int Count(int code) const
    {
        int count = 0;
        for (const Entry& entry : entries)
            count += std::get<0>(entry) == code;
        return count;
    }
    std::vector<Entry> entries;
};

inline QPoint CellPoint(const CIhmCtrlFlexGrid& grid, int col, int row)
{
    return grid.visualItemRect(grid.item(row, col)).center();
}

inline void PressCell(CIhmCtrlFlexGrid& grid, int col, int row)
{
    SendMouse(grid.viewport(), QEvent::MouseButtonPress, CellPoint(grid, col, row), Qt::LeftButton, Qt::LeftButton);
}

inline void DragToPoint(CIhmCtrlFlexGrid& grid, QPoint point)
{
    SendMouse(grid.viewport(), QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
}

inline void ReleaseAt(CIhmCtrlFlexGrid& grid, QPoint point)
{
    SendMouse(grid.viewport(), QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}

// A point beside the grid, outside the editor.
inline QPoint Outside(const CIhmCtrlFlexGrid& grid)
{
    return {grid.viewport()->width() + 40, 5};
}

inline TextZoneRect Cells(int left, int top, int right, int bottom)
{
    return {left, top, right, bottom};
}

inline void Focus(QWidget& window, QWidget& editor)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    editor.setFocus(Qt::OtherFocusReason);
}

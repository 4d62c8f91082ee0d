// The child frame that is the main window's active one. The client area
// forgets its active window while another window is active (a floating
// bar, a dialog, another program's window); the frame it activates again
// on the way back is still the active one for the commands and the
// drawing of the selection.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

inline QMdiSubWindow* ActiveChildFrame(const QWidget& mainWindow, const QMdiArea& area)
{
    QMdiSubWindow* window = area.activeSubWindow();
    if (!window && !mainWindow.isActiveWindow())
        window = area.currentSubWindow();
    return window;
}

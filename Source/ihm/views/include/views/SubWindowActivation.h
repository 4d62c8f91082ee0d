// Runs a child frame's activation work once the multiple-document area names
// the frame as its active window. The frame hears that it became active
// before the area has finished the switch (the area names no window then),
// and the work (the menus, the bars) asks the area which program is active.
#pragma once

#include <functional>

class QMdiSubWindow;

void OnSubWindowActivated(QMdiSubWindow& frame, std::function<void()> work);

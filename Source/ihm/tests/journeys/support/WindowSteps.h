// Steps on the frames of the workshop's floating windows, made of real
// gestures only.
#pragma once

class QWidget;

namespace journey {

class Workshop;

// Clicks the close box of a floating window's frame: the close button of
// the title bar the window draws itself where it draws one (a desktop
// without frames, or one that leaves them to Qt), else the close box the
// desktop draws, which reaches the window as the desktop's close request.
void CloseByItsFrame(Workshop& workshop, QWidget& window);

}  // namespace journey

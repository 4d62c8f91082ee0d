// Moving the pointer to a screen point, as the diagram views do when a link
// starts from a pin. Some desktops (Wayland) refuse it: the caller then
// goes on as if the pointer were there. Tests replace the mover.
#pragma once

#include <QPoint>

#include <functional>

namespace k52::ui {

// Moves the pointer; false when the desktop refused.
using CursorMover = std::function<bool(QPoint globalPoint)>;
// Null restores the platform's.
void SetCursorMover(CursorMover mover);
bool MoveCursorTo(QPoint globalPoint);

}  // namespace k52::ui

/*
 * Moves the mouse cursor to a global point, through the mover if one is set, else through QCursor,
 * and returns whether it could.
 */
#include "platform/ui/CursorJump.h"

#include <QCursor>
#include <QGuiApplication>

namespace k52::ui {

namespace {
CursorMover g_mover;
}  // namespace

void SetCursorMover(CursorMover mover)
{
    g_mover = std::move(mover);
}

bool MoveCursorTo(QPoint globalPoint)
{
    if (g_mover)
        return g_mover(globalPoint);
    // Wayland does not let an application place the cursor freely.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    QCursor::setPos(globalPoint);
    return true;
}

}  // namespace k52::ui

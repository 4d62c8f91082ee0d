// What the owner-drawn buttons tell the window that holds them: numbered
// messages whose first parameter is the button's child id and whose second
// is the mouse position x + 65536 x y (or a flag). "Sent" messages reach the
// parent before the call returns; "posted" ones are queued.
#pragma once

#include <cstdint>

#include <QPoint>

class QWidget;

inline constexpr unsigned kMsgButtonDragStart = 0x0400 + 64;  // sent, 1
inline constexpr unsigned kMsgButtonHover = 0x0400 + 65;      // sent, position or 0 (left)
inline constexpr unsigned kMsgButtonRightDown = 0x0400 + 66;  // posted
inline constexpr unsigned kMsgButtonRightUp = 0x0400 + 67;
inline constexpr unsigned kMsgButtonRightDouble = 0x0400 + 68;
inline constexpr unsigned kMsgButtonLeftDown = 0x0400 + 69;
inline constexpr unsigned kMsgButtonLeftUp = 0x0400 + 70;
inline constexpr unsigned kMsgButtonLeftDouble = 0x0400 + 71;

class IButtonParent {
public:
    virtual ~IButtonParent() = default;
    virtual long OnButtonMessage(unsigned message, std::uintptr_t childId, std::intptr_t lParam) = 0;
};

inline std::intptr_t PackPoint(const QPoint& point)
{
    return static_cast<std::intptr_t>(point.x()) + 65536 * static_cast<std::intptr_t>(point.y());
}

// To the button's parent when it takes button messages; nothing otherwise.
void SendButtonMessage(QWidget* button, unsigned message, int childId, std::intptr_t lParam);
void PostButtonMessage(QWidget* button, unsigned message, int childId, std::intptr_t lParam);

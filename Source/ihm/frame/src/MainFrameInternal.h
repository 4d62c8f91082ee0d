// What the frame's source files share.
#pragma once

#include "frame/FrameNeighbours.h"

namespace mainframe {
inline constexpr unsigned kFirstRecentFile = 57616;
inline constexpr unsigned kRecentFileCount = 4;
inline constexpr int kPrintHelpContext = 10019;

inline int BarIndex(BarKind kind)
{
    return static_cast<int>(kind);
}
}  // namespace mainframe

using namespace mainframe;

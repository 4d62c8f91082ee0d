// The font of the workshop's bars: Arial, 12-pixel characters, normal
// weight, a proportional sans-serif face.
#pragma once

#include <QFont>

inline QFont MakeBarFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Layout requests of a bar to its size (the platform's layout mode bits).
namespace BarLayoutMode {
inline constexpr unsigned kStretch = 0x01;
inline constexpr unsigned kHorizontal = 0x02;
inline constexpr unsigned kMostRecentWidth = 0x04;
inline constexpr unsigned kHorizontalDock = 0x08;
inline constexpr unsigned kVerticalDock = 0x10;
inline constexpr unsigned kLengthIsHeight = 0x20;
inline constexpr unsigned kCommit = 0x40;
}  // namespace BarLayoutMode

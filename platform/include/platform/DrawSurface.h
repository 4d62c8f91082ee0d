// A drawing surface: where blocks, tables and print-outs measure and draw
// their texts, lines and pictures. A screen view, a printer page or a test
// fake with fixed metrics implements it; the core never sees a device.
#pragma once

#include "platform/Picture.h"

#include <cstdint>
#include <string_view>

namespace k52::platform {

struct SurfaceSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const SurfaceSize&, const SurfaceSize&) = default;
};

struct SurfaceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const SurfaceRect&, const SurfaceRect&) = default;
};

// 0x00BBGGRR, the platform's colour value.
using SurfaceColour = std::uint32_t;
inline constexpr SurfaceColour SurfaceRgb(int r, int g, int b)
{
    return static_cast<SurfaceColour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

inline constexpr int kFontWeightNormal = 400;
inline constexpr int kFontWeightBold = 700;

class IDrawSurface {
public:
    virtual ~IDrawSurface() = default;

    // Selects the font for the texts that follow: family ("Arial",
    // "Courier New"), size in points, weight (400 normal, 700 bold).
    virtual void SetFont(std::u16string_view family, int pointSize, int weight) = 0;
    // Colour of the texts and lines that follow.
    virtual void SetColour(SurfaceColour colour) = 0;

    // Size of one line of text with its tabs expanded.
    virtual SurfaceSize MeasureText(std::u16string_view text) = 0;
    // Draws one line of text, tabs expanded, its top-left corner at (x, y).
    virtual void DrawText(int x, int y, std::u16string_view text) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    // Draws a picture at its own size, top-left corner at (x, y); nothing for
    // a null picture.
    virtual void DrawPicture(int x, int y, const PictureHandle& picture) = 0;
};

}  // namespace k52::platform

// A drawing surface: where blocks, tables and print-outs measure and draw
// their texts, lines and pictures. A screen view, a printer page or a test
// fake with fixed metrics implements it; the core never sees a device.
#pragma once

#include "platform/Picture.h"

#include <array>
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

struct SurfacePoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const SurfacePoint&, const SurfacePoint&) = default;
};

// 0x00BBGGRR, the platform's colour value.
using SurfaceColour = std::uint32_t;
inline constexpr SurfaceColour SurfaceRgb(int r, int g, int b)
{
    return static_cast<SurfaceColour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

inline constexpr int kFontWeightNormal = 400;
inline constexpr int kFontWeightBold = 700;

// A pen for outlines and lines; a null pen draws nothing.
struct SurfacePen {
    enum Style { kSolid, kDash, kDot, kNull };
    Style style = kSolid;
    int width = 1;
    SurfaceColour colour = 0;
    friend bool operator==(const SurfacePen&, const SurfacePen&) = default;
};

// A brush for fills: solid, none (hollow) or an 8 x 8 pattern whose set bits
// (bit 7 leftmost, one byte a row) take the colour and whose clear bits take
// the background colour when the background is opaque.
struct SurfaceBrush {
    enum Style { kSolid, kNull, kPattern };
    Style style = kNull;
    SurfaceColour colour = 0;
    std::array<std::uint8_t, 8> pattern{};
    friend bool operator==(const SurfaceBrush&, const SurfaceBrush&) = default;
};

// A font by face, size in tenths of a point and weight.
struct SurfaceFont {
    std::u16string_view family;
    int tenthsOfPoint = 80;
    int weight = kFontWeightNormal;
};

// Format flags of DrawTextInRect, the platform's values.
inline constexpr unsigned kTextCentre = 0x1;
inline constexpr unsigned kTextRight = 0x2;
inline constexpr unsigned kTextVCentre = 0x4;
inline constexpr unsigned kTextBottom = 0x8;
inline constexpr unsigned kTextWordBreak = 0x10;
inline constexpr unsigned kTextSingleLine = 0x20;
inline constexpr unsigned kTextExpandTabs = 0x40;
inline constexpr unsigned kTextCalcRect = 0x400;
inline constexpr unsigned kTextNoPrefix = 0x800;
inline constexpr unsigned kTextEndEllipsis = 0x8000;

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

    // --- What the diagram draws with. A surface that only measures (a test
    // fake, a counting pass) keeps these defaults: nothing is drawn, every
    // place counts as visible.

    // Whether any part of the rectangle lies in the region being painted.
    virtual bool IsRectVisible(const SurfaceRect& /*rect*/) { return true; }
    // The bounding box of the region being painted; empty when unknown.
    virtual SurfaceRect GetClipBox() { return {}; }
    // Select a pen or brush and answer the one selected before (see the
    // scope classes below, which restore it).
    virtual SurfacePen SelectPen(const SurfacePen& pen) { return pen; }
    virtual SurfaceBrush SelectBrush(const SurfaceBrush& brush) { return brush; }
    // Outline with the pen and fill with the brush, right and bottom
    // exclusive.
    virtual void DrawRectangle(const SurfaceRect& /*rect*/) {}
    virtual void DrawEllipse(const SurfaceRect& /*rect*/) {}
    virtual void DrawRoundRect(const SurfaceRect& /*rect*/, int /*cornerWidth*/, int /*cornerHeight*/) {}
    // Fills with a solid colour, pen and brush untouched.
    virtual void FillRect(const SurfaceRect& /*rect*/, SurfaceColour /*colour*/) {}
    virtual void DrawPolyline(const SurfacePoint* /*points*/, int /*count*/) {}
    // Fills with the brush the outline of the polyline widened to `width`.
    virtual void FillWidenedPolyline(const SurfacePoint* /*points*/, int /*count*/, int /*width*/) {}
    // Text laid out in the rectangle by the format flags above; with
    // kTextCalcRect nothing is drawn and the rectangle takes the text's
    // extent. Answers the text's height.
    virtual int DrawTextInRect(std::u16string_view /*text*/, SurfaceRect& /*rect*/, unsigned /*format*/) { return 0; }
    virtual void SetFontTenths(const SurfaceFont& font) { SetFont(font.family, font.tenthsOfPoint / 10, font.weight); }
    // Opaque: text cells and pattern gaps take the background colour.
    virtual void SetBackgroundMode(bool /*opaque*/) {}
    virtual void SetBackColour(SurfaceColour /*colour*/) {}
    virtual SurfaceColour GetBackColour() const { return 0xFFFFFF; }
    // True on a printer page: some drawings change for paper.
    virtual bool IsPrinting() const { return false; }
    virtual void DrawPictureStretched(const SurfaceRect& /*dest*/, const PictureHandle& /*picture*/) {}
    // Blends the picture over what is drawn, alpha 0 (nothing) to 255.
    virtual void DrawPictureAlpha(const SurfaceRect& /*dest*/, const PictureHandle& /*picture*/, int /*alpha*/) {}
    // The origin of the coordinates that follow, in device pixels; answers
    // the previous one.
    virtual SurfacePoint SetViewportOrigin(SurfacePoint origin) { return origin; }
    // Where pattern brushes start their 8 x 8 tiles; answers the previous one.
    virtual SurfacePoint SetBrushOrigin(SurfacePoint origin) { return origin; }
};

// Selects a pen for a scope and puts the previous one back.
class SurfacePenScope {
public:
    SurfacePenScope(IDrawSurface& surface, const SurfacePen& pen)
        : m_surface(surface), m_previous(surface.SelectPen(pen)) {}
    ~SurfacePenScope() { m_surface.SelectPen(m_previous); }
    SurfacePenScope(const SurfacePenScope&) = delete;
    SurfacePenScope& operator=(const SurfacePenScope&) = delete;

private:
    IDrawSurface& m_surface;
    SurfacePen m_previous;
};

// Selects a brush for a scope and puts the previous one back.
class SurfaceBrushScope {
public:
    SurfaceBrushScope(IDrawSurface& surface, const SurfaceBrush& brush)
        : m_surface(surface), m_previous(surface.SelectBrush(brush)) {}
    ~SurfaceBrushScope() { m_surface.SelectBrush(m_previous); }
    SurfaceBrushScope(const SurfaceBrushScope&) = delete;
    SurfaceBrushScope& operator=(const SurfaceBrushScope&) = delete;

private:
    IDrawSurface& m_surface;
    SurfaceBrush m_previous;
};

}  // namespace k52::platform

// Picture flags, rectangle fitting and the pixel helpers of the pictogram
// maker: greying, tinting, copying without a key colour and reduction of a
// picture by area averaging.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QImage>

#include "platform/DrawSurface.h"
#include "platform/Picture.h"

class QPainter;

using COLORREF = k52::platform::SurfaceColour;
using PictoRect = k52::platform::SurfaceRect;

// The picture flags word: frame bits low, fitting rules high.
namespace PictoFlags {
inline constexpr std::uint32_t kFrameTop = 0x1;  // draws nothing
inline constexpr std::uint32_t kFrameBottom = 0x2;
inline constexpr std::uint32_t kFrameLeft = 0x4;  // the word becomes 6
inline constexpr std::uint32_t kFrameRight = 0x8;
inline constexpr std::uint32_t kStretchWidth = 0x10000;
inline constexpr std::uint32_t kStretchHeight = 0x20000;
inline constexpr std::uint32_t kNaturalSize = 0x40000;
inline constexpr std::uint32_t kKeepProportions = 0x80000;
inline constexpr std::uint32_t kOnlyWhenLarger = 0x100000;
// Pictures fitted with their proportions kept, height first.
inline constexpr std::uint32_t kFitProportional = 0xB0000;
}  // namespace PictoFlags

// Alignment of a fitted picture: 0 top left ... 4 centre ... 8 bottom right.
inline constexpr int kAlignCentre = 4;

inline bool IsPictoRectEmpty(const PictoRect& rect)
{
    return rect.Width() <= 0 || rect.Height() <= 0;
}

// Where a source picture lands in a target rectangle by the flags and the
// alignment, in truncating integers. `canvas`, when given, receives the size
// of the target in source pixels. A source without width or height gives
// the empty rectangle: there is nothing to place.
PictoRect FitRect(const PictoRect& target, const PictoRect& source, int align, std::uint32_t flags,
                  PictoRect* canvas = nullptr);

// A 24-bit picture, rows top to bottom, 3 bytes a pixel (blue, green, red),
// each row padded to a multiple of 4 bytes.
struct Dib24 {
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> pixels;
};

// Pictures wider or taller than this are refused by the helpers below.
inline constexpr std::size_t kMaxDibSide = 65535;

// Sizes the descriptor and allocates its pixels; null (descriptor emptied)
// for a 0 or too large size.
std::uint8_t* AllocDib24(std::size_t width, std::size_t height, Dib24* out);
// The pixels of an image in the 24-bit form; false when it cannot be held.
bool ReadDib24(const QImage& image, Dib24* out);
// The descriptor's pixels as a 32-bit image.
QImage CopyDib24ToImage(const Dib24& dib);
// Area averaging to width x height: each target pixel is the mean of the
// source area it covers, on a shrinking as on a growing axis. False when a
// size is 0 or too large.
bool ScaleDib24(const Dib24& source, Dib24* target, std::size_t width, std::size_t height);
// ReadDib24, ScaleDib24, back to an image; null when refused.
QImage ScaleBitmap(const QImage& image, int width, int height);

// Exact white becomes (80, 80, 80); any other pixel grey by its luminance.
void MakeImageGrey(QImage& image);
// Every pixel other than `key` takes `colour`.
void TintImage(QImage& image, COLORREF key, COLORREF colour);
// Copies the image at (x, y), leaving out the pixels equal to `key`.
void CopyImageExceptColor(QPainter& painter, int x, int y, const QImage& image, COLORREF key);

// Width and height of a picture ({0, 0} for none).
k52::platform::SurfaceSize GetBitmapWidthHeight(const k52::platform::PictureHandle& picture);

inline QRgb ToQRgb(COLORREF colour)
{
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

/*
 * Fits pictures into rectangles, scales them and recolours their pixels. ScaleBitmap goes through
 * a Dib24, a buffer of blue, green and red bytes: ReadDib24 fills it, ScaleDib24 averages it into
 * a second one and CopyDib24ToImage turns that back into an image. Alpha is lost on this path, so
 * scaled images are opaque. The grey and tint functions change the caller's image, whereas
 * CopyImageExceptColor works on a converted copy.
 */
#include "controls/PictoBitmaps.h"

#include <cmath>

#include <QPainter>

#include "platform/gfx/QtPicture.h"

using namespace PictoFlags;

// Returns where the source lands in the target's coordinates. An empty source gives an empty
// rectangle, with canvas already set to the target's size.
PictoRect FitRect(const PictoRect& target, const PictoRect& source, int align, std::uint32_t flags,
                  PictoRect* canvas)
{
    const std::int64_t W = target.Width(), H = target.Height();
    const std::int64_t w = source.Width(), h = source.Height();
    if (canvas)
        *canvas = {0, 0, static_cast<int>(W), static_cast<int>(H)};
    if (w <= 0 || h <= 0)
        return {};

    // The mask removes the stretch and proportion flags, so a picture that already fits keeps its
    // own size.
    if ((flags & kOnlyWhenLarger) && w <= W && h <= H && W >= 0 && H >= 0)
        flags &= kNaturalSize;

    std::int64_t rw = w, rh = h;
    if (!(flags & kNaturalSize)) {
        if (flags & kKeepProportions) {
            std::int64_t fitted = 0, sourceSide = 0;
            const bool byWidth = flags & kStretchWidth;
            const bool byHeight = flags & kStretchHeight;
            if (byHeight) {
                rh = H;
                rw = w * H / h;
                fitted = H;
                sourceSide = h;
                // Height is tried first, and width takes over if the result is too large. A 400 by
                // 100 source in a 100 by 50 target would be 200 by 50, so it becomes 100 by 25.
                if (byWidth && (rw > W || rh > H)) {
                    rw = W;
                    rh = h * W / w;
                    fitted = W;
                    sourceSide = w;
                }
            } else if (byWidth) {
                rw = W;
                rh = h * W / w;
                fitted = W;
                sourceSide = w;
            }
            // The canvas is the target measured in source pixels. A 200 by 200 source fitted to
            // height 50 in a 100 by 50 target gives 400 by 200.
            if (canvas && fitted != 0)
                *canvas = {0, 0, static_cast<int>(W * sourceSide / fitted), static_cast<int>(H * sourceSide / fitted)};
        } else {
            if (flags & kStretchWidth)
                rw = W;
            if (flags & kStretchHeight)
                rh = H;
        }
    }

    // The nine alignments run row by row from the top left, so 5 is column 2, row 1: right edge,
    // middle height. Values outside 0 to 8 mean top left.
    const int column = align >= 0 && align <= 8 ? align % 3 : 0;
    const int row = align >= 0 && align <= 8 ? align / 3 : 0;
    const std::int64_t dx = column == 0 ? 0 : column == 1 ? (W - rw) / 2 : W - rw;
    const std::int64_t dy = row == 0 ? 0 : row == 1 ? (H - rh) / 2 : H - rh;
    const auto left = static_cast<int>(target.left + dx);
    const auto top = static_cast<int>(target.top + dy);
    return {left, top, static_cast<int>(left + rw), static_cast<int>(top + rh)};
}

// On a zero or too large side it returns null and leaves *out empty. The returned pointer belongs
// to out and lasts only as long as its pixel buffer.
std::uint8_t* AllocDib24(std::size_t width, std::size_t height, Dib24* out)
{
    *out = Dib24{};
    if (width == 0 || height == 0 || width > kMaxDibSide || height > kMaxDibSide)
        return nullptr;
    out->width = width;
    out->height = height;
    // Rounds each row up to a multiple of four bytes: 5 pixels take 15 bytes and get 16.
    out->stride = (3 * width + 3) & ~std::size_t{3};
    out->pixels.resize(out->stride * height);
    return out->pixels.data();
}

bool ReadDib24(const QImage& image, Dib24* out)
{
    if (image.isNull() || !AllocDib24(static_cast<std::size_t>(image.width()), static_cast<std::size_t>(image.height()), out))
        return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (std::size_t y = 0; y < out->height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(static_cast<int>(y)));
        std::uint8_t* row = out->pixels.data() + y * out->stride;
        for (std::size_t x = 0; x < out->width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(qBlue(line[x]));
            row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(line[x]));
            row[3 * x + 2] = static_cast<std::uint8_t>(qRed(line[x]));
        }
    }
    return true;
}

QImage CopyDib24ToImage(const Dib24& dib)
{
    if (dib.width == 0 || dib.height == 0)
        return {};
    QImage image(static_cast<int>(dib.width), static_cast<int>(dib.height), QImage::Format_RGB32);
    for (std::size_t y = 0; y < dib.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        const std::uint8_t* row = dib.pixels.data() + y * dib.stride;
        for (std::size_t x = 0; x < dib.width; ++x)
            line[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    return image;
}

namespace {

// Along one axis, the source pixels that target pixel t covers and how much
// of each. In units where a source pixel is `targetSize` long and a target
// pixel `sourceSize` long, so every overlap is a whole number.
struct Cover {
    std::size_t source;
    std::size_t overlap;
};

// For 3 source pixels onto 2, target 0 spans units 0 to 3 and takes 2 of source 0 and 1 of source
// 1; target 1 takes 1 of source 1 and 2 of source 2. The overlaps of one target pixel add up to
// sourceSize, which ScaleDib24 relies on for its divisor.
std::vector<std::vector<Cover>> AxisCovers(std::size_t sourceSize, std::size_t targetSize)
{
    std::vector<std::vector<Cover>> covers(targetSize);
    for (std::size_t t = 0; t < targetSize; ++t) {
        const std::size_t begin = t * sourceSize, end = (t + 1) * sourceSize;
        for (std::size_t s = begin / targetSize; s < sourceSize && s * targetSize < end; ++s) {
            const std::size_t from = std::max(begin, s * targetSize);
            const std::size_t to = std::min(end, (s + 1) * targetSize);
            if (to > from)
                covers[t].push_back({s, to - from});
        }
    }
    return covers;
}

}  // namespace

bool ScaleDib24(const Dib24& source, Dib24* target, std::size_t width, std::size_t height)
{
    // Source and target must be different objects, because AllocDib24 empties the target before
    // the source is read.
    if (source.width == 0 || source.height == 0 || !AllocDib24(width, height, target))
        return false;
    const auto columns = AxisCovers(source.width, width);
    const auto rows = AxisCovers(source.height, height);
    // Each target pixel's area in the units of the covers.
    const double area = static_cast<double>(source.width) * static_cast<double>(source.height);
    for (std::size_t ty = 0; ty < height; ++ty) {
        std::uint8_t* out = target->pixels.data() + ty * target->stride;
        for (std::size_t tx = 0; tx < width; ++tx) {
            double sum[3] = {0, 0, 0};
            for (const Cover& row : rows[ty]) {
                const std::uint8_t* in = source.pixels.data() + row.source * source.stride;
                for (const Cover& column : columns[tx]) {
                    const double weight = static_cast<double>(row.overlap) * static_cast<double>(column.overlap);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += weight * in[3 * column.source + static_cast<std::size_t>(c)];
                }
            }
            // Adding 0.5 before truncation rounds to nearest: an average of 100.5 is stored as
            // 101.
            for (int c = 0; c < 3; ++c)
                out[3 * tx + static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>(std::min(255.0, std::trunc(0.5 + sum[c] / area)));
        }
    }
    return true;
}

QImage ScaleBitmap(const QImage& image, int width, int height)
{
    Dib24 source, target;
    if (width <= 0 || height <= 0 || !ReadDib24(image, &source)
        || !ScaleDib24(source, &target, static_cast<std::size_t>(width), static_cast<std::size_t>(height)))
        return {};
    return CopyDib24ToImage(target);
}

namespace {

QRgb GreyOf(QRgb pixel)
{
    // Pure white turns dark grey, 80, instead of staying white. Other colours get a weighted
    // brightness, so full red gives 0.30 * 255, cut to 76. Alpha is kept.
    if ((pixel & 0xFFFFFF) == 0xFFFFFF)
        return qRgba(80, 80, 80, qAlpha(pixel));
    const int grey = static_cast<int>(0.59 * qGreen(pixel) + 0.30 * qRed(pixel) + 0.11 * qBlue(pixel));
    return qRgba(grey, grey, grey, qAlpha(pixel));
}

}  // namespace

void MakeImageGrey(QImage& image)
{
    // Pictures of 32 bits a pixel, stored as they are read, are rewritten in place.
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) {
        // The top byte of RGB32 carries no alpha and is forced to 0xFF; for ARGB32 the mask is 0,
        // which keeps each pixel's alpha.
        const QRgb opaque = image.format() == QImage::Format_RGB32 ? 0xFF000000u : 0u;
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = GreyOf(row[x] | opaque) | opaque;
        }
        return;
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, GreyOf(image.pixel(x, y)));
}

void TintImage(QImage& image, COLORREF key, COLORREF colour)
{
    const QRgb keyRgb = ToQRgb(key) & 0xFFFFFF;
    const QRgb colourRgb = ToQRgb(colour) & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Only the colour bits are compared, so key pixels are left alone whatever their
            // alpha.
            if ((pixel & 0xFFFFFF) != keyRgb)
                image.setPixel(x, y, (pixel & 0xFF000000) | colourRgb);
        }
}

void CopyImageExceptColor(QPainter& painter, int x, int y, const QImage& image, COLORREF key)
{
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb keyRgb = ToQRgb(key) & 0xFFFFFF;
    for (int row = 0; row < masked.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(row));
        for (int column = 0; column < masked.width(); ++column)
            if ((line[column] & 0xFFFFFF) == keyRgb)
                line[column] = 0;
    }
    const auto mode = painter.compositionMode();
    // Under SourceOver the zeroed pixels leave what is beneath them untouched, which another mode
    // might not; the caller's mode is put back afterwards.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(x, y, masked);
    painter.setCompositionMode(mode);
}

k52::platform::SurfaceSize GetBitmapWidthHeight(const k52::platform::PictureHandle& picture)
{
    return k52::platform::GetPictureSize(picture);
}

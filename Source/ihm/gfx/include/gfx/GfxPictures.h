// The picture side of the diagram editor: decoding picture bytes with
// limits, the sharing of the document's picture entries, picture sizes and
// our own BMP writer.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>

#include "platform/DrawSurface.h"
#include "platform/Picture.h"

#include <cstdint>
#include <vector>

class CGfxBitmapInfo;
class CGfxGestBitmap;

namespace gfxpicture {

// A side longer than this is refused before decoding.
inline constexpr int kMaxSide = 16384;

// The bytes as an image (BMP, JPEG, GIF, PNG, ICO); a null image when they
// are none or the header claims a side beyond the limit.
QImage Decode(const QByteArray& bytes);
// The pixel size an image file's header claims; (0, 0) when it is not an
// image.
QSize GetImageFileSize(const QString& fileName);

// Reads the entry's file; its bytes are kept only when they decode as an
// image. False, and the entry without bytes, otherwise.
bool LoadEntry(CGfxBitmapInfo& entry);
// An entry of the same name (exactly, letter case included) and the same
// checksum as the probe, both with bytes; null when none.
CGfxBitmapInfo* FindSame(const CGfxGestBitmap& pictures, const CGfxBitmapInfo& probe);
// The entry that holds what the file holds now, or null.
CGfxBitmapInfo* FindLoaded(const CGfxGestBitmap& pictures, const QString& fileName);
// That entry, else a new entry of the file appended (without bytes when the
// file is no image).
CGfxBitmapInfo& FindOrLoad(CGfxGestBitmap& pictures, const QString& fileName);

// The image's colour table, or a fixed table of 256 grey-to-colour entries
// for images of more than 8 bits per pixel.
std::vector<QRgb> CreatePaletteFromBitmap(const QImage& image);

// A bitmap of the program's resources by number (null when there is none),
// with its palette when asked.
k52::platform::PictureHandle LoadResourceBitmap(std::uint32_t number, std::vector<QRgb>* palette = nullptr);
// The pixel size of a resource bitmap; (0, 0) when there is none.
QSize GetResourceBitmapSize(std::uint32_t number);
// The pixel size of a bitmap; (0, 0) for none.
QSize GetBitmapSize(const k52::platform::PictureHandle& bitmap);
// The image file rendered at its own size by the pictogram maker (kept
// there), with its palette when asked; null when nothing was made.
k52::platform::PictureHandle MakePictoByName(const QString& fileName, std::vector<QRgb>* palette = nullptr);
// The picture stretched into a bitmap of that size; an empty (black) bitmap
// without picture.
QImage RenderPictureToBitmap(const QImage& picture, int width, int height);
// The mask of the key colour (0 stands for white): white where the image has
// it, black elsewhere; those pixels of the image are blackened.
QImage MakeTransparentMask(QImage& image, QRgb key);
// Draws the source part into the destination, leaving the destination as it
// is where the mask is white; nothing when the destination is not visible.
void DrawTransparent(const QImage& mask, k52::platform::IDrawSurface& surface, const k52::platform::SurfaceRect& dest,
                     const QImage& source, const QRect& sourceRect);

// The BMP file of the image: headers of 14 and 40 bytes, 2^c colours for
// bit classes c below 24, rows padded to 4 bytes, bottom-up.
QByteArray EncodeBmp(const QImage& image);
// Writes it; throws CFctBitmapException 0 for a null image, 3 when the file
// cannot be created, 4 when a write fails, 5 when it cannot be closed.
void SaveBitmapToFile(const QImage& image, const QString& path);

}  // namespace gfxpicture

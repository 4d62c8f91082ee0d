// Pictures made of QImage: loading picture files, scaling and saving them.
#pragma once

#include "platform/DrawSurface.h"
#include "platform/Picture.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <span>

namespace k52::platform {

// A picture holding a copy of the image; null for a null image.
PictureHandle MakeQtPicture(const QImage& image);
// The image of a picture made here, or null for any other picture.
const QImage* GetQtImage(const PictureHandle& picture);

// A picture drawn by code: the drawing gives the image at any size, so that
// a picture shown larger or smaller than its own size is drawn again at that
// size instead of having its pixels stretched. Its image (GetQtImage) is the
// drawing at its own size; null when that is empty or the drawing gives none.
//
// Texts may be written over it. `keepClear` lists their boxes in the image
// asked for: a drawing that can leaves them plain ground. A picture shown at
// several sizes (a block at each zoom) places its content once, by where
// the texts lie when it is shown at `layoutSize` (`layoutBoxes`, in a
// rectangle of that size), so that the content keeps one place, scaled, at
// every size, though texts do not scale with it exactly; where a box of this
// size would cut the content, it is left out whole. Without a layout size
// the content is placed by `keepClear`; with no box at all, the picture is
// drawn as it is.
struct PictureTexts {
    std::span<const QRect> keepClear{};
    QSize layoutSize{};
    std::span<const QRect> layoutBoxes{};

    bool IsEmpty() const { return keepClear.empty() && layoutBoxes.empty(); }
};
using PictureDrawing = std::function<QImage(int width, int height, const PictureTexts& texts)>;
PictureHandle MakeDrawnPicture(int width, int height, PictureDrawing drawing);
// The drawing of a drawn picture at width x height; null for any other
// picture or an empty size.
QImage DrawPictureAt(const PictureHandle& picture, int width, int height, const PictureTexts& texts = {});

// Picture files are outside data: their size is read from the header and
// checked before any pixel is decoded, and the decoder's allocation is capped.
inline constexpr int kMaxPictureSide = 65535;
inline constexpr int kPictureAllocationLimitMb = 256;

// The image of a picture file (".bmp" and the other formats QtGui reads);
// null when the file is missing, damaged, holds no image or is larger than
// kMaxPictureSide on a side.
QImage ReadPictureFile(const QString& path);
// The same, as a picture.
PictureHandle LoadPictureFile(const QString& path);
// The same, its pixels decoded when the picture's size or image is first
// asked for: for pictures that may never be drawn. Null at once when the
// file's header gives no picture of a readable size; a file damaged past its
// header gives an empty image on first use.
PictureHandle LoadPictureFileOnUse(const QString& path);
// The size of the image ReadPictureFile gives, without decoding it: from
// that image when it was read and the file has not changed since, else from
// the file's length and header, checked as ReadPictureFile checks them
// before it decodes; invalid when those give no picture. A file damaged past
// its header still has its header's size here.
QSize ReadPictureFileSize(const QString& path);
// A new picture of width x height with the picture drawn stretched into it;
// null for a null picture or an empty size.
PictureHandle RenderPicture(const PictureHandle& picture, int width, int height);
// Writes the picture as a ".bmp" file; false when it cannot be written.
bool SavePictureAsBmp(const PictureHandle& picture, const QString& path);
// {width, height}, {0, 0} for none.
SurfaceSize GetPictureSize(const PictureHandle& picture);

}  // namespace k52::platform

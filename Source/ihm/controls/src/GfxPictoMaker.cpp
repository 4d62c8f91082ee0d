/*
 * Builds pictures from texts, files, resources or other pictures, and paints them into a target
 * rectangle. Files, resources and handles meet in BuildFromImage, while captions and pictures
 * drawn under texts have their own path; all of them end in Keep, which records the new handle
 * until DeleteBitmap removes it. Colours and resource pictures come from objects shared by the
 * whole program, which have to be set before the makers that need them are called. Failure is
 * reported as a null handle, a zero size or a 0 result.
 */
#include "controls/GfxPictoMaker.h"

#include <cmath>

#include <QFontMetrics>
#include <QPainter>

#include "controls/IhmColorManager.h"
#include "platform/gfx/QtPicture.h"

using namespace PictoFlags;

namespace {

// Both pointers are borrowed and are not deleted here. Whoever sets them must replace or reset
// them before the objects go away, since GetColorManager and GetPictoMaker hand them out
// unchecked.
CIhmColorManager* g_colours = nullptr;
CGfxPictoMaker* g_maker = nullptr;
PictoResourceSource g_resources;
PictoResourceSizeSource g_resourceSizes;

QColor ToQColor(COLORREF colour)
{
    return QColor(ToQRgb(colour));
}

bool FitsInPicture(int width, int height)
{
    return width > 0 && height > 0 && width <= static_cast<int>(kMaxDibSide) && height <= static_cast<int>(kMaxDibSide);
}

// The drawing of a drawn picture at a size; null for a bitmap or a size
// that a picture cannot have.
QImage DrawnAt(const k52::platform::PictureHandle& picture, int width, int height,
               const k52::platform::PictureTexts& texts = {})
{
    return FitsInPicture(width, height) ? k52::platform::DrawPictureAt(picture, width, height, texts) : QImage();
}

// A new picture of the building calls: 32 bits a pixel, no alpha.
QImage NewPicture(int width, int height, QRgb fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

}  // namespace

void SetPictoResourceSource(PictoResourceSource source, PictoResourceSizeSource size)
{
    g_resources = std::move(source);
    // A size source without a picture source would report sizes for pictures that cannot be built,
    // so it is dropped.
    g_resourceSizes = g_resources ? std::move(size) : PictoResourceSizeSource();
}

void SetPaintObjects(CIhmColorManager* colours, CGfxPictoMaker* maker)
{
    g_colours = colours;
    g_maker = maker;
}

const CIhmColorManager& GetColorManager()
{
    // Built on first use and kept to the end of the program, so the returned reference stays valid
    // even when no manager is set.
    static const CIhmColorManager defaults;
    return g_colours ? *g_colours : defaults;
}

CGfxPictoMaker* GetPictoMaker()
{
    return g_maker;
}

void ResetPaintObjects()
{
    g_colours = nullptr;
    g_maker = nullptr;
    g_resources = nullptr;
    g_resourceSizes = nullptr;
}

CGfxPictoMaker::~CGfxPictoMaker() = default;

CGfxPictoMaker::Handle CGfxPictoMaker::Keep(const QImage& image)
{
    Handle handle = k52::platform::MakeQtPicture(image);
    // The entry is keyed by the handle's data, which is how DeleteBitmap finds it again. A null
    // handle is not recorded.
    if (handle)
        m_kept.emplace(handle.Data(), handle);
    return handle;
}

int CGfxPictoMaker::DeleteBitmap(const Handle& picture)
{
    // Gives 1 only for a picture that was still kept: a second call for the same handle finds no
    // entry and gives 0.
    return m_kept.erase(picture.Data()) != 0 && picture ? 1 : 0;
}

int CGfxPictoMaker::GetBitmapRect(const Handle& picture, PictoRect* rect) const
{
    if (!picture || !rect)
        return 0;
    // The caller's left and top are read, not set, so they must hold values beforehand. With left
    // 10 and a width of 32, right becomes 42.
    rect->right = rect->left + picture.Width();
    rect->bottom = rect->top + picture.Height();
    return 1;
}

void CGfxPictoMaker::DrawGradient(int left, int top, int right, int bottom, QPainter* painter) const
{
    if (!painter)
        return;
    const CIhmColorManager& colours = GetColorManager();
    const COLORREF start = m_style != 0 ? colours.GetGradientTopColorAlt() : colours.GetGradientTopColor();
    const COLORREF end = m_style != 0 ? colours.GetGradientBottomColorAlt() : colours.GetGradientBottomColor();
    const int rows = bottom - top;
    // Dividing by one less than the number of rows lets the last row reach the end colour: from 0
    // to 100 over 5 rows the step is 25. A single row would divide by zero, hence the 1.
    const double divisor = rows - 1 != 0 ? rows - 1 : 1;
    double step[3];
    int first[3];
    for (int c = 0; c < 3; ++c) {
        // A COLORREF holds red in its lowest byte, then green, then blue, so c = 0, 1, 2 matches
        // the argument order of QColor below.
        first[c] = static_cast<int>((start >> (8 * c)) & 0xFF);
        step[c] = (static_cast<int>((end >> (8 * c)) & 0xFF) - first[c]) / divisor;
    }
    for (int i = 0; i < rows; ++i) {
        int channel[3];
        // Truncation goes towards zero, so rising and falling channels both lag towards the start
        // colour: a step of -3.33 gives offsets 0, -3, -6.
        for (int c = 0; c < 3; ++c)
            channel[c] = (first[c] + static_cast<int>(std::trunc(i * step[c]))) & 0xFF;
        painter->fillRect(left, top + i, right - left, 1, QColor(channel[0], channel[1], channel[2]));
    }
}

void CGfxPictoMaker::DrawFrame(int left, int top, int right, int bottom, QPainter* painter, std::uint32_t flags) const
{
    if (!painter)
        return;
    const CIhmColorManager& colours = GetColorManager();
    const QColor a = ToQColor(m_style == 1 ? colours.GetFrameShadowColorAlt() : colours.GetFrameShadowColor());
    const QColor b = ToQColor(m_style == 1 ? colours.GetFrameColorAlt() : colours.GetFrameColor());
    // The left flag overrides the others: it brings the bottom line with it and drops the right
    // one, whatever the caller asked for.
    if (flags & kFrameLeft)
        flags = kFrameLeft | kFrameBottom;
    // One-pixel lines that leave out their end point.
    if (flags & kFrameLeft) {
        painter->fillRect(left, top, 1, bottom - top, b);
        // This second column lies just outside the rectangle, as does the bottom line at y =
        // bottom, so they show only where the target has pixels there.
        painter->fillRect(left - 1, top, 1, bottom - top, a);
    }
    if (flags & kFrameRight)
        painter->fillRect(right - 1, top, 1, bottom - top, b);
    if (flags & kFrameBottom) {
        // Starts one pixel further left when the outer left column is drawn, so that the two lines
        // meet at the corner.
        const int from = (flags & kFrameLeft) ? left - 1 : left;
        painter->fillRect(from, bottom, right - from, 1, a);
    }
}

void CGfxPictoMaker::DrawCaption(QPainter& painter, const QString& text, const PictoRect& rect,
                                 std::uint32_t flags) const
{
    // No caption draws nothing: the font is not even loaded for it.
    if (IsPictoRectEmpty(rect) || text.isEmpty())
        return;
    if (m_font)
        painter.setFont(*m_font);
    // Being disabled takes precedence over the style; any style other than 1 uses the colour of
    // style 0.
    const COLORREF colour = !m_enabled ? m_textColourDisabled : m_style == 1 ? m_textColourStyle1 : m_textColourStyle0;
    painter.setPen(ToQColor(colour));
    const QRect box(rect.left, rect.top, rect.Width(), rect.Height());
    const QFontMetrics metrics(painter.font());
    const QRect line = metrics.boundingRect(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    // Without kOnlyWhenLarger the text stays on one line whatever its width. With it, wrapping
    // begins only when that line leaves the box.
    if (!(flags & kOnlyWhenLarger) || box.contains(line)) {
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
        return;
    }
    // Too wide: wrapped inside the rectangle's width, centred as a block.
    const QRect measured =
        metrics.boundingRect(QRect(rect.left, rect.top, rect.Width(), 0), Qt::AlignHCenter | Qt::TextWordWrap, text);
    const int blockRight = rect.left + measured.width();
    const int blockBottom = rect.top + measured.height();
    // Half of the space left over goes before the block: in a rectangle from 0 to 100, a block 60
    // wide starts at 20.
    const QRect block(rect.left + (rect.right - blockRight) / 2, rect.top + (rect.bottom - blockBottom) / 2,
                      measured.width(), measured.height());
    painter.drawText(block, Qt::AlignCenter | Qt::TextWordWrap, text);
}

CGfxPictoMaker::Handle CGfxPictoMaker::MakeTextBitmap(const QString& text, PictoRect rect, int gradient,
                                                      std::uint32_t flags, int)
{
    // An empty rectangle takes the size of the text on one line, measured through a painter on a
    // throwaway image. An empty text leaves it at 0 x 0, so the size test below returns no
    // picture.
    if (IsPictoRectEmpty(rect)) {
        QImage scratch(100, 100, QImage::Format_RGB32);
        QPainter measure(&scratch);
        const QSize size = QFontMetrics(measure.font()).size(Qt::TextSingleLine, text);
        rect = {0, 0, text.isEmpty() ? 0 : size.width(), text.isEmpty() ? 0 : size.height()};
    }
    if (!FitsInPicture(rect.right, rect.bottom))
        return {};
    // The picture reaches from the origin to the rectangle's right and bottom, so left and top
    // become a margin: {10, 10, 50, 40} gives a 50 x 40 picture with its caption in the lower
    // right 40 x 30.
    QImage image = NewPicture(rect.right, rect.bottom, qRgb(255, 255, 255));
    QPainter painter(&image);
    if (gradient == 1)
        DrawGradient(rect.left, rect.top, rect.right, rect.bottom, &painter);
    DrawCaption(painter, text, rect, flags);
    DrawFrame(rect.left, rect.top, rect.right, rect.bottom, &painter, flags);
    // The painter has to finish with the image before it is handed on.
    painter.end();
    return Keep(image);
}

// The source is taken by value because it may be greyed in place; the caller's image keeps its
// pixels. `drawn`, when given, is the handle the source came from and allows a redraw at another
// size.
CGfxPictoMaker::Handle CGfxPictoMaker::BuildFromImage(QImage source, Source kind, PictoRect rect, int gradient,
                                                      std::uint32_t flags, int align, const Handle* drawn)
{
    if (source.isNull())
        return {};
    if (!m_enabled)
        MakeImageGrey(source);
    // For resources and handles only equal edges mean "take the source's size". A rectangle that
    // is empty in another way is left as it is and yields no picture below.
    const bool empty = kind == Source::File ? IsPictoRectEmpty(rect) : rect.left == rect.right || rect.top == rect.bottom;
    if (empty)
        rect = {0, 0, source.width(), source.height()};
    // The picture holds the rectangle from the origin.
    if (!FitsInPicture(rect.right, rect.bottom) || IsPictoRectEmpty(rect))
        return {};
    const PictoRect place = FitRect(rect, {0, 0, source.width(), source.height()}, align, flags);
    // An opaque resource picture that fills the whole picture as it is drawn
    // would only be copied pixel for pixel.
    if (kind == Source::Resource && !source.hasAlphaChannel() && place.left == 0 && place.top == 0 &&
        place.Width() == source.width() && place.Height() == source.height() && rect.right == source.width() &&
        rect.bottom == source.height())
        return Keep(source.convertToFormat(QImage::Format_RGB32));
    QImage image = NewPicture(rect.right, rect.bottom, kind == Source::File ? ToQRgb(m_fillColour) : qRgb(0, 0, 0));
    QPainter painter(&image);
    if (gradient == 1 && kind != Source::Resource)
        DrawGradient(rect.left, rect.top, rect.right, rect.bottom, &painter);
    if (!IsPictoRectEmpty(place)) {
        // A drawn picture is drawn again at the size it is shown at.
        const QImage redrawn = drawn && (place.Width() != source.width() || place.Height() != source.height())
                                   ? DrawnAt(*drawn, place.Width(), place.Height())
                                   : QImage();
        painter.drawImage(QRect(place.left, place.top, place.Width(), place.Height()), redrawn.isNull() ? source : redrawn);
    }
    if (kind != Source::Resource)
        DrawFrame(rect.left, rect.top, rect.right, rect.bottom, &painter, flags);
    painter.end();
    return Keep(image);
}

CGfxPictoMaker::Handle CGfxPictoMaker::MakeBitmapFromFile(const QString& path, PictoRect rect, int gradient,
                                                          std::uint32_t flags, int align)
{
    return BuildFromImage(k52::platform::ReadPictureFile(path), Source::File, rect, gradient, flags, align);
}

CGfxPictoMaker::Handle CGfxPictoMaker::MakeTintedBitmapFromFile(COLORREF colour, const QString& path, PictoRect rect,
                                                                int gradient, std::uint32_t flags, int align)
{
    QImage source = k52::platform::ReadPictureFile(path);
    if (source.isNull())
        return {};
    // The tint is applied to the source's own pixels, before BuildFromImage greys or fits them, so
    // a disabled maker greys the tinted picture.
    TintImage(source, 0, colour);
    return BuildFromImage(std::move(source), Source::File, rect, gradient, flags, align);
}

CGfxPictoMaker::Handle CGfxPictoMaker::MakeBitmapFromResource(std::uint32_t id, PictoRect rect, int,
                                                              std::uint32_t flags, int align)
{
    if (!g_resources)
        return {};
    return BuildFromImage(g_resources(id), Source::Resource, rect, 0, flags, align);
}

// With an empty rectangle a picture takes its source's size whatever the
// flags and alignment: only a size that no picture can have builds none.
QSize CGfxPictoMaker::GetFilePictureSize(const QString& path)
{
    const QSize size = k52::platform::ReadPictureFileSize(path);
    return FitsInPicture(size.width(), size.height()) ? size : QSize(0, 0);
}

QSize CGfxPictoMaker::GetResourcePictureSize(std::uint32_t id)
{
    if (!g_resources)
        return {0, 0};
    // Without a size source the whole picture is loaded just to measure it. An unknown picture
    // that comes back as a null image measures 0 x 0.
    const QSize size = g_resourceSizes ? g_resourceSizes(id) : g_resources(id).size();
    return FitsInPicture(size.width(), size.height()) ? size : QSize(0, 0);
}

CGfxPictoMaker::Handle CGfxPictoMaker::MakeBitmapFromHandle(const Handle& picture, PictoRect rect, int gradient,
                                                            std::uint32_t flags, int align)
{
    const QImage* image = k52::platform::GetQtImage(picture);
    if (!image)
        return {};
    // Passing the handle along lets a drawn picture be redrawn sharply at its new size instead of
    // being stretched.
    return BuildFromImage(*image, Source::Handle, rect, gradient, flags, align, &picture);
}

CGfxPictoMaker::Handle CGfxPictoMaker::MakeBitmapUnderTexts(const Handle& picture, PictoRect rect,
                                                            const k52::platform::PictureTexts& texts,
                                                            std::uint32_t flags)
{
    if (IsPictoRectEmpty(rect) || !FitsInPicture(rect.right, rect.bottom))
        return {};
    // There is no alignment or proportional fit here: the picture is drawn at exactly the
    // rectangle's size. A bitmap cannot be drawn anew, so it gives no result.
    QImage drawn = DrawnAt(picture, rect.Width(), rect.Height(), texts);
    if (drawn.isNull())
        return {};
    if (!m_enabled)
        MakeImageGrey(drawn);
    QImage image = NewPicture(rect.right, rect.bottom, ToQRgb(m_fillColour));
    QPainter painter(&image);
    painter.drawImage(rect.left, rect.top, drawn);
    DrawFrame(rect.left, rect.top, rect.right, rect.bottom, &painter, flags);
    painter.end();
    return Keep(image);
}

CGfxPictoMaker::Handle CGfxPictoMaker::SharePicture(const Handle& picture)
{
    const QImage* image = k52::platform::GetQtImage(picture);
    // The handle returned is kept like that of a newly built picture, so DeleteBitmap has to be
    // called for it too.
    return image ? Keep(*image) : Handle{};
}

int CGfxPictoMaker::DrawBitmap(const Handle& picture, PictoRect target, int align, QPainter* painter, int gradient,
                               std::uint32_t frameFlags, int transparent, int opaquePicture)
{
    if (!painter)
        return 0;
    const int W = target.Width(), H = target.Height();
    const QImage* image = k52::platform::GetQtImage(picture);
    // A drawn picture is drawn again at the size it takes in the target.
    QImage redrawn;
    if (image) {
        // This first fit only finds the size the picture will take. Once redrawn at that size, the
        // picture becomes the source for the second fit below, which works out the place and the
        // canvas.
        const PictoRect fitted = FitRect(target, {0, 0, image->width(), image->height()}, align, kFitProportional);
        if (fitted.Width() != image->width() || fitted.Height() != image->height())
            redrawn = DrawnAt(picture, fitted.Width(), fitted.Height());
        if (!redrawn.isNull())
            image = &redrawn;
    }
    const PictoRect source{0, 0, image ? image->width() : 0, image ? image->height() : 0};
    PictoRect canvas;
    const PictoRect place = FitRect(target, source, align, kFitProportional, &canvas);
    // The background and frame are still painted when there is no picture to show, yet the result
    // is 0, so 0 does not mean that the target is untouched.
    if (!FitsInPicture(W, H) || !image || IsPictoRectEmpty(place)) {
        // Only the background and the frame.
        if (FitsInPicture(W, H)) {
            QImage scratch = NewPicture(W, H, qRgb(0, 0, 0));
            if (gradient == 1) {
                QPainter background(&scratch);
                DrawGradient(0, 0, W, H, &background);
            }
            if (transparent == 1)
                CopyImageExceptColor(*painter, target.left, target.top, scratch, 0);
            else
                painter->drawImage(target.left, target.top, scratch);
        }
        DrawFrame(target.left, target.top, target.right, target.bottom, painter, frameFlags);
        return 0;
    }
    // FitRect may leave the canvas empty; the canvas is then just as large as the placed picture.
    if (IsPictoRectEmpty(canvas))
        canvas = {0, 0, place.Width(), place.Height()};
    if (!FitsInPicture(canvas.Width(), canvas.Height()))
        return 0;
    // One side shrinking is enough to choose ScaleBitmap for the final step; otherwise pixels are
    // repeated without smoothing.
    const bool reduce = place.Width() < image->width() || place.Height() < image->height();

    QImage work = NewPicture(canvas.Width(), canvas.Height(), qRgb(0, 0, 0));
    QPainter composer(&work);
    if (gradient == 1)
        DrawGradient(0, 0, canvas.Width(), canvas.Height(), &composer);
    // The place found earlier is relative to the target, so the picture is fitted again to get its
    // position inside the canvas.
    const PictoRect spot = FitRect(canvas, source, align, kFitProportional);
    // opaquePicture affects only this composing step. The copy to the target below still leaves
    // out colour 0 when transparent is 1.
    if (transparent != 1 || opaquePicture == 1)
        composer.drawImage(spot.left, spot.top, *image);
    else
        CopyImageExceptColor(composer, spot.left, spot.top, *image, 0);
    composer.end();

    // The whole canvas, background included, is stretched to the target's size whatever its
    // proportions.
    const QImage result = reduce ? ScaleBitmap(work, W, H) : work.scaled(W, H, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (transparent == 1)
        CopyImageExceptColor(*painter, target.left, target.top, result, 0);
    else
        painter->drawImage(target.left, target.top, result);
    // Drawn last and straight onto the target, so its lines stay one pixel wide instead of being
    // scaled with the canvas.
    DrawFrame(target.left, target.top, target.right, target.bottom, painter, frameFlags);
    return 1;
}

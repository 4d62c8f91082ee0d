// The pictogram maker: builds and keeps the pictures of buttons, bars and
// lists (a caption, a picture file, a built-in picture or a copy of a
// picture, on a gradient or a fill, fitted, greyed, framed) and paints
// pictures fitted into a rectangle.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "controls/PictoBitmaps.h"
#include "platform/Picture.h"

class CIhmColorManager;
class QPainter;
namespace k52::platform {
struct PictureTexts;
}

class CGfxPictoMaker {
public:
    using Handle = k52::platform::PictureHandle;

    CGfxPictoMaker() = default;
    virtual ~CGfxPictoMaker();
    CGfxPictoMaker(const CGfxPictoMaker&) = delete;
    CGfxPictoMaker& operator=(const CGfxPictoMaker&) = delete;

    // State read by the next building call. Disabled: pictures are greyed
    // and captions take the disabled colour. Style 0 the blue colours, 1 the
    // grey ones.
    void SetEnabled(int enabled) { m_enabled = enabled; }
    void SetStyle(int style) { m_style = style; }
    int GetEnabled() const { return m_enabled; }
    int GetStyle() const { return m_style; }
    // Font of captions (not owned); null keeps the painter's font.
    void SetFont(const QFont* font) { m_font = font; }
    void SetFillColor(COLORREF colour) { m_fillColour = colour; }

    // Each returns a new kept picture, or a null handle when nothing was
    // built. An empty rectangle takes the source's own size.
    Handle MakeTextBitmap(const QString& text, PictoRect rect, int gradient, std::uint32_t flags, int = 0);
    Handle MakeBitmapFromFile(const QString& path, PictoRect rect, int gradient, std::uint32_t flags, int align);
    Handle MakeTintedBitmapFromFile(COLORREF colour, const QString& path, PictoRect rect, int gradient,
                                    std::uint32_t flags, int align);
    Handle MakeBitmapFromResource(std::uint32_t id, PictoRect rect, int, std::uint32_t flags, int align);
    // The size MakeBitmapFromFile and MakeBitmapFromResource give a picture
    // with an empty rectangle (the source's own), read without decoding the
    // picture where its source allows; (0, 0) when they would build none.
    static QSize GetFilePictureSize(const QString& path);
    static QSize GetResourcePictureSize(std::uint32_t id);
    // From a copy of `picture`, which stays the caller's.
    Handle MakeBitmapFromHandle(const Handle& picture, PictoRect rect, int gradient, std::uint32_t flags, int align);
    // A drawn picture drawn to fill the whole rectangle as the ground of the
    // texts that will be written over it (their boxes in the rectangle, and
    // where they lie at the size the picture is laid out at), which its
    // figure keeps out of, with the frame of `flags`; a null handle for a
    // picture that is not drawn by code or an empty rectangle.
    Handle MakeBitmapUnderTexts(const Handle& picture, PictoRect rect, const k52::platform::PictureTexts& texts,
                                std::uint32_t flags);
    // A new kept picture with the pixels of `picture`, shared until either
    // is drawn on; a null handle for none.
    Handle SharePicture(const Handle& picture);

    // Paints the picture (kept or not) fitted into `target`; without picture
    // only the background and the frame: then 0, else 1.
    int DrawBitmap(const Handle& picture, PictoRect target, int align, QPainter* painter, int gradient,
                   std::uint32_t frameFlags, int transparent, int opaquePicture);
    // Forgets a kept picture: 1, or 0 when it is not kept here.
    int DeleteBitmap(const Handle& picture);
    // right = left + width, bottom = top + height of the picture; 0 and the
    // rectangle unchanged for none.
    int GetBitmapRect(const Handle& picture, PictoRect* rect) const;
    bool IsKept(const Handle& picture) const { return m_kept.contains(picture.Data()); }
    std::size_t GetKeptCount() const { return m_kept.size(); }

    void DrawGradient(int left, int top, int right, int bottom, QPainter* painter) const;
    void DrawFrame(int left, int top, int right, int bottom, QPainter* painter, std::uint32_t flags) const;

private:
    enum class Source { File, Resource, Handle };
    // `drawn`: the picture that `source` is the image of, when it may be a
    // drawn one (drawn again at the size it is placed at).
    Handle BuildFromImage(QImage source, Source kind, PictoRect rect, int gradient, std::uint32_t flags, int align,
                          const Handle* drawn = nullptr);
    Handle Keep(const QImage& image);
    void DrawCaption(QPainter& painter, const QString& text, const PictoRect& rect, std::uint32_t flags) const;

    std::map<const k52::platform::IPictureData*, Handle> m_kept;
    int m_enabled = 1;
    int m_style = 1;
    const QFont* m_font = nullptr;
    COLORREF m_textColourStyle1 = 0xFFFFFF;
    COLORREF m_textColourStyle0 = 0xFFFFFF;
    COLORREF m_textColourDisabled = 0;
    COLORREF m_fillColour = 0xFFFFFF;
};

// The built-in pictures by number (the program's resources), installed by
// the shell; none: pictures by number cannot be built. `size` gives the size
// of the source's picture without decoding it; without it the picture is
// decoded for its size.
using PictoResourceSource = std::function<QImage(std::uint32_t number)>;
using PictoResourceSizeSource = std::function<QSize(std::uint32_t number)>;
void SetPictoResourceSource(PictoResourceSource source, PictoResourceSizeSource size = {});

// The process's colour manager and pictogram maker, built and deleted with
// the shell's objects (not owned here). Without a colour manager the
// colours are those of a scheme-0 manager of its own.
void SetPaintObjects(CIhmColorManager* colours, CGfxPictoMaker* maker);
const CIhmColorManager& GetColorManager();
CGfxPictoMaker* GetPictoMaker();
// Forgets both and the resource source, for tests.
void ResetPaintObjects();

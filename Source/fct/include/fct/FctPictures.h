// Block pictures: the process-wide picture cache over the picture files of
// the block types and the bitmaps of the program's resources.
#pragma once

#include "platform/Picture.h"

#include "platform/DrawSurface.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// The resources of the shell, as blocks reach them.
class IFctResources {
public:
    virtual ~IFctResources() = default;
    // A picture file of the program's picture folders of the current
    // language, by file name; null when there is none.
    virtual k52::platform::PictureHandle LoadPictureFile(const QString& fileName) = 0;
    // A bitmap of the resource module by number; null when there is none.
    virtual k52::platform::PictureHandle LoadBitmapResource(std::uint32_t number) = 0;
    // Its pixel size, (0, 0) for none; resources that can read it without
    // making the bitmap say so here.
    virtual QSize GetBitmapResourceSize(std::uint32_t number)
    {
        const k52::platform::PictureHandle bitmap = LoadBitmapResource(number);
        return {bitmap.Width(), bitmap.Height()};
    }
};

// The process's resources (not owned); null: no picture at all.
void SetFctResources(IFctResources* resources);
IFctResources* GetFctResources();

// Bitmap resources of the program used by blocks.
inline constexpr std::uint32_t kBitmapUnticked = 736;
inline constexpr std::uint32_t kBitmapTicked = 737;
inline constexpr std::uint32_t kBitmapDefaultBlock = 4146;

// Pictures by key for the whole run. A block picture's key is its type in
// the low 16 bits, its picture index as a byte in bits 16 to 23 (the icon,
// index -1, gives 0xFF) and bit 31 for the active state; a macro's resource
// picture is keyed by its resource number. An entry whose picture was not
// found stays empty and is looked up again at the next request.
class CFctPictureCache {
public:
    struct Entry {
        k52::platform::PictureHandle bitmap;
        std::uint16_t type = 0;
    };

    static CFctPictureCache& Instance();

    static std::uint32_t MakeKey(std::uint16_t type, int index, int state);
    // The picture of a type by index (-1: the icon) and state, from its file,
    // else from the resource number when it is not 0.
    k52::platform::PictureHandle GetBitmap(std::uint16_t type, std::uint32_t resource, int index, int state);
    // A macro's resource picture, created once.
    k52::platform::PictureHandle GetTypeBitmap(std::uint32_t resource, std::uint16_t type);
    // "%05u_ico.bmp" (falling back to "%05u_0_0.bmp") for index -1, else
    // "%05u_%d_%d.bmp" (type, index, state).
    static k52::platform::PictureHandle LoadBlockBitmap(std::uint16_t type, int index, int state);

    const Entry* Find(std::uint32_t key) const;
    std::size_t GetEntryCount() const { return m_entries.size(); }
    // Empties the cache, for tests.
    void Clear() { m_entries.clear(); }

private:
    std::map<std::uint32_t, Entry> m_entries;
};

// A bitmap file error of the diagram editor's bitmap writer.
class CFctBitmapException {
public:
    enum Type : int {
        kNoBitmapInfo = 0,   // 36650
        kNoMemory = 1,       // 36651
        kGetDib = 2,         // 36652
        kCannotCreate = 3,   // 36653
        kCannotWrite = 4,    // 36654
        kCannotClose = 5,    // 36655
    };
    explicit CFctBitmapException(int type = kNoBitmapInfo) : type(type) {}

    // Copies the type's text into `buffer` (cut to `size` characters, the
    // terminator included); a type without text leaves it as it is. Always 1.
    int GetErrorMessage(QString& buffer, qsizetype size) const;

    int type = 0;
};

// --- Texts drawn onto a picture (the macro pictures' identifiers).

// One line of text, centred horizontally and vertically in its rectangle.
struct FctPictureText {
    k52::platform::SurfaceRect rect;
    QString text;
};

// The font and colour of texts drawn onto a picture, on a transparent
// background.
struct FctPictureFont {
    QString family;
    int tenthsOfPoint = 0;
    bool bold = false;
    k52::platform::SurfaceColour colour = 0;
    bool antialiased = true;
};

// The shell's painter of pictures (the screen's drawing is not the core's).
class IFctPicturePainter {
public:
    virtual ~IFctPicturePainter() = default;
    // A new picture: a copy of `picture` with the texts drawn on it; null
    // for a null picture.
    virtual k52::platform::PictureHandle DrawTexts(const k52::platform::PictureHandle& picture,
                                                   const std::vector<FctPictureText>& texts,
                                                   const FctPictureFont& font) = 0;
};

// The process's painter (not owned); null: texts are not drawn.
void SetFctPicturePainter(IFctPicturePainter* painter);
IFctPicturePainter* GetFctPicturePainter();

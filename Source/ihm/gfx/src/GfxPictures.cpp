/*
 * Reads picture files into project entries, looks for entries already loaded, prepares images for
 * drawing and writes BMP files. An entry keeps the bytes of the file as they are, once Decode has
 * shown that they form an accepted picture, along with a checksum by which FindSame recognises
 * them later. Transparency works in two steps: MakeTransparentMask makes the mask, and
 * DrawTransparent applies it. EncodeBmp builds the whole file in memory before SaveBitmapToFile
 * opens anything on disk.
 */
#include "gfx/GfxPictures.h"

#include "doc/GfxGestBitmap.h"
#include "controls/GfxPictoMaker.h"
#include "fct/FctPictures.h"
#include "platform/gfx/QtPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>

#include <cstring>
#include <memory>

namespace gfxpicture {

using k52::platform::IDrawSurface;
using k52::platform::PictureHandle;
using k52::platform::SurfaceRect;

namespace {

// 19778 is 0x4D42; PutU16 writes the low byte first, giving 0x42 'B' and then 0x4D 'M'.
constexpr uint16_t kBmpMagic = 19778;  // "BM"
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
const QList<QByteArray> kFormats = {"bmp", "jpeg", "jpg", "gif", "png", "ico"};

// Looks at format and size before the pixels are decoded, so an image with a side over kMaxSide is
// turned away without memory being set aside for it. A format that cannot tell its size is refused
// too.
bool HeaderAcceptable(QImageReader& reader)
{
    if (!kFormats.contains(reader.format().toLower()))
        return false;
    const QSize size = reader.size();
    return size.isValid() && size.width() <= kMaxSide && size.height() <= kMaxSide;
}

void PutU16(QByteArray& out, uint16_t v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void PutU32(QByteArray& out, uint32_t v)
{
    // The lowest byte goes first, as BMP wants: 54 is written as 36 00 00 00 in hexadecimal.
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((v >> shift) & 0xFF));
}

// The bit class of a bit count.
int BitClass(int bits)
{
    // Rounds up to the next class: 2 gives 4, 12 gives 16, and above 24 the answer is 32.
    if (bits <= 1)
        return 1;
    if (bits <= 4)
        return 4;
    if (bits <= 8)
        return 8;
    if (bits <= 16)
        return 16;
    if (bits <= 24)
        return 24;
    return 32;
}

// The image in the layout the class stores: indexed for 1 to 8 bits, else
// 24 or 32 bits of colour.
QImage ForClass(const QImage& image, int bitClass)
{
    switch (bitClass) {
    case 1:
        return image.convertToFormat(QImage::Format_Mono);
    case 4:
    case 8:
        return image.convertToFormat(QImage::Format_Indexed8);
    case 16:
    case 24:
        return image.convertToFormat(QImage::Format_RGB888);
    default:
        return image.convertToFormat(QImage::Format_ARGB32);
    }
}

}  // namespace

// A null image stands for both a refused header and a failed decoding.
QImage Decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!HeaderAcceptable(reader))
        return {};
    return reader.read();
}

// Unlike Decode, this sets no limit on the sides, and an unknown format gives 0 by 0.
QSize GetImageFileSize(const QString& fileName)
{
    QImageReader reader(fileName);
    if (!kFormats.contains(reader.format().toLower()))
        return {0, 0};
    const QSize size = reader.size();
    return size.isValid() ? size : QSize(0, 0);
}

bool LoadEntry(CGfxBitmapInfo& entry)
{
    // Cleared first, so a failed load leaves an entry without bytes, which FindSame does not
    // match.
    entry.bytes.clear();
    entry.checksum = 0;
    QFile file(entry.path);
    if (!file.open(QIODevice::ReadOnly)) {
        entry.CheckFileExists();  // names the file
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Only pictures are carried into a project: a name that points at any
    // other file embeds nothing.
    if (Decode(bytes).isNull())
        return false;
    entry.bytes = bytes;
    entry.checksum = PictureChecksum(bytes);
    return true;
}

// An entry matches by name and checksum together, so the same name with changed content is a
// different picture.
CGfxBitmapInfo* FindSame(const CGfxGestBitmap& pictures, const CGfxBitmapInfo& probe)
{
    if (probe.bytes.isEmpty())
        return nullptr;
    for (const auto& entry : pictures.Entries())
        if (entry->name == probe.name && !entry->bytes.isEmpty() && entry->checksum == probe.checksum)
            return entry.get();
    return nullptr;
}

CGfxBitmapInfo* FindLoaded(const CGfxGestBitmap& pictures, const QString& fileName)
{
    // The probe takes an id that the next entry would have had: ids stay
    // unique whatever the probes draw.
    CGfxBitmapInfo probe;
    probe.name = probe.path = fileName;
    // The file is read afresh on each call. If it has changed on disk since it was loaded, the
    // checksum differs and the older entry is not returned.
    LoadEntry(probe);
    return FindSame(pictures, probe);
}

CGfxBitmapInfo& FindOrLoad(CGfxGestBitmap& pictures, const QString& fileName)
{
    if (CGfxBitmapInfo* found = FindLoaded(pictures, fileName))
        return *found;
    auto entry = std::make_unique<CGfxBitmapInfo>();
    entry->name = entry->path = fileName;
    // The result is not tested: the entry is added even if the file cannot be read, so the caller
    // gets a reference carrying the name in either case.
    LoadEntry(*entry);
    return pictures.Add(std::move(entry));
}

std::vector<QRgb> CreatePaletteFromBitmap(const QImage& image)
{
    const QList<QRgb> table = image.colorTable();
    if (image.depth() <= 8 && !table.isEmpty())
        return {table.begin(), table.end()};
    std::vector<QRgb> fixed(256);
    // Three bits of red, three of green and two of blue, each spread over 0 to 255. Entry 37,
    // binary 001 001 01, becomes red 36, green 36, blue 85.
    for (int i = 0; i < 256; ++i)
        fixed[i] = qRgb((i >> 5) * 255 / 7, ((i >> 2) & 7) * 255 / 7, (i & 3) * 255 / 3);
    return fixed;
}

PictureHandle LoadResourceBitmap(std::uint32_t number, std::vector<QRgb>* palette)
{
    IFctResources* resources = GetFctResources();
    PictureHandle bitmap = resources ? resources->LoadBitmapResource(number) : PictureHandle{};
    // The palette is written just when a bitmap was loaded; otherwise the caller's vector keeps
    // its content.
    if (palette && !bitmap.IsNull())
        *palette = CreatePaletteFromBitmap(*k52::platform::GetQtImage(bitmap));
    return bitmap;
}

QSize GetResourceBitmapSize(std::uint32_t number)
{
    IFctResources* resources = GetFctResources();
    return resources ? resources->GetBitmapResourceSize(number) : QSize(0, 0);
}

QSize GetBitmapSize(const PictureHandle& bitmap)
{
    const QImage* image = k52::platform::GetQtImage(bitmap);
    return image ? image->size() : QSize(0, 0);
}

PictureHandle MakePictoByName(const QString& fileName, std::vector<QRgb>* palette)
{
    constexpr std::uint32_t kOwnSizeFlags = 0x40000;
    constexpr int kAlign = 4;
    CGfxPictoMaker* maker = GetPictoMaker();
    if (!maker)
        return {};
    PictureHandle bitmap = maker->MakeBitmapFromFile(fileName, {}, 0, kOwnSizeFlags, kAlign);
    if (palette && !bitmap.IsNull())
        *palette = CreatePaletteFromBitmap(*k52::platform::GetQtImage(bitmap));
    return bitmap;
}

QImage RenderPictureToBitmap(const QImage& picture, int width, int height)
{
    // An impossible size gives a null image, while a missing picture gives a black one of the size
    // asked for.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return {};
    if (picture.isNull()) {
        QImage empty(width, height, QImage::Format_RGB32);
        empty.fill(Qt::black);
        return empty;
    }
    return picture.convertToFormat(QImage::Format_RGB32)
        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Also changes the image passed in: pixels of the key colour become black there and white in the
// mask. A key of 0 means white, so black cannot be chosen as the key.
QImage MakeTransparentMask(QImage& image, QRgb key)
{
    const QRgb keyColour = (key & 0xFFFFFF) == 0 ? qRgb(255, 255, 255) : (key | 0xFF000000);
    image = image.convertToFormat(QImage::Format_RGB32);
    QImage mask(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        auto* maskLine = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The top byte is forced on both sides, so the comparison rests on the colour alone.
            const bool isKey = (line[x] | 0xFF000000) == keyColour;
            maskLine[x] = isKey ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            if (isKey)
                line[x] = qRgb(0, 0, 0);
        }
    }
    return mask;
}

// Works on a copy of the part wanted, so the source image stays as it was.
void DrawTransparent(const QImage& mask, IDrawSurface& surface, const SurfaceRect& dest, const QImage& source,
                     const QRect& sourceRect)
{
    if (!surface.IsRectVisible(dest))
        return;
    // Where the mask is white the picture is see-through.
    QImage part = source.copy(sourceRect).convertToFormat(QImage::Format_ARGB32);
    const QImage maskPart = mask.copy(sourceRect).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < part.height() && y < maskPart.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        const auto* maskLine = reinterpret_cast<const QRgb*>(maskPart.constScanLine(y));
        // A grey of 128 or more counts as white, and the pixel becomes 0, fully transparent in
        // ARGB32.
        for (int x = 0; x < part.width() && x < maskPart.width(); ++x)
            if (qGray(maskLine[x]) > 127)
                line[x] = 0;
    }
    surface.DrawPictureStretched(dest, k52::platform::MakeQtPicture(part));
}

// Lays out a 14 byte file header, a 40 byte info header, the palette if any, and the rows from the
// bottom up. A 3 by 2 image of 24 bits has rows of 12 bytes, its pixels start at 54, and the file
// is 78 bytes long.
QByteArray EncodeBmp(const QImage& source)
{
    if (source.isNull())
        throw CFctBitmapException(CFctBitmapException::kNoBitmapInfo);
    const int bitClass = BitClass(source.depth());
    const QImage image = ForClass(source, bitClass);
    // Must agree with ForClass, which turns class 4 into 8 bit indexed pixels and class 16 into 24
    // bit colour.
    const int bits = bitClass == 16 ? 24 : bitClass == 4 ? 8 : bitClass;
    const uint32_t colours = bits < 24 ? (1u << bits) : 0;
    const int width = image.width();
    const int height = image.height();
    // Rows are filled up to a multiple of four bytes: 3 pixels of 24 bits take 72 bits, which
    // rounds up to 96, or 12 bytes.
    const uint32_t rowSize = ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4;
    const uint32_t imageSize = rowSize * static_cast<uint32_t>(height);
    const uint32_t offset = kFileHeaderSize + kInfoHeaderSize + 4 * colours;

    QByteArray out;
    out.reserve(static_cast<qsizetype>(offset + imageSize));
    PutU16(out, kBmpMagic);
    PutU32(out, offset + imageSize);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU32(out, offset);
    PutU32(out, kInfoHeaderSize);
    PutU32(out, static_cast<uint32_t>(width));
    // A positive height tells readers that the bottom row comes first, which is the order of the
    // row loop below.
    PutU32(out, static_cast<uint32_t>(height));
    PutU16(out, 1);
    PutU16(out, static_cast<uint16_t>(bits));
    PutU32(out, 0);
    PutU32(out, imageSize);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, colours);
    PutU32(out, 0);
    const QList<QRgb> table = image.colorTable();
    for (uint32_t i = 0; i < colours; ++i) {
        // A table shorter than the class allows is filled up with black, so the pixels still begin
        // at the offset written in the header.
        const QRgb c = i < static_cast<uint32_t>(table.size()) ? table[static_cast<qsizetype>(i)] : 0;
        out.append(static_cast<char>(qBlue(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qRed(c)));
        out.append('\0');
    }
    for (int y = height - 1; y >= 0; --y) {
        // Starting from zeros also supplies the padding at the end of the row.
        QByteArray row(static_cast<qsizetype>(rowSize), '\0');
        const uchar* line = image.constScanLine(y);
        if (bits == 24) {
            for (int x = 0; x < width; ++x) {  // RGB888 to the file's BGR
                row[3 * x] = static_cast<char>(line[3 * x + 2]);
                row[3 * x + 1] = static_cast<char>(line[3 * x + 1]);
                row[3 * x + 2] = static_cast<char>(line[3 * x]);
            }
        } else if (bits == 32) {
            for (int x = 0; x < width; ++x) {
                const QRgb c = reinterpret_cast<const QRgb*>(line)[x];
                row[4 * x] = static_cast<char>(qBlue(c));
                row[4 * x + 1] = static_cast<char>(qGreen(c));
                row[4 * x + 2] = static_cast<char>(qRed(c));
                row[4 * x + 3] = static_cast<char>(qAlpha(c));
            }
        } else {
            // For 10 pixels of 1 bit, two bytes are copied; 10 % 8 is 2, so the mask 0xFF << 6
            // keeps the top two bits of the second byte.
            const size_t usedBits = static_cast<size_t>(width) * bits;
            std::memcpy(row.data(), line, (usedBits + 7) / 8);
            // The bits past the last pixel are written as zeros.
            if (usedBits % 8 != 0)
                row[static_cast<qsizetype>(usedBits / 8)] =
                    static_cast<char>(row[static_cast<qsizetype>(usedBits / 8)] & (0xFF << (8 - usedBits % 8)));
        }
        out.append(row);
    }
    return out;
}

void SaveBitmapToFile(const QImage& image, const QString& path)
{
    // Encoded before the file is opened, so a null image throws without touching the disk.
    // QSaveFile replaces the target at commit, so a throw before that leaves an existing file as
    // it was.
    const QByteArray bytes = EncodeBmp(image);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CFctBitmapException(CFctBitmapException::kCannotCreate);
    if (file.write(bytes) != bytes.size())
        throw CFctBitmapException(CFctBitmapException::kCannotWrite);
    if (!file.commit())
        throw CFctBitmapException(CFctBitmapException::kCannotClose);
}

}  // namespace gfxpicture

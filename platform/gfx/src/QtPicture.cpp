#include "platform/gfx/QtPicture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>

#include <sys/stat.h>

#include <cerrno>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace k52::platform {

// Pictures made in one module (a plug-in library) are read in another: their
// types are named outside any unnamed namespace, so that the modules' own
// copies of them are told the same by name.
namespace qtpicture {

class QtPictureData : public IPictureData {
public:
    int Width() const override { return Image().width(); }
    int Height() const override { return Image().height(); }
    virtual const QImage& Image() const = 0;
};

class DecodedPictureData : public QtPictureData {
public:
    explicit DecodedPictureData(QImage image) : m_image(std::move(image)) {}
    const QImage& Image() const override { return m_image; }

private:
    const QImage m_image;
};

class DrawnPictureData : public DecodedPictureData {
public:
    DrawnPictureData(QImage image, PictureDrawing drawing)
        : DecodedPictureData(std::move(image)), drawing(std::move(drawing))
    {
    }
    const PictureDrawing drawing;
};

// A picture file decoded when its size or pixels are first asked for, from
// whichever thread asks first.
class PictureOnUseData : public QtPictureData {
public:
    explicit PictureOnUseData(QString path) : m_path(std::move(path)) {}
    const QImage& Image() const override
    {
        std::call_once(m_decoded, [this] { m_image = ReadPictureFile(m_path); });
        return m_image;
    }

private:
    const QString m_path;
    mutable std::once_flag m_decoded;
    mutable QImage m_image;
};

}  // namespace qtpicture

namespace {

using qtpicture::DecodedPictureData;
using qtpicture::DrawnPictureData;
using qtpicture::PictureOnUseData;
using qtpicture::QtPictureData;

// The bytes of a file's start that BmpRowsComplete reads.
constexpr qint64 kBmpHeadBytes = 34;

// The bitmap decoder fills rows missing at the end of a cut file instead of
// failing: an uncompressed ".bmp" must hold all the rows its header claims.
// `head` is the file's start (at least kBmpHeadBytes of it when it has them),
// `fileSize` the length of the whole file.
bool BmpRowsComplete(const QByteArray& head, qint64 fileSize)
{
    if (head.size() < kBmpHeadBytes || !head.startsWith("BM"))
        return true;  // not a bitmap file: its own decoder checks it
    // A little-endian field, byte by byte: every index is below kBmpHeadBytes.
    const auto field = [&head](qsizetype at, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | static_cast<uchar>(head.at(at + i));
        return value;
    };
    if (field(14, 4) < 40)
        return true;
    const quint32 compression = field(30, 4);
    if (compression != 0 && compression != 3)
        return true;  // run-length coded: the decoder checks its runs
    const qint64 width = std::abs(qint64{static_cast<qint32>(field(18, 4))});
    const qint64 rows = std::abs(qint64{static_cast<qint32>(field(22, 4))});
    const qint64 stride = (width * field(28, 2) + 31) / 32 * 4;
    const qint64 pixelBytes = fileSize - field(10, 4);
    // Compared by division: the rows' bytes that a header claims can pass
    // any 64-bit length.
    return pixelBytes >= 0 && (stride == 0 || rows <= pixelBytes / stride);
}

// A size that a picture may have here.
bool IsReadableSize(const QSize& size)
{
    return size.isValid() && !size.isEmpty() && size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide;
}

// The decoder that a file's suffix names, tried before any other: finding
// one by content asks every decoder the toolkit has, and loads each image
// plugin to do so.
QByteArray SuffixFormat(const QString& path)
{
    return QFileInfo(path).suffix().toLower().toLatin1();
}

// Decodes `bytes` with the decoder of `format` alone, or, with an empty
// format, with whichever decoder knows them.
QImage DecodePicture(const QByteArray& bytes, const QByteArray& format)
{
    QBuffer device;
    device.setData(bytes);
    if (!device.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(format.isEmpty());
    reader.setAllocationLimit(kPictureAllocationLimitMb);
    const QSize size = reader.size();
    if (!IsReadableSize(size))
        return {};
    QImage image;
    if (!reader.read(&image) || image.size() != size)
        return {};
    return image;
}

// No picture file is read beyond this length.
constexpr qint64 kLargestFile = qint64{kPictureAllocationLimitMb} * 1024 * 1024;

// The file is read once, whole, and decoded from memory (the decoder alone
// would open it, and the row check again); its suffix names the decoder first.
QImage DecodePictureFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.size() > kLargestFile)
        return {};
    const QByteArray bytes = file.readAll();
    if (!BmpRowsComplete(bytes, bytes.size()))
        return {};
    const QByteArray suffix = SuffixFormat(path);
    QImage image = suffix.isEmpty() ? QImage() : DecodePicture(bytes, suffix);
    return image.isNull() ? DecodePicture(bytes, {}) : image;
}

// The size the header of the open device claims to the decoder of `format`
// alone, or to whichever decoder knows it with an empty format.
QSize HeaderSize(QIODevice& device, const QByteArray& format)
{
    device.seek(0);
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(format.isEmpty());
    return reader.size();
}

// The readable size the open file's header claims to the decoder its suffix
// names, then to any decoder, as DecodePictureFile asks them; invalid when
// neither gives one.
QSize ReadableHeaderSize(QFile& file)
{
    const QByteArray suffix = SuffixFormat(file.fileName());
    if (!suffix.isEmpty()) {
        const QSize size = HeaderSize(file, suffix);
        if (IsReadableSize(size))
            return size;
    }
    const QSize size = HeaderSize(file, {});
    return IsReadableSize(size) ? size : QSize();
}

// What DecodePictureFile checks before it decodes a pixel, in its order: the
// file's length, the rows of an uncompressed ".bmp", and the header's size.
QSize DecodedPictureFileSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestFile)
        return {};
    if (!BmpRowsComplete(file.peek(kBmpHeadBytes), file.size()))
        return {};
    return ReadableHeaderSize(file);
}

// What tells one content of a file from another without reading it.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// What a path names: a file with its stamp, nothing, or something else
// (not a regular file, or not readable); only a file is cached.
struct PathStamp {
    enum class Kind { File, Missing, Other };
    Kind kind = Kind::Other;
    FileStamp stamp;
};

PathStamp StampOf(const QString& path)
{
    // The program's built-in pictures never change while it runs.
    if (path.startsWith(QLatin1StringView(":/")))
        return {PathStamp::Kind::File, {}};
    if (path.isEmpty())
        return {PathStamp::Kind::Missing, {}};
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return {errno == ENOENT ? PathStamp::Kind::Missing : PathStamp::Kind::Other, {}};
    if (!S_ISREG(status.st_mode))
        return {};
    const auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    return {PathStamp::Kind::File,
            FileStamp{status.st_dev, status.st_ino, status.st_size, ns(status.st_mtim), ns(status.st_ctim)}};
}

// The bars and palettes read the same picture files again and again (one
// read per button state): a file is decoded once while it stays the same on
// disk. Images are shared until written, so a caller's change never reaches
// the cache.
class PictureFileCache {
public:
    QImage Read(const QString& path)
    {
        const PathStamp found = StampOf(path);
        // A missing file gives no picture (its rows cannot be checked), and
        // the decoder would first try the name with every picture suffix.
        if (found.kind == PathStamp::Kind::Missing)
            return {};
        if (found.kind == PathStamp::Kind::Other)
            return DecodePictureFile(path);
        const FileStamp& stamp = found.stamp;
        {
            const std::lock_guard lock(m_lock);
            const auto cached = m_entries.constFind(path);
            if (cached != m_entries.constEnd() && cached->stamp == stamp)
                return cached->image;
        }
        QImage image = DecodePictureFile(path);
        const std::lock_guard lock(m_lock);
        const qsizetype bytes = image.sizeInBytes();
        if (m_bytes + bytes > kMaxBytes) {
            m_entries.clear();
            m_bytes = 0;
        }
        if (const auto old = m_entries.constFind(path); old != m_entries.constEnd())
            m_bytes -= old->image.sizeInBytes();
        m_entries.insert(path, Entry{stamp, image});
        m_bytes += bytes;
        return image;
    }

    // The size of the image Read would give, taken from the cache when it
    // holds the file as it is now, else from the file's header.
    QSize Size(const QString& path)
    {
        const PathStamp found = StampOf(path);
        if (found.kind == PathStamp::Kind::Missing)
            return {};
        if (found.kind == PathStamp::Kind::File) {
            const std::lock_guard lock(m_lock);
            const auto cached = m_entries.constFind(path);
            if (cached != m_entries.constEnd() && cached->stamp == found.stamp)
                return cached->image.isNull() ? QSize() : cached->image.size();
        }
        return DecodedPictureFileSize(path);
    }

private:
    static constexpr qsizetype kMaxBytes = 32 * 1024 * 1024;
    struct Entry {
        FileStamp stamp;
        QImage image;
    };
    std::mutex m_lock;
    QHash<QString, Entry> m_entries;
    qsizetype m_bytes = 0;
};

PictureFileCache& FileCache()
{
    static PictureFileCache cache;
    return cache;
}

}  // namespace

PictureHandle MakeQtPicture(const QImage& image)
{
    if (image.isNull())
        return {};
    return PictureHandle(std::make_shared<DecodedPictureData>(image));
}

const QImage* GetQtImage(const PictureHandle& picture)
{
    const auto* data = dynamic_cast<const QtPictureData*>(picture.Data());
    return data ? &data->Image() : nullptr;
}

PictureHandle MakeDrawnPicture(int width, int height, PictureDrawing drawing)
{
    if (!drawing || width <= 0 || height <= 0)
        return {};
    QImage image = drawing(width, height, {});
    if (image.isNull())
        return {};
    return PictureHandle(std::make_shared<DrawnPictureData>(std::move(image), std::move(drawing)));
}

QImage DrawPictureAt(const PictureHandle& picture, int width, int height, const PictureTexts& texts)
{
    const auto* data = dynamic_cast<const DrawnPictureData*>(picture.Data());
    if (!data || width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        return {};
    return data->drawing(width, height, texts);
}

QImage ReadPictureFile(const QString& path)
{
    return FileCache().Read(path);
}

QSize ReadPictureFileSize(const QString& path)
{
    return FileCache().Size(path);
}

PictureHandle LoadPictureFile(const QString& path)
{
    return MakeQtPicture(ReadPictureFile(path));
}

PictureHandle LoadPictureFileOnUse(const QString& path)
{
    // Only the header is read now: a file that names no picture of a
    // readable size gives none at once.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !ReadableHeaderSize(file).isValid())
        return {};
    return PictureHandle(std::make_shared<PictureOnUseData>(path));
}

PictureHandle RenderPicture(const PictureHandle& picture, int width, int height)
{
    const QImage* source = GetQtImage(picture);
    if (!source || width <= 0 || height <= 0)
        return {};
    QImage target(width, height, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage drawn = DrawPictureAt(picture, width, height);
    painter.drawImage(QRect(0, 0, width, height), drawn.isNull() ? *source : drawn);
    painter.end();
    return MakeQtPicture(target);
}

bool SavePictureAsBmp(const PictureHandle& picture, const QString& path)
{
    const QImage* image = GetQtImage(picture);
    return image && image->save(path, "BMP");
}

SurfaceSize GetPictureSize(const PictureHandle& picture)
{
    return {picture.Width(), picture.Height()};
}

}  // namespace k52::platform

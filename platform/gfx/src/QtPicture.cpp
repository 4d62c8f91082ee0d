#include "platform/gfx/QtPicture.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <QPainter>

#include <cstdlib>
#include <memory>

namespace k52::platform {

namespace {

class QtPictureData : public IPictureData {
public:
    explicit QtPictureData(QImage image) : image(std::move(image)) {}
    int Width() const override { return image.width(); }
    int Height() const override { return image.height(); }
    const QImage image;
};

// The bitmap decoder fills rows missing at the end of a cut file instead of
// failing: an uncompressed ".bmp" must hold all the rows its header claims.
bool BmpRowsComplete(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(34);
    if (header.size() < 34 || !header.startsWith("BM"))
        return true;  // not a bitmap file: its own decoder checks it
    const auto u32 = [&header](int at) { return qFromLittleEndian<quint32>(header.constData() + at); };
    const auto u16 = [&header](int at) { return qFromLittleEndian<quint16>(header.constData() + at); };
    if (u32(14) < 40)
        return true;
    const quint32 compression = u32(30);
    if (compression != 0 && compression != 3)
        return true;  // run-length coded: the decoder checks its runs
    const qint64 width = static_cast<qint32>(u32(18));
    const qint64 height = static_cast<qint32>(u32(22));
    const qint64 stride = (std::abs(width) * u16(28) + 31) / 32 * 4;
    return file.size() >= static_cast<qint64>(u32(10)) + stride * std::abs(height);
}

}  // namespace

PictureHandle MakeQtPicture(const QImage& image)
{
    if (image.isNull())
        return {};
    return PictureHandle(std::make_shared<QtPictureData>(image));
}

const QImage* GetQtImage(const PictureHandle& picture)
{
    const auto* data = dynamic_cast<const QtPictureData*>(picture.Data());
    return data ? &data->image : nullptr;
}

QImage ReadPictureFile(const QString& path)
{
    QImageReader reader(path);
    reader.setAllocationLimit(kPictureAllocationLimitMb);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return {};
    if (!BmpRowsComplete(path))
        return {};
    QImage image;
    if (!reader.read(&image) || image.size() != size)
        return {};
    return image;
}

PictureHandle LoadPictureFile(const QString& path)
{
    return MakeQtPicture(ReadPictureFile(path));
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
    painter.drawImage(QRect(0, 0, width, height), *source);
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

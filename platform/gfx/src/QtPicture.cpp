#include "platform/gfx/QtPicture.h"

#include <QPainter>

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

PictureHandle LoadPictureFile(const QString& path)
{
    return MakeQtPicture(QImage(path));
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

#include "print/HeaderFooterPicture.h"

#include <QFileInfo>
#include <QImageReader>

QImage LoadHeaderFooterPicture(const QString& path, int limitMb)
{
    // isFile() is false for folders, FIFOs, sockets and devices, so a read
    // can never block or run without end.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return {};
    QImageReader reader(path);
    reader.setAllocationLimit(limitMb);
    const QSize size = reader.size();
    // Four bytes a pixel once decoded; refused before any pixel is read.
    if (size.isValid() && static_cast<double>(size.width()) * size.height() * 4 > limitMb * 1024.0 * 1024.0)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

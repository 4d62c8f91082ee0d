// The picture of a header or footer cell. Its path comes from a project file
// or the session settings, so only a regular file is read, and only when
// decoding it stays within a memory limit.
#pragma once

#include <QImage>
#include <QString>

inline constexpr int kHeaderFooterPictureLimitMb = 64;

// A null image when the path is not a regular file (folder, device, FIFO),
// cannot be decoded, or would need more than the limit to decode.
QImage LoadHeaderFooterPicture(const QString& path, int limitMb = kHeaderFooterPictureLimitMb);

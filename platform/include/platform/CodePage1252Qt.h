// The Windows-1252 code page for Qt strings (see CodePage1252.h).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace k52::platform {

QString DecodeCp1252(QByteArrayView bytes);
QByteArray EncodeCp1252(QStringView text);
bool FitsCp1252(QStringView text);

}  // namespace k52::platform

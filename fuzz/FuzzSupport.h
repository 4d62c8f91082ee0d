// What several fuzz targets share: a message host that answers every box at
// once and keeps nothing, and a private folder for the files a reader opens.
#pragma once

#include "platform/MessageBox.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace fuzz {

class SilentMessages : public k52::platform::MessageHost {
public:
    bool HasMainWindow() const override { return false; }
    int ShowMessageBox(const QString&, unsigned) override { return 1; }
};

// Installs the silent host once for the whole run.
inline void SilenceMessages()
{
    static SilentMessages host;
    k52::platform::SetMessageHost(&host);
}

// One folder for the whole run: readers that take a path get the input there.
inline const QTemporaryDir& Folder()
{
    static const QTemporaryDir folder;
    return folder;
}

inline QString WriteInput(const QString& name, const char* data, std::size_t size)
{
    const QString path = Folder().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data, static_cast<qint64>(size));
    return path;
}

}  // namespace fuzz

#include "dev/DevTempFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace k52::dev {

QString DevPrivateTempFolder()
{
    // QTemporaryDir creates the folder with mode 0700 under a unique name and
    // removes it, with everything inside, when the static is destroyed at exit.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/k52-ctlg-XXXXXX"));
    return folder.isValid() ? folder.path() : QString();
}

DevFileRemover::~DevFileRemover()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

}  // namespace k52::dev

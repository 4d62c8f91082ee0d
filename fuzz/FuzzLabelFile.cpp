// The label file: an existing file of any content is read, then a section is
// rewritten into it (or the file is left as it was).
#include "base/FctLabelXMLFile.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString ScratchFile()
{
    char pattern[] = "/tmp/k52-fuzz-label-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0)
        close(fd);
    return QString::fromLocal8Bit(pattern);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = ScratchFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    CFctLabelXMLFile labels;
    labels.SetEntryCount(2);
    labels.WriteSection(path, QStringLiteral("DATALOG"), {{QStringLiteral("Pression"), 1, QStringLiteral("bar"), 2}});
    labels.RemoveSection(path, QStringLiteral("XWINCOM0"));
    CFctLabelXMLFile::IsFileEmpty(path);
    return 0;
}

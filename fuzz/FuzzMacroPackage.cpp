// Macro packages as an import meets them: the first byte chooses between the
// identity file "macid.mc3" and the ZIP container, extracted into a fresh
// folder of ours.
#include "FuzzSupport.h"

#include "package/IdentiteMacro.h"
#include "package/MacroZip.h"

#include <QDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (data[0] & 1) {
        k52::package::ArchiveReader archive(body);
        k52::package::CIdentiteMacro identity;
        identity.Read(archive);
        return 0;
    }
    const QString archive = fuzz::WriteInput(QStringLiteral("input.mk7"), body.constData(), static_cast<std::size_t>(body.size()));
    QDir target(fuzz::Folder().filePath(QStringLiteral("out")));
    target.removeRecursively();
    QDir().mkpath(target.path());
    k52::package::UnzipToFolder(archive, target.path());
    return 0;
}

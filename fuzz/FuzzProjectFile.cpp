// A project file as Open reads it: the header with its format version, the
// document's own records, the daughter-board, print and picture sections, the
// program graph through the object loader, then the passes after a load. The
// input is the file's bytes.
#include "FuzzDocHosts.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool installed = (fuzz::InstallDocumentHosts(), true);
    (void)installed;
    const QString path = fuzz::WriteInput(QStringLiteral("input.pk7"), reinterpret_cast<const char*>(data), size);
    CIhmProjetDoc document(nullptr, nullptr);
    document.OnOpenDocument(path);
    return 0;
}

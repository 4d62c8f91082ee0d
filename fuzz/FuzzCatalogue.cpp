// The controller catalogue as the workshop reads it at start-up: the input is
// the plain text of the catalogue, then (after a NUL byte, when there is one)
// the plain text of its language texts; both are scrambled into the files the
// reader expects, so that the reader itself meets every byte.
#include "FuzzSupport.h"

#include "dev/DevCatalogueK52.h"
#include "dev/DevEncrypt.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The plain text under its ".tk7" name becomes the scrambled file the reader
// opens for that name.
void WriteScrambled(const char* name, const char* data, std::size_t size)
{
    const QString plain = fuzz::WriteInput(QString::fromLatin1(name), data, size);
    QString scrambled;
    if (CDevEncrypt().MakeScrambledName(plain, scrambled))
        CDevEncrypt().ScrambleFile(plain, scrambled);
    QFile::remove(plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::SilenceMessages();
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(data, 0, size);
    const std::size_t catalogueSize = nul ? static_cast<const std::uint8_t*>(nul) - data : size;
    const std::size_t textsOffset = nul ? catalogueSize + 1 : size;
    WriteScrambled(CDevCatalogueK52::kCatalogueFile, text, catalogueSize);
    WriteScrambled("K7Txtctl_0.tk7", text + textsOffset, size - textsOffset);
    CDevCatalogueK52 catalogue;
    catalogue.Load(fuzz::Folder().filePath(QString::fromLatin1(CDevCatalogueK52::kCatalogueFile)), false);
    return 0;
}

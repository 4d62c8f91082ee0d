/*
 * Stores a macro package's identity as a flat binary record: the macro's own fields, then a
 * counted list of the plug-in blocks it needs. The record carries no field names or tags, so Write
 * and Read of both types must go through the same fields in the same order and widths. WriteFile
 * and ReadFile add the disk access around them. The package check calls ReadVersion before
 * ReadFile, so that a record of another version is turned away before its fields are parsed.
 */
#include "package/IdentiteMacro.h"

#include <QFile>
#include <QSaveFile>

namespace k52::package {

namespace {

// Identity files are a few hundred bytes; a larger one is not an identity.
constexpr qint64 kMaxIdentityFileBytes = 1 << 20;

}  // namespace

void CIdentiteFonctionMetier::Write(ArchiveWriter& archive) const
{
    archive.WriteString(modelName);
    archive.WriteU16(type);
    archive.WriteU8(modelMajor);
    archive.WriteU8(modelMinor);
    archive.WriteU8(modelBuild);
    archive.WriteU8(libraryVersion);
    archive.WriteU8(libraryIndex);
    archive.WriteU32(schema);
}

bool CIdentiteFonctionMetier::Read(ArchiveReader& archive)
{
    return archive.ReadString(modelName) && archive.ReadU16(type) && archive.ReadU8(modelMajor) &&
           archive.ReadU8(modelMinor) && archive.ReadU8(modelBuild) && archive.ReadU8(libraryVersion) &&
           archive.ReadU8(libraryIndex) && archive.ReadU32(schema);
}

void CIdentiteMacro::Write(ArchiveWriter& archive) const
{
    archive.WriteU32(version);
    archive.WriteString(exportDate);
    // Build goes before minor, here and in Read; swapping them on one side alone would exchange
    // the two numbers without any read failing.
    archive.WriteU32(workshopMajor);
    archive.WriteU32(workshopBuild);
    archive.WriteU32(workshopMinor);
    archive.WriteString(identifier);
    archive.WriteString(title);
    archive.WriteString(folderName);
    archive.WriteU32(range);
    archive.WriteCount(static_cast<std::uint32_t>(blocks.size()));
    for (const CIdentiteFonctionMetier& block : blocks)
        block.Write(archive);
}

bool CIdentiteMacro::Read(ArchiveReader& archive)
{
    std::uint32_t count = 0;
    if (!archive.ReadU32(version) || !archive.ReadString(exportDate) || !archive.ReadU32(workshopMajor) ||
        !archive.ReadU32(workshopBuild) || !archive.ReadU32(workshopMinor) || !archive.ReadString(identifier) ||
        !archive.ReadString(title) || !archive.ReadString(folderName) || !archive.ReadU32(range) ||
        !archive.ReadCount(count) || count > kMaxBlockIdentities)
        return false;
    // Packages of the previous generation name the folder with the older word.
    folderName.replace(QStringLiteral("K5Wizard"), QStringLiteral("K7Wizard"));
    // Reading into an object already in use must replace its blocks, not add to them.
    blocks.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        CIdentiteFonctionMetier block;
        if (!block.Read(archive))
            return false;
        blocks.push_back(std::move(block));
    }
    return true;
}

bool CIdentiteMacro::WriteFile(const QString& path) const
{
    ArchiveWriter archive;
    Write(archive);
    QSaveFile file(path);
    // QSaveFile replaces the old file only at commit, so a short write leaves the previous
    // identity in place.
    return file.open(QIODevice::WriteOnly) && file.write(archive.Bytes()) == archive.Bytes().size() &&
           file.commit();
}

bool CIdentiteMacro::ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIdentityFileBytes)
        return false;
    ArchiveReader archive(file.readAll());
    if (Read(archive))
        return true;
    // Read may have filled some fields before it failed; the caller must not see half an identity.
    Reset();
    return false;
}

std::uint32_t CIdentiteMacro::ReadVersion(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return version;
    // Four bytes are enough because Write puts the version first. A shorter file gives this
    // object's own version.
    ArchiveReader archive(file.read(4));
    std::uint32_t read = 0;
    return archive.ReadU32(read) ? read : version;
}

}  // namespace k52::package

// The identity of a macro package ("macid.mc3"): which macro it is, which
// workshop version made it, for which product range, and which plug-in
// blocks it needs in which versions.
#pragma once

#include "package/MacroArchive.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace k52::package {

inline constexpr char kIdentityFileName[] = "macid.mc3";
inline constexpr std::uint32_t kIdentityVersion = 1;
inline constexpr std::uint32_t kRangeCurrent = 4;
inline constexpr std::uint32_t kRangePrevious = 2;
// The workshop version an export records: 1.4, build 0.
inline constexpr std::uint32_t kWorkshopMajor = 1;
inline constexpr std::uint32_t kWorkshopMinor = 4;
inline constexpr std::uint32_t kWorkshopBuild = 0;
inline constexpr std::uint32_t kBlockIdentitySchema = 4;
// More block identities than any library holds: a count above it is damage.
inline constexpr std::uint32_t kMaxBlockIdentities = 4096;

// One plug-in block the macro uses.
struct CIdentiteFonctionMetier {
    QString modelName;
    std::uint16_t type = 0;
    std::uint8_t modelMajor = 0;
    std::uint8_t modelMinor = 0;
    std::uint8_t modelBuild = 0;
    std::uint8_t libraryVersion = 0;
    std::uint8_t libraryIndex = 0;
    std::uint32_t schema = kBlockIdentitySchema;

    void Write(ArchiveWriter& archive) const;
    bool Read(ArchiveReader& archive);
    friend bool operator==(const CIdentiteFonctionMetier&, const CIdentiteFonctionMetier&) = default;
};

class CIdentiteMacro {
public:
    void Reset() { *this = CIdentiteMacro(); }

    // The file's layout, both ways; Read answers false for a file cut short.
    void Write(ArchiveWriter& archive) const;
    bool Read(ArchiveReader& archive);

    // Writes the identity into `path` (replaced); false when it cannot.
    bool WriteFile(const QString& path) const;
    // Reads the identity of `path`; false when the file cannot be opened or
    // is damaged (the identity is then reset).
    bool ReadFile(const QString& path);
    // The first word of the file: its identity version; the current version
    // field when the file cannot be read.
    std::uint32_t ReadVersion(const QString& path) const;

    std::uint32_t version = kIdentityVersion;
    QString exportDate;
    std::uint32_t workshopMajor = 0;
    std::uint32_t workshopBuild = 0;
    std::uint32_t workshopMinor = 0;
    std::uint32_t range = kRangeCurrent;
    QString identifier;
    QString title;
    QString folderName;
    std::vector<CIdentiteFonctionMetier> blocks;

    friend bool operator==(const CIdentiteMacro&, const CIdentiteMacro&) = default;
};

}  // namespace k52::package

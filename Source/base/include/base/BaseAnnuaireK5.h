// Recipient directories of the previous controller generation. Older project
// files carry them; they are read only so that the rest of the file can be
// read, and then dropped.
#pragma once

#include "base/BaseGestObjet.h"

#include <QString>

#include <array>
#include <cstdint>

namespace BaseKind {
inline constexpr uint32_t kAnnuaireK5 = 0x20000013;
inline constexpr uint32_t kAdresse = 0x20000014;
inline constexpr uint32_t kDestinataireK5 = 0x20000015;
}  // namespace BaseKind

// A recipient's two address texts.
class CBaseAdresse : public CBaseObjet {
public:
    CBaseAdresse();

    // Storing: header and the two strings. Loading: skips the 8-byte header,
    // then reads the two strings.
    bool Serialize(CBaseBuffer& stream) override;

    QString first;
    QString second;
};

// A recipient: the addresses, three flags and six values kept as read.
class CBaseDestinataireK5 : public CBaseAdresse {
public:
    CBaseDestinataireK5();

    bool Serialize(CBaseBuffer& stream) override;

    std::array<bool, 3> flags{};
    std::array<uint32_t, 6> values{};
};

// An owning list of recipients that refuses duplicates. Its record: header,
// u16 count, the entries' records.
class CBaseAnnuaireK5 : public CBaseGestObjet {
public:
    CBaseAnnuaireK5();

    bool Serialize(CBaseBuffer& stream) override;
};

class CBaseAnnuaireDestinataireK5 : public CBaseAnnuaireK5 {};

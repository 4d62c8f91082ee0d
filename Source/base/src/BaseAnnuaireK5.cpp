/*
 * Stores and loads a directory of address entries, each made of two strings, three flags and six
 * values. The classes build on each other: an entry's Serialize first runs the one of
 * CBaseAdresse, so the order of the calls is the order of the bytes. Loading replaces the whole
 * directory.
 */
#include "base/BaseAnnuaireK5.h"

#include "base/BaseBuffer.h"

namespace {

// The smallest entry record: header, two empty older strings, three flags,
// six values.
constexpr uint32_t kMinEntryBytes = 8 + 2 + 3 + 24;

}  // namespace

CBaseAdresse::CBaseAdresse()
{
    SetKind(BaseKind::kAdresse);
}

bool CBaseAdresse::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteString(first);
        stream.WriteString(second);
    } else {
        // Loading has to step over the eight header bytes itself before the strings.
        stream.SkipQword();
        stream.ReadString(first);
        stream.ReadString(second);
    }
    return true;
}

CBaseDestinataireK5::CBaseDestinataireK5()
{
    SetKind(BaseKind::kDestinataireK5);
}

bool CBaseDestinataireK5::Serialize(CBaseBuffer& stream)
{
    CBaseAdresse::Serialize(stream);
    if (stream.IsStoring()) {
        for (bool flag : flags)
            stream.WriteBool(flag);
        for (uint32_t value : values)
            stream.WriteDword(value);
    } else {
        for (bool& flag : flags)
            stream.ReadBool(flag);
        for (uint32_t& value : values)
            stream.ReadDword(value);
    }
    return true;
}

CBaseAnnuaireK5::CBaseAnnuaireK5() : CBaseGestObjet(true)
{
    SetKind(BaseKind::kAnnuaireK5);
    SetAllowDuplicates(false);
}

bool CBaseAnnuaireK5::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteWord(static_cast<uint16_t>(GetCount()));
        SerializeElements(stream, 0);
        return true;
    }
    // The old entries go before anything is read, so a load that fails does not bring them back.
    DeleteAll();
    stream.SkipQword();
    uint16_t count = 0;
    stream.ReadWord(count);
    // A count beyond what the data can hold is a damaged file.
    stream.RequireBytes(uint64_t{kMinEntryBytes} * count);
    for (uint16_t i = 0; i < count; ++i) {
        auto* entry = new CBaseDestinataireK5;
        try {
            entry->Serialize(stream);
        } catch (...) {
            // Until Add takes it, the entry belongs to this loop.
            delete entry;
            throw;
        }
        Add(entry);
    }
    return true;
}

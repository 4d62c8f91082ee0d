// CFctGraphe: the program configuration in the project file, across format
// versions, and the oldest header layout.
#include "fct/FctGraphe.h"

#include "FctStreamNames.h"
#include "base/BaseBuffer.h"
#include "fct/FctBase.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace {

LegacyPropertiesReader& LegacyReader()
{
    static LegacyPropertiesReader reader;
    return reader;
}

// One field of the header: its offset and its width in bytes; u8, u16 and
// u32 fields are typed values of the stream, longer ones raw bytes.
struct HeaderField {
    std::size_t offset;
    std::uint32_t size;
};

void WriteField(CBaseBuffer& stream, const std::uint8_t* header, HeaderField field)
{
    const std::uint8_t* at = header + field.offset;
    switch (field.size) {
    case 1:
        stream.WriteByte(*at);
        break;
    case 2: {
        std::uint16_t value = 0;
        std::memcpy(&value, at, 2);
        stream.WriteWord(value);
        break;
    }
    case 4: {
        std::uint32_t value = 0;
        std::memcpy(&value, at, 4);
        stream.WriteDword(value);
        break;
    }
    default:
        stream.WriteRaw(at, field.size);
        break;
    }
}

// A field that the stream does not hold keeps its value.
void ReadField(CBaseBuffer& stream, std::uint8_t* header, HeaderField field)
{
    std::uint8_t* at = header + field.offset;
    switch (field.size) {
    case 1: {
        std::uint8_t value = *at;
        stream.ReadByte(value);
        *at = value;
        break;
    }
    case 2: {
        std::uint16_t value = 0;
        std::memcpy(&value, at, 2);
        stream.ReadWord(value);
        std::memcpy(at, &value, 2);
        break;
    }
    case 4: {
        std::uint32_t value = 0;
        std::memcpy(&value, at, 4);
        stream.ReadDword(value);
        std::memcpy(at, &value, 4);
        break;
    }
    default: {
        stream.RequireBytes(field.size);
        std::vector<std::uint8_t> bytes(field.size);
        if (stream.ReadRaw(bytes.data(), field.size) == field.size)
            std::memcpy(at, bytes.data(), field.size);
        break;
    }
    }
}

void ReadFields(CBaseBuffer& stream, std::uint8_t* header, std::initializer_list<HeaderField> fields)
{
    for (HeaderField field : fields)
        ReadField(stream, header, field);
}

// The protection password is the write's, set in the image it sends: the
// file keeps its place, zeroed, and drops what an older save left there.
constexpr HeaderField kProtectionPassword = {469, 8};

bool IsProtectionPassword(HeaderField field)
{
    return field.offset == kProtectionPassword.offset;
}

// The header fields of the project file, in storing order (after the id of
// the definition list).
constexpr std::array<HeaderField, 31> kStoredFields = {{
    {128, 32}, {160, 24}, {184, 1}, {185, 1}, {211, 1}, {216, 2}, {218, 1}, {219, 1}, {220, 1},
    {221, 4}, {225, 4}, {229, 4}, {233, 1}, {214, 2},
    {559, 1}, {566, 1}, {560, 1}, {561, 1}, {562, 1}, {563, 1}, {346, 1},
    {567, 200}, {767, 50}, {817, 1}, {819, 4}, {818, 1}, {496, 1}, {497, 1},
    kProtectionPassword, {477, 1}, {478, 18},
}};

// Version 38 kept an obsolete block of 4, 15, 1, 4, 16 and 16 bytes after
// one obsolete byte.
constexpr std::uint32_t kVersion38Obsolete = 56;
constexpr std::uint32_t kOldLimitsSize = 24;
constexpr std::size_t kOldLimitsOffset = 823;

}  // namespace

void SetLegacyPropertiesReader(LegacyPropertiesReader reader)
{
    LegacyReader() = std::move(reader);
}

bool CFctGraphe::UsesOldLayout(const CBaseBuffer& stream)
{
    const std::uint8_t family = stream.GetFamily();
    const std::uint8_t version = stream.GetFormatVersion();
    return (family >= 3 && version <= 19) || (family == 1 && !stream.IsStoring());
}

void CFctGraphe::StoreHeader(CBaseBuffer& stream, std::uint8_t* header)
{
    stream.WriteDword(m_definitions.GetId());
    constexpr std::uint8_t kNone[kProtectionPassword.size] = {};
    for (HeaderField field : kStoredFields) {
        if (IsProtectionPassword(field))
            stream.WriteRaw(kNone, sizeof kNone);
        else
            WriteField(stream, header, field);
    }
}

void CFctGraphe::LoadHeader(CBaseBuffer& stream, std::uint8_t* header)
{
    const std::uint8_t f = stream.GetFamily();
    const std::uint8_t v = stream.GetFormatVersion();
    stream.ReadDword(m_loadedDefListId);
    ReadFields(stream, header, {{128, 32}, {160, 24}, {184, 1}, {185, 1}, {211, 1}, {216, 2}, {218, 1},
                                {219, 1}, {220, 1}});
    if (f >= 4 && v > 39)
        ReadField(stream, header, {221, 4});
    if (f >= 4 && v > 51)
        ReadFields(stream, header, {{225, 4}, {229, 4}});
    ReadFields(stream, header, {{233, 1}, {214, 2}});
    if (f >= 4 && v > 36) {
        if (v == 37 || v == 38) {
            stream.Skip(1);
            if (v == 38)
                stream.Skip(kVersion38Obsolete);
        }
        ReadFields(stream, header, {{559, 1}, {566, 1}, {560, 1}, {561, 1}, {562, 1}, {563, 1}});
        if (v > 70)
            ReadField(stream, header, {346, 1});
        if (v > 38) {
            ReadField(stream, header, {567, 200});
            if (v > 39)
                ReadField(stream, header, {767, 50});
            else
                ReadField(stream, header, {767, 15});
        }
        if (v > 51) {
            ReadFields(stream, header, {{817, 1}, {819, 4}, {818, 1}});
            if (v <= 68)
                ReadField(stream, header, {kOldLimitsOffset, kOldLimitsSize});
        }
    }
    if (v > 63)
        ReadFields(stream, header, {{496, 1}, {497, 1}});
    if (v > 68) {
        ReadFields(stream, header, {kProtectionPassword, {477, 1}, {478, 18}});
        std::memset(header + kProtectionPassword.offset, 0, kProtectionPassword.size);
    }
}

bool CFctGraphe::Serialize(CBaseBuffer& stream)
{
    if (!stream.IsStoring() && UsesOldLayout(stream)) {
        LoadProperties(stream);
        return true;
    }
    if (!GetProgramTable() && !CreateProgramTable())
        return false;
    auto* header = reinterpret_cast<std::uint8_t*>(&GetProgramTable()->Header);
    if (stream.IsStoring())
        StoreUnusedDefinitions(stream);
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring()) {
        StoreHeader(stream, header);
        // The program's connections travel in its link list; the edit
        // view's link graphics are not there to bring them back headless.
        if (GetLinkList().GetCount() == 0)
            BuildAllLinks(nullptr, nullptr, false);
        SerializeListPart(stream);
        m_definitions.Serialize(stream);
    } else {
        LoadHeader(stream, header);
        SerializeListPart(stream);
    }
    return true;
}

// A macro writes its definition; a definition that no macro uses (its macro
// was read without it and stands as an unknown block) is the program's all
// the same and goes only when the person deletes it. It comes first, as a
// macro's does, so that the graph's records still end the program.
void CFctGraphe::StoreUnusedDefinitions(CBaseBuffer& stream)
{
    for (CFctMacroDef* definition : MacroDefs()) {
        if (CollectMacroInstances(definition).empty() && !fct_stream::WasWritten(stream, *definition))
            definition->Serialize(stream);
    }
}

void CFctGraphe::LoadProperties(CBaseBuffer& stream)
{
    if (fct_stream::IsFileStream(stream)) {
        std::uint16_t word = 0;
        stream.ReadWord(word);
        SetNextBlockNumber(static_cast<std::uint8_t>(word));
        std::uint16_t labels = GetLabelCounter();
        stream.ReadWord(labels);
        SetLabelCounter(labels);
        stream.ReadDword(m_loadedOldListId);
        std::uint32_t second = 0;
        stream.ReadDword(second);
        SetLoadedExtListId(second);
        if (stream.GetFormatVersion() <= 19 && stream.GetFamily() >= 3) {
            stream.RequireBytes(kLegacyPropertiesSize);
            std::array<std::uint8_t, kLegacyPropertiesSize> record{};
            stream.ReadRaw(record.data(), kLegacyPropertiesSize);
            if (LegacyReader() && (GetProgramTable() || CreateProgramTable()))
                LegacyReader()(record.data(), GetProgramTable()->Header);
        }
    }
    std::uint32_t third = kNoLinkList;
    stream.ReadDword(third);
    SetLoadedLinkListId(third);
}

void CFctGraphe::PostLoad(CBaseBuffer& stream)
{
    const std::uint8_t f = stream.GetFamily();
    const std::uint8_t v = stream.GetFormatVersion();
    if ((f > 2 && v < 20) || f == 1) {
        for (CBaseObjet* element : fct_stream::TakeLoadedList(m_loadedOldListId, this))
            Add(element);
        m_loadedOldListId = 0;
    }
    // The links of the program name macro pins, which are the inner blocks'
    // cells: the macros take their inner blocks before the links are made.
    // (The loader's own pass over the blocks then finds each macro done.)
    for (CFctMacro* macro : Macros())
        macro->PostLoad(stream);
    CFctGestFonction::PostLoad(stream);
    for (CBaseObjet* element : fct_stream::TakeLoadedList(m_loadedDefListId, &m_definitions)) {
        auto* definition = dynamic_cast<CFctMacroDef*>(element);
        if (definition && !m_definitions.Find(definition))
            m_definitions.Add(definition);
    }
    m_loadedDefListId = 0;
}

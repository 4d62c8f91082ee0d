#include "doc/IhmPrintInfo.h"

#include "base/BaseBuffer.h"

#include <bit>

namespace {

// The last format version without the macro fields.
constexpr std::uint8_t kLastVersionWithoutMacros = 19;

void SerializeInt(CBaseBuffer& stream, std::int32_t& value)
{
    if (stream.IsStoring()) {
        stream.WriteDword(static_cast<std::uint32_t>(value));
    } else {
        std::uint32_t read = 0;
        stream.ReadDword(read);
        value = static_cast<std::int32_t>(read);
    }
}

void SerializeLowByte(CBaseBuffer& stream, std::int32_t& value)
{
    if (stream.IsStoring()) {
        stream.WriteByte(static_cast<std::uint8_t>(value));
    } else {
        std::uint8_t read = 0;
        stream.ReadByte(read);
        value = read;
    }
}

void SerializeFlag(CBaseBuffer& stream, bool& value)
{
    if (stream.IsStoring())
        stream.WriteBool(value);
    else
        stream.ReadBool(value);
}

void SerializeDouble(CBaseBuffer& stream, double& value)
{
    if (stream.IsStoring()) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        stream.WriteDword(static_cast<std::uint32_t>(bits));
        stream.WriteDword(static_cast<std::uint32_t>(bits >> 32));
    } else {
        std::uint32_t low = 0, high = 0;
        stream.ReadDword(low);
        stream.ReadDword(high);
        value = std::bit_cast<double>(std::uint64_t{high} << 32 | low);
    }
}

}  // namespace

CIhmPrintInfo::CIhmPrintInfo()
{
    SetKind(kKindPrintInfo);
}

bool CIhmPrintInfo::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring())
        CBaseObjet::Serialize(stream);
    else
        stream.SkipQword();
    SerializeInt(stream, m_nSheetsSupervision);
    SerializeInt(stream, m_nSheetsEdit);
    for (bool* flag : {&m_bCoverPage, &m_bEditWindow, &m_bSupervisionWindow, &m_bSummaryTable, &m_bBackgroundEdit,
                       &m_bBackgroundSupervision})
        SerializeFlag(stream, *flag);
    SerializeLowByte(stream, m_nZoneEdit);
    SerializeLowByte(stream, m_nZoneSupervision);
    SerializeFlag(stream, m_bStoredFlag);
    for (std::uint8_t& option : m_byStoredOptions) {
        if (stream.IsStoring())
            stream.WriteByte(option);
        else
            stream.ReadByte(option);
    }
    for (double& margin : m_dMargins)
        SerializeDouble(stream, margin);
    for (QString& text : m_strHeaderFooter) {
        if (stream.IsStoring())
            stream.WriteString(text);
        else
            stream.ReadString(text);
    }
    if (!stream.IsStoring()) {
        m_bSupervisionWindow = false;
        if (stream.GetFamily() >= 3 && stream.GetFormatVersion() <= kLastVersionWithoutMacros)
            return true;
    }
    SerializeFlag(stream, m_bMacros);
    SerializeFlag(stream, m_bBackgroundMacros);
    SerializeLowByte(stream, m_nZoneMacros);
    return true;
}

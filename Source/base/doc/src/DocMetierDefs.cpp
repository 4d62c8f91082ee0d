#include "doc/DocMetierDefs.h"

#include "PluginTable.h"
#include "dev/DevVexa.h"
#include "doc/DocVersionChecks.h"

namespace {

void PutU16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::uint8_t CDocMetierDef::GetVersion() const
{
    std::uint8_t version = 0, index = 0;
    m_metier.GetVersion(version, index);
    return version;
}

std::uint8_t CDocMetierDef::GetIndex() const
{
    std::uint8_t version = 0, index = 0;
    m_metier.GetVersion(version, index);
    return index;
}

QString CDocMetierDef::GetBinaryPath(const CDevVexa& controller)
{
    QString path;
    return m_metier.GetBinaryFile(controller.GetHardwareCode(), path) ? path : QString();
}

void CDocMetierDef::AddEntry(std::uint8_t* entry, std::uint32_t binaryLength)
{
    PutU16(entry + kPluginEntryType, GetType());
    PutU16(entry + kPluginEntryLength, static_cast<std::uint16_t>(binaryLength));
    const std::array<std::uint8_t, 3> descriptor = GetSimuDescriptor();
    std::copy(descriptor.begin(), descriptor.end(), entry + kPluginEntrySimuDescriptor);
    PutU32(entry + kPluginEntryHandle, GetLibraryIndex());
}

std::array<std::uint8_t, 3> CDocMetierDef::GetSimuDescriptor()
{
    const MetierSimuRecord& record = m_metier.GetSimuRecord();
    return {static_cast<std::uint8_t>(record.size), static_cast<std::uint8_t>(record.size >> 8), record.index};
}

bool IsDllMetierCompatible(CDllMetier& metier)
{
    CDocPluginLibrary library(metier);
    return IsMetierBinaryCompatible(library);
}

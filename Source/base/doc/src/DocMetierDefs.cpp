/*
 * Reads version, index, binary path and simulation descriptor out of m_metier, and leaves filling
 * entries and checking a DLL's compatibility to helper functions.
 */
#include "doc/DocMetierDefs.h"

#include "dev/DevVexa.h"
#include "doc/DocTargetRecords.h"
#include "doc/DocVersionChecks.h"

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
    // A failed lookup gives an empty path, whatever the call left in path.
    return m_metier.GetBinaryFile(controller.GetHardwareCode(), path) ? path : QString();
}

void CDocMetierDef::AddEntry(std::uint8_t* entry, std::uint32_t binaryLength)
{
    FillMetierEntry(entry, *this, binaryLength);
}

std::array<std::uint8_t, 3> CDocMetierDef::GetSimuDescriptor()
{
    const MetierSimuRecord& record = m_metier.GetSimuRecord();
    // The size goes out low byte first: 0x0123 gives 0x23, 0x01, then the index.
    return {static_cast<std::uint8_t>(record.size), static_cast<std::uint8_t>(record.size >> 8), record.index};
}

bool IsDllMetierCompatible(CDllMetier& metier)
{
    CDocPluginLibrary library(metier);
    return IsMetierBinaryCompatible(library);
}

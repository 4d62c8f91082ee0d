/*
 * Holds an operating mode as plain version and name fields plus an ordered list of polymorphic
 * elements that the mode owns. The Add methods append to that list, ApplyTo writes the fields and
 * then the elements into a device record, and CopyFrom duplicates the list by cloning. Searches
 * check GetKind before they cast an element to its type.
 */
#include "dev/DevModeFonc.h"

#include "dev/DevText.h"

void CDevModeFonc::AddRemarqMem(std::uint8_t index, std::uint32_t value, std::uint32_t width)
{
    m_elements.push_back(std::make_unique<CDevRemarqMem>(index, value, width));
}

void CDevModeFonc::AddRemarqPerf(std::uint32_t value, std::uint8_t index)
{
    m_elements.push_back(std::make_unique<CDevRemarqPerf>(index, value));
}

void CDevModeFonc::AddRemarqES(const DES_ES& entry, std::uint8_t index, bool input)
{
    m_elements.push_back(std::make_unique<CDevRemarqES>(entry, index, input));
}

void CDevModeFonc::AddRemarqExt(const QString& reference, std::int32_t restriction)
{
    m_elements.push_back(std::make_unique<CDevRemarqExt>(reference, restriction));
}

// The returned pointer is borrowed and gives access to the new block. The list keeps ownership,
// and a later CopyFrom into this object destroys the block.
CDevRemarqBloc* CDevModeFonc::AddRemarqBloc(std::uint16_t blockType, std::int32_t restriction,
                                           std::uint16_t limit)
{
    auto element = std::make_unique<CDevRemarqBloc>(blockType, restriction, limit);
    CDevRemarqBloc* raw = element.get();
    m_elements.push_back(std::move(element));
    return raw;
}

void CDevModeFonc::ApplyTo(DES_K7& record) const
{
    record.VersFW = baseFirmware[0];
    record.IdceFW = baseFirmware[1];
    record.RelFW = baseFirmware[2];
    record.VersFWFille = daughterFirmware[0];
    record.IdceFWFille = daughterFirmware[1];
    record.RelFWFille = daughterFirmware[2];
    k52::dev::WriteFixedText(record.ModeName, sizeof record.ModeName, recordName);
    // Elements run after the fields and in insertion order, so a later element overwrites an
    // earlier one that targets the same field.
    for (const auto& element : m_elements)
        element->Apply(record);
}

void CDevModeFonc::CopyFrom(const CDevModeFonc& other)
{
    // Without this test a self-copy would clear the very list it is about to clone.
    if (&other == this)
        return;
    number = other.number;
    versionMajor = other.versionMajor;
    versionMinor = other.versionMinor;
    baseFirmware = other.baseFirmware;
    daughterFirmware = other.daughterFirmware;
    recordName = other.recordName;
    firmwareName = other.firmwareName;
    texts.name = other.texts.name;
    m_elements.clear();
    for (const auto& element : other.m_elements)
        m_elements.push_back(element->Clone());
}

// Start with position 0 and pass it back unchanged: it is left one past the returned block, and
// becomes -1 with nullptr at the end. For the kinds block, other, block, the positions after three
// calls are 1, 3 and -1.
const CDevRemarqBloc* CDevModeFonc::GetNextRemarqBloc(qsizetype& position) const
{
    for (; position >= 0 && position < static_cast<qsizetype>(m_elements.size()); ++position) {
        if (m_elements[position]->GetKind() == CDevRemarqElem::kBlock)
            return static_cast<const CDevRemarqBloc*>(m_elements[position++].get());
    }
    position = -1;
    return nullptr;
}

bool CDevModeFonc::IsExtensionForbidden(const QString& reference) const
{
    for (const auto& element : m_elements) {
        if (element->GetKind() != CDevRemarqElem::kExtension)
            continue;
        const auto& extension = static_cast<const CDevRemarqExt&>(*element);
        if (extension.GetRestriction() == CDevRemarqExt::kForbidden && extension.GetReference() == reference)
            return true;
    }
    return false;
}

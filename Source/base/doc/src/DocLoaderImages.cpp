/*
 * Gives the loader flat images of the configuration and the label table, and takes images back
 * into them.
 */
#include "doc/DocLoaderImages.h"

#include "base/FctLabelTable.h"
#include "base/ProgCarteFille.h"

#include <cstring>

// CopyFrom receives a bare pointer with no length, so both sides must agree on the size.
static_assert(CFctLabelTable::kSize == kLabelTableBytes);

CDocCarteFilleImage::CDocCarteFilleImage(CProgCarteFille& configuration) : m_configuration(configuration) {}

CarteFilleData* CDocCarteFilleImage::FlatImage()
{
    m_configuration.CopyZonesTo(m_flat);
    CopyCarteFilleMap(m_configuration.ModbusServers(), m_servers);
    CopyCarteFilleMap(m_configuration.ModbusClients(), m_clients);
    // The image points at this object's own copies, so it is valid only while the object lives,
    // and the next call overwrites it.
    m_flat.firstMap = &m_servers;
    m_flat.secondMap = &m_clients;
    return &m_flat;
}

void CDocCarteFilleImage::SetFromImage(const CarteFilleData& image)
{
    m_configuration.SetFromImage(image);
}

std::uint8_t* CDocLabelTableImage::Image()
{
    return m_labels.GetData();
}

void CDocLabelTableImage::CopyFrom(const std::uint8_t* image)
{
    if (image && image != m_labels.GetData())
        std::memcpy(m_labels.GetData(), image, CFctLabelTable::kSize);
}

#include "doc/DocLoaderImages.h"

#include "base/FctLabelTable.h"
#include "base/ProgCarteFille.h"

#include <cstring>

static_assert(CFctLabelTable::kSize == kLabelTableBytes);

CDocCarteFilleImage::CDocCarteFilleImage(CProgCarteFille& configuration) : m_configuration(configuration) {}

CarteFilleData* CDocCarteFilleImage::FlatImage()
{
    m_configuration.CopyZonesTo(m_flat);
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

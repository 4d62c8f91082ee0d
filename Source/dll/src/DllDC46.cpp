#include "dll/DllDC46.h"

namespace {
constexpr std::uint32_t kUnknownEntryText = 37038;  // "Erreur fonction chargeur/déchargeur inconnue"
}

CDllDC46::CDllDC46() : m_targetData(std::make_unique<std::array<std::uint8_t, kTargetDataSize>>()) {}

CDllDC46::~CDllDC46()
{
    Unload();
}

int CDllDC46::Load(const QString& path)
{
    if (!LoadDll(path))
        return 0;
    m_entry = ResolveEntryAs<K5dc46ChargeurEntry>("K5DC46_CHARGEUR", kUnknownEntryText);
    if (!m_entry)
        return 0;
    m_targetData->fill(0);
    return 1;
}

void CDllDC46::Unload()
{
    m_entry = nullptr;
    CDllBase::Unload();
}

#include "dll/DllDC49.h"

#include "dll/DllTexts.h"

namespace {
constexpr std::uint32_t kUnknownEntryText = 37081;  // "Erreur fonction de traitement des données inconnue"
}

CDllK52DC49::CDllK52DC49() = default;

CDllK52DC49::~CDllK52DC49()
{
    Unload();
}

int CDllK52DC49::Load(const QString& path)
{
    if (!LoadDll(path))
        return 0;
    m_decode = ResolveEntryAs<TRAITE_BINAIRE_FROM_DC46_FN>("TRAITE_BINAIRE_FROM_DC46", kUnknownEntryText);
    if (m_decode)
        m_encode = ResolveEntryAs<TRAITE_BINAIRE_TO_DC46_FN>("TRAITE_BINAIRE_TO_DC46", kUnknownEntryText);
    return m_encode ? 1 : 0;
}

void CDllK52DC49::Unload()
{
    m_decode = nullptr;
    m_encode = nullptr;
    CDllBase::Unload();
}

int CDllK52DC49::Init(DllIdentity* identity)
{
    if (!CheckEntry(reinterpret_cast<const void*>(m_decode), dlltext::kDllLoadError))
        return 0;
    if (!m_encode)
        return 1;
    const int result = m_encode(identity, nullptr, nullptr, nullptr, nullptr, kDc49IdentityOrder, nullptr, nullptr,
                                0, nullptr, nullptr, kDc49IdentityDestination, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr);
    if (result == 0)
        SetVersion(identity);
    return 1;
}

#include "dll/DllDC43.h"

#include "dll/DllTexts.h"
#include "platform/MessageBox.h"

namespace {

constexpr std::uint32_t kUnknownEntryText = 37085;  // "Erreur fonction debugging inconnue"
constexpr std::uint32_t kErrorFormat = 37086;       // "%s\n(erreur n° DC43_%d)"

std::uint32_t CodeText(int code)
{
    switch (code) {
    case 1: return 37058;  // "Problème de communication avec la cible"
    case 2: return 37059;  // "Erreur interne"
    case 3: return 37060;  // "Erreur du module chargeur."
    case 4: return dlltext::kDllLoadError;
    default: return dlltext::kUnknownError;
    }
}

}  // namespace

CDllDC43::CDllDC43() = default;

CDllDC43::~CDllDC43()
{
    Unload();
}

int CDllDC43::Load(const QString& path)
{
    if (!LoadDll(path))
        return 0;
    m_entry = ResolveEntryAs<K5DC43_MONITOR_FN>("K5DC43_MONITOR", kUnknownEntryText);
    return m_entry ? 1 : 0;
}

void CDllDC43::Unload()
{
    m_entry = nullptr;
    CDllBase::Unload();
}

int CDllDC43::Init(DllIdentity* identity)
{
    if (!CheckEntry(reinterpret_cast<const void*>(m_entry), kUnknownEntryText))
        return 0;
    const int result = m_entry(kDc43Identity, identity, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (result != 0) {
        ReportError(result);
        return 0;
    }
    SetVersion(identity);
    return 1;
}

int CDllDC43::ReportError(int code, QString* text, std::uint32_t extraText)
{
    const QString message = WithExtraText(DllText(CodeText(code)), extraText);
    if (text)
        *text = message;
    return ShowError(kErrorFormat, message, code, 0, k52::platform::kMbOk | k52::platform::kMbIconStop);
}

/*
 * Loads a simulation library and talks to it through one entry point, looked up under the name in
 * m_entryName. Load must succeed before Init, which asks the entry for its identity and takes the
 * version from it. A nonzero answer from the entry is reported and turned into 0, so callers test
 * for 1.
 */
#include "dll/DllDC44.h"

#include "dll/DllTexts.h"
#include "platform/MessageBox.h"

namespace {
constexpr std::uint32_t kUnknownEntryText = 37056;  // "Erreur fonction simulation inconnue"
constexpr std::uint32_t kErrorFormat = 37057;       // "%s\n(erreur n° DC44_%d)"
}  // namespace

CDllSimuEntry::~CDllSimuEntry()
{
    Unload();
}

int CDllSimuEntry::Load(const QString& path)
{
    if (!LoadDll(path))
        return 0;
    m_entry = ResolveEntryAs<DC44_SIMUFBD_FN>(m_entryName, kUnknownEntryText);
    return m_entry ? 1 : 0;
}

void CDllSimuEntry::Unload()
{
    m_entry = nullptr;
    CDllBase::Unload();
}

int CDllSimuEntry::CallIdentity(std::uint32_t command, DllIdentity* identity)
{
    if (!CheckEntry(reinterpret_cast<const void*>(m_entry), kUnknownEntryText))
        return 0;
    const int result = m_entry(command, identity);
    if (result != 0) {
        ReportError(result);
        return 0;
    }
    return 1;
}

int CDllSimuEntry::Init(DllIdentity* identity)
{
    if (!CallIdentity(kDc44Identity, identity))
        return 0;
    SetVersion(identity);
    return 1;
}

int CDllSimuEntry::ReportError(int code, std::uint32_t extraText)
{
    if (!GetErrorDisplay())
        return 0;
    // Code 1 is shown with its number and an empty text; other codes get the unknown-error text,
    // so code 7 gives that text followed by DC44_7.
    const QString text = code == 1 ? QString() : DllText(dlltext::kUnknownError);
    return ShowError(kErrorFormat, text, code, extraText, k52::platform::kMbOk | k52::platform::kMbIconStop);
}

int CDllDC44::GetInterfaceVersion(DllIdentity* identity)
{
    return CallIdentity(kDc44InterfaceIdentity, identity);
}

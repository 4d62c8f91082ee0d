/*
 * Loads the communication library and resolves its main entry, which Load requires, and a second
 * one that explains link failures. Init must follow a successful Load: it asks the main entry for
 * the identity and keeps the version, or reports a nonzero result and returns 0.
 */
#include "dll/DllDC47.h"

#include "dll/DllTexts.h"
#include "platform/MessageBox.h"

namespace {
constexpr std::uint32_t kErrorFormat = 37218;  // "%s\n(erreur n° DC47_%d)"
}

CDllDC47::~CDllDC47()
{
    Unload();
}

int CDllDC47::Load(const QString& path)
{
    if (!LoadDll(path))
        return 0;
    m_entry = ResolveEntryAs<K52CommEntry>("K52_COMM", dlltext::kUnknownError);
    // A library without this entry still loads; the pointer is then null, and whoever uses it must
    // test it first.
    m_causeEntry = m_entry ? reinterpret_cast<K52CommCauseEntry>(FindEntry("K52_COMM_CAUSE")) : nullptr;
    return m_entry ? 1 : 0;
}

void CDllDC47::Unload()
{
    m_entry = nullptr;
    m_causeEntry = nullptr;
    CDllBase::Unload();
}

int CDllDC47::Init(DllIdentity* identity)
{
    if (!CheckEntry(reinterpret_cast<const void*>(m_entry), dlltext::kUnknownError))
        return 0;
    const int result = m_entry(kProductCode, kCommIdentity, identity, nullptr, 0, 0, 0, 0, nullptr);
    if (result != 0) {
        ReportError(result);
        return 0;
    }
    SetVersion(identity);
    return 1;
}

int CDllDC47::ReportError(int code, std::uint32_t extraText)
{
    return ShowError(kErrorFormat, DllText(dlltext::kUnknownError), code, extraText,
                     k52::platform::kMbOk | k52::platform::kMbIconStop);
}

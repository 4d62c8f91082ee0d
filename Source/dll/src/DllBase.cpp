#include "dll/DllBase.h"

#include "base/BaseUserInteraction.h"

namespace {
constexpr std::uint32_t kTextLoadFailed = 37001;   // "Erreur lors du chargement de la DLL %s"
constexpr std::uint32_t kTextMissingEntry = 37078; // "Module %s : %s."
} // namespace

int CDllBase::Load(const QString&)
{
    return 1;
}

void CDllBase::Unload()
{
    m_module.Unload();
}

int CDllBase::Init(DllIdentity*)
{
    return 1;
}

void CDllBase::GetVersionText(QString& text) const
{
    text = QStringLiteral("%1.%2").arg(m_version).arg(m_index);
}

int CDllBase::LoadDll(const QString& path)
{
    if (m_module.Load(path.toStdString())) {
        m_path = path;
        return 1;
    }
    if (m_errorDisplay)
        MessageBoxText(FormatText(LoadResString(kTextLoadFailed), {path}), kBaseMbOk);
    return 0;
}

int CDllBase::CheckEntry(const void* entry, std::uint32_t textNumber)
{
    if (entry)
        return 1;
    if (m_errorDisplay)
        MessageBoxText(FormatText(LoadResString(kTextMissingEntry), {m_path, LoadResString(textNumber)}),
                       kBaseMbIconError);
    Unload();
    return 0;
}

void CDllBase::SetVersion(const DllIdentity* identity)
{
    if (!identity)
        return;
    m_version = identity->version;
    m_index = identity->index;
}

void CDllBase::GetVersion(std::uint8_t& version, std::uint8_t& index) const
{
    version = static_cast<std::uint8_t>(m_version);
    index = static_cast<std::uint8_t>(m_index);
}

int CDllBase::IsVersion(std::uint16_t version, std::uint16_t index) const
{
    return version == m_version && index == m_index;
}

void* CDllBase::ResolveEntry(const char* name)
{
    return m_module.IsLoaded() ? m_module.Entry(name) : nullptr;
}

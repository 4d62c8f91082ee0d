/*
 * Gives the library bridges their common ground: one loaded module, entries looked up by name, the
 * identity numbers and the error boxes. A bridge calls LoadDll first, then resolves its entries; a
 * failure in either step ends in Unload, so a half-loaded library is not kept. ShowError opens a
 * box when GetErrorDisplay allows it or when the calling thread is inside a ShownOnThisThread
 * scope. That scope is a thread-local flag, so it does not affect errors raised on other threads.
 */
#include "dll/DllBase.h"

#include <filesystem>
#include <utility>

#include "dll/DllTexts.h"
#include "platform/MessageBox.h"

using namespace k52::platform;

CDllBase::CDllBase() = default;

// Concrete bridges unload in their own destructors; the module frees itself
// here at the latest.
CDllBase::~CDllBase() = default;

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
    // A relative path is refused without trying the module, and ends like any failed load: message
    // if allowed, then 0.
    const std::filesystem::path file(path.toStdString());
    if (file.is_absolute() && m_module.Load(file)) {
        m_path = path;
        return 1;
    }
    Unload();  // a bridge loaded before keeps no entry of the freed library
    if (GetErrorDisplay())
        DllMessages().MessageBoxIdStr(dlltext::kLoadFailed, path, kMbOk);
    return 0;
}

int CDllBase::CheckEntry(const void* entry, std::uint32_t textNumber)
{
    // A null entry costs the bridge its whole library, not just the one function.
    if (entry)
        return 1;
    if (GetErrorDisplay())
        DllMessages().MessageBoxId2(dlltext::kModuleEntry, m_path, DllText(textNumber), kMbOk | kMbIconStop);
    Unload();
    return 0;
}

void* CDllBase::ResolveEntry(const char* name, std::uint32_t textNumber)
{
    void* entry = m_module.IsLoaded() ? m_module.Entry(name) : nullptr;
    return CheckEntry(entry, textNumber) ? entry : nullptr;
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
    // Keeps the low byte only: 258 would come out as 2.
    version = static_cast<std::uint8_t>(m_version & 0xFF);
    index = static_cast<std::uint8_t>(m_index & 0xFF);
}

int CDllBase::IsVersion(std::uint16_t version, std::uint16_t index) const
{
    return version == m_version && index == m_index ? 1 : 0;
}

void CDllBase::GetFileName(QString& name) const
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path as the name, while
    // GetFolder returns an empty text. "C:/k/a.dll" splits into "C:/k/" and "a.dll".
    name = m_path.mid(m_path.lastIndexOf(u'/') + 1);
}

void CDllBase::GetFolder(QString& folder) const
{
    folder = m_path.left(m_path.lastIndexOf(u'/') + 1);
}

QString CDllBase::WithExtraText(const QString& text, std::uint32_t extraText)
{
    return extraText ? text + QStringLiteral("\n\n") + DllText(extraText) : text;
}

namespace {
thread_local bool t_shownOnThisThread = false;
}

bool CDllBase::ShownOnThisThread::Active()
{
    return t_shownOnThisThread;
}

CDllBase::ShownOnThisThread::ShownOnThisThread() : m_previous(t_shownOnThisThread)
{
    t_shownOnThisThread = true;
}

CDllBase::ShownOnThisThread::~ShownOnThisThread()
{
    // Puts back the value found on entry rather than false, so scopes can nest.
    t_shownOnThisThread = m_previous;
}

int CDllBase::ShowError(std::uint32_t format, const QString& text, int code, std::uint32_t extraText,
                        std::uint32_t boxType)
{
    // 0 here means that no box was shown, so a caller asking a question got no answer.
    if (!GetErrorDisplay() && !t_shownOnThisThread)
        return 0;
    // The box's own event loop runs what the window posted meanwhile (a
    // session's stop after its failure): their errors follow the flags, not
    // the wish of this thread to show this one.
    const bool shownOnThisThread = std::exchange(t_shownOnThisThread, false);
    const int answer = DllMessages().MessageBoxDllError(format, WithExtraText(text, extraText), code, boxType);
    t_shownOnThisThread = shownOnThisThread;
    return answer;
}

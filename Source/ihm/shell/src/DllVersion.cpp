/*
 * Loads a library, calls its version entry and packs the answer into one number. Every failure on
 * the way ends in 0, so callers cannot tell a missing library from one that reports version 0.0.
 */
#include "shell/DllVersion.h"

#include "platform/Module.h"
#include "shell/ProgramFolders.h"

namespace {

// The version record the entry fills; its size goes in its first field.
struct DllVersionRecord {
    std::uint32_t size;
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t build;
    std::uint32_t platform;
};
static_assert(sizeof(DllVersionRecord) == 20);

using DllGetVersionFn = std::int32_t(DllVersionRecord*);

}  // namespace

std::uint32_t GetDllVersion(const QString& library)
{
    if (library.isEmpty())
        return 0;
    const QString path = library.contains(u'/') ? library : GetExeDirectory() + library;
    k52::platform::Module module;
    if (!module.Load(path.toStdString()))
        return 0;
    auto* entry = module.EntryAs<DllGetVersionFn>("DllGetVersion");
    if (!entry)
        return 0;
    // The size is filled in before the call, as the DllGetVersion convention requires.
    DllVersionRecord record{sizeof(DllVersionRecord), 0, 0, 0, 0};
    if (entry(&record) != 0)
        return 0;
    // Version 5.2 gives 5 * 65536 + 2 = 327682.
    return (record.major << 16) + record.minor;
}

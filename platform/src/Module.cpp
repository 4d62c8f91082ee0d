/*
 * Loads a shared object with dlopen, owns its handle and gives out entry addresses by name.
 * LoadFromFolder turns a stored module name into a path with ModuleFileName and the folder search,
 * then goes through Load, which looks at the ELF headers before dlopen touches the file. A failed
 * call returns false or null and leaves the reason in error_, which the next Load or Entry clears.
 * Addresses from Entry may be used only while the module stays loaded.
 */
#include "platform/Module.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include "CaseFold.h"
#include "platform/Path.h"

namespace k52::platform {
namespace {

std::string LoaderMessage()
{
    const char* message = dlerror();
    return message ? message : "unknown error";
}

// Why the file cannot be a whole shared object, or empty. The loader maps
// each loadable segment and touches it: a segment that lies past the end
// of a cut-off file kills the process (SIGBUS) instead of failing the load.
std::string TruncatedImage(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};  // the loader tells why it cannot open it
    file.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(file.tellg());
    file.seekg(0);
    Elf64_Ehdr header{};
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header)
        || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return {};  // not an object of ours at all: the loader refuses it
    // The offset is tested first so that the subtraction cannot wrap, and dividing avoids an
    // overflowing product: in a file of 1000 bytes with headers at 64, at most 936 / 56 = 16 of
    // them fit.
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phoff > size
        || header.e_phnum > (size - header.e_phoff) / sizeof(Elf64_Phdr))
        return "its program headers lie past the end of the file";
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    file.seekg(static_cast<std::streamoff>(header.e_phoff));
    if (!file.read(reinterpret_cast<char*>(segments.data()),
                   static_cast<std::streamsize>(segments.size() * sizeof(Elf64_Phdr))))
        return "its program headers cannot be read";
    for (const Elf64_Phdr& segment : segments) {
        // Only bytes stored in the file count; p_memsz may be larger, since the rest is
        // zero-filled. In a file of 5000 bytes a segment at 4096 can have 904 bytes, so one of
        // 1000 is reported.
        if (segment.p_type == PT_LOAD && (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))
            return "the file is cut short (" + std::to_string(size) + " bytes)";
    }
    return {};
}

}  // namespace

Module::~Module()
{
    Unload();
}

// The source's handle becomes null, so its destructor does not close the module that now belongs
// here.
Module::Module(Module&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_))
{
}

Module& Module::operator=(Module&& other) noexcept
{
    // Without this test, assigning a module to itself would close its own handle.
    if (this != &other) {
        Unload();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool Module::Load(const std::filesystem::path& path)
{
    // Comes before every check, so a failed load leaves no module instead of the former one.
    Unload();
    error_.clear();
    path_ = path;
    if (path.empty()) {
        error_ = "cannot load a module without a name";
        return false;
    }
    // A name without '/' would make dlopen search the library paths.
    const std::filesystem::path full = path.has_parent_path() ? path : "." / path;
    if (const std::string damage = TruncatedImage(full); !damage.empty()) {
        error_ = "cannot load module " + path.filename().string() + ": " + damage;
        return false;
    }
    // Drops any older message, so that the one read after a failure belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
    // keeps the module's symbols out of the lookups of libraries loaded later.
    handle_ = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        error_ = "cannot load module " + path.filename().string() + ": " + LoaderMessage();
        return false;
    }
    return true;
}

bool Module::LoadFromFolder(const std::filesystem::path& folder, std::string_view storedName)
{
    const std::string name = ModuleFileName(storedName);
    if (!IsContainedName(name)) {
        // The refused name replaces path_, so the former module must not stay loaded under it.
        Unload();
        path_ = SlashSeparators(name);
        error_ = "cannot load module " + name + ": its name leaves the program folder";
        return false;
    }
    // A file that is not found still goes to Load under the plain joined path, which then reports
    // the failure.
    return Load(FindInFolder(folder, name).value_or(JoinPath(folder, name)));
}

void* Module::Entry(const char* name)
{
    error_.clear();
    const std::string module = path_.filename().string();
    if (!handle_) {
        error_ = "no entry " + std::string(name) + ": module " + module + " is not loaded";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address)
        error_ = "no entry " + std::string(name) + " in module " + module + ": " + LoaderMessage();
    return address;
}

void Module::Unload()
{
    if (handle_)
        dlclose(std::exchange(handle_, nullptr));
}

// Works on a bare handle and records no error; a null handle gives null.
void* Module::EntryOf(void* handle, const char* name)
{
    return handle ? dlsym(handle, name) : nullptr;
}

// Swaps the suffix in any case and keeps the rest: "Game.DLL" becomes "Game.so". A bare ".dll" has
// no stem and stays as it is, as does a name with another suffix.
std::string ModuleFileName(std::string_view storedName)
{
    constexpr std::string_view kWindowsSuffix = ".dll";
    if (storedName.size() > kWindowsSuffix.size() &&
        detail::EqualIgnoringCase(storedName.substr(storedName.size() - kWindowsSuffix.size()),
                                  kWindowsSuffix))
        return std::string(storedName.substr(0, storedName.size() - kWindowsSuffix.size())) + ".so";
    return std::string(storedName);
}

}  // namespace k52::platform

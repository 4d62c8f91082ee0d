#include "platform/Module.h"

#include <dlfcn.h>

#include <utility>

#include "CaseFold.h"
#include "platform/Path.h"

namespace k52::platform {
namespace {

std::string LoaderMessage()
{
    const char* message = dlerror();
    return message ? message : "unknown error";
}

}  // namespace

Module::~Module()
{
    Unload();
}

Module::Module(Module&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_))
{
}

Module& Module::operator=(Module&& other) noexcept
{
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
    Unload();
    error_.clear();
    path_ = path;
    if (path.empty()) {
        error_ = "cannot load a module without a name";
        return false;
    }
    // A name without '/' would make dlopen search the library paths.
    const std::filesystem::path full = path.has_parent_path() ? path : "." / path;
    dlerror();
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
        Unload();
        path_ = SlashSeparators(name);
        error_ = "cannot load module " + name + ": its name leaves the program folder";
        return false;
    }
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

void* Module::EntryOf(void* handle, const char* name)
{
    return handle ? dlsym(handle, name) : nullptr;
}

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

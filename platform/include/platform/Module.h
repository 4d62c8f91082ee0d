// A loadable module (.so) opened by full path, and its entries by name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace k52::platform {

class Module {
public:
    Module() = default;
    ~Module();
    Module(Module&& other) noexcept;
    Module& operator=(Module&& other) noexcept;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Loads the module at `path`, resolving all its symbols now. A relative path
    // is taken from the working folder: modules are never searched for. Unloads
    // what was loaded before. False, with error(), when it cannot be loaded.
    bool Load(const std::filesystem::path& path);

    // Loads the module that the system names `storedName` ("K7dc44_simuFBD_0.dll")
    // from `folder`: its file here ends in ".so" instead of ".dll" and is found
    // whatever the case of its name. A name that leaves the folder is refused.
    bool LoadFromFolder(const std::filesystem::path& folder, std::string_view storedName);

    // The address of the entry `name`, or null with error() naming the module
    // and the entry.
    void* Entry(const char* name);
    template <typename Function>
    Function* EntryAs(const char* name)
    {
        return reinterpret_cast<Function*>(Entry(name));
    }

    void Unload();

    bool IsLoaded() const { return handle_ != nullptr; }
    // The handle that sibling modules receive and resolve entries from.
    void* handle() const { return handle_; }
    const std::filesystem::path& path() const { return path_; }
    // What went wrong last, with the loader's own message.
    const std::string& error() const { return error_; }

    // The entry `name` of the module whose handle is `handle`, or null.
    static void* EntryOf(void* handle, const char* name);

private:
    void* handle_ = nullptr;
    std::filesystem::path path_;
    std::string error_;
};

// The file name here of a module the system names `storedName`:
// "K7dc41_ModLog.dll" -> "K7dc41_ModLog.so"; other names stay as they are.
std::string ModuleFileName(std::string_view storedName);

}  // namespace k52::platform

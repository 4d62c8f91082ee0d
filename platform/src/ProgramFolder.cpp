/*
 * Gives the folder of the running executable, or the working folder when /proc/self/exe cannot be
 * read.
 */
#include "platform/ProgramFolder.h"

namespace k52::platform {

std::filesystem::path ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path(error) : program.parent_path();
}

}  // namespace k52::platform

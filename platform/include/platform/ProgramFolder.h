// The program folder: where the running program and its modules live.
#pragma once

#include <filesystem>

namespace k52::platform {

// The folder of the running executable (build/bin/ in a build tree).
std::filesystem::path ProgramFolder();

}  // namespace k52::platform

// The program folder of the build, where CTest runs every test program and
// where the built modules lie.
#pragma once

#include <cstdlib>
#include <string>

inline std::string BuiltProgramFile(const std::string& name)
{
    const char* folder = std::getenv("K52_PROGRAM_DIR");
    return std::string(folder ? folder : ".") + "/" + name;
}

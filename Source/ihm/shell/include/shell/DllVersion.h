// The version a library reports through its "DllGetVersion" entry.
#pragma once

#include <cstdint>

#include <QString>

// Major × 65536 + minor; 0 when the library or its entry is missing or the
// call fails. A name without folder is looked for in the program folder.
std::uint32_t GetDllVersion(const QString& library);

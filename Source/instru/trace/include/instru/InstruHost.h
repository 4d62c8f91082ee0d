// What the trace session needs from the rest of the program: the version texts
// of the library bridges for the trace header, the user folder, and clocks.
// The library holder and the shell fill it in; tests use their own.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

class CInstruHost {
public:
    virtual ~CInstruHost() = default;
    // "%d.%d" of the version and index of a bridge's library: family 42
    // compiler, 43 monitoring, 45 decompiler, 46 loader (of the connection
    // session without document); "255.255" when it is not identified.
    virtual QString GetVersionText(int family) const = 0;
    // The folder of the user's work files, the default recording folder.
    virtual QString GetUserFolder() const = 0;
};

// The version text of a bridge that could not be identified.
inline const QString kInstruUnknownVersion = QStringLiteral("255.255");

struct CInstruClock {
    // Millisecond tick count (wraps at 32 bits).
    std::function<uint32_t()> tickMs;
    // The local time that names a default trace file.
    std::function<QDateTime()> localNow;

    static CInstruClock System();
};

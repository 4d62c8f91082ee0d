// What the connection subsystem takes from the process: the loader bridge
// its sessions bind to, the clock, and the user-interface thread on which
// its timers live. The workshop installs the real ones; tests their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

class CDevBase;
class CSessionComm;
class IConnexionLoader;

struct ConnexionServices {
    // Binds the session to the loader bridge and answers the bridge's
    // orders; null when there is no bridge.
    std::function<IConnexionLoader*(const std::shared_ptr<CSessionComm>&)> bindLoader;
    // The orders of the current document's session, for the monitor thread
    // and the identification; null when there is none.
    std::function<IConnexionLoader*()> currentLoader;
    // Seconds since 1970; none: the system clock.
    std::function<std::int64_t()> nowSeconds;
    // The catalogue's description of a reference and kind; none: the
    // controller catalogue's.
    std::function<CDevBase*(const QString& reference, std::uint32_t kind)> findDevice;
};

void SetConnexionServices(const ConnexionServices& services);
const ConnexionServices& GetConnexionServices();
std::int64_t ConnexionNow();
CDevBase* ConnexionFindDevice(const QString& reference, std::uint32_t kind);

// The user-interface thread of the connection objects: the thread that
// called AttachConnexionUiThread (which needs an event loop).
void AttachConnexionUiThread();
bool IsConnexionUiThread();
// Runs the call at once on that thread, else posts it there.
void RunOnConnexionUiThread(std::function<void()> call);

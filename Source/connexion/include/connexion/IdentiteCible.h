// Which controller is connected: its identity block read through the loader
// bridge, the catalogue's descriptions of its base and extensions, its
// status and version bytes, their compatibility, and the bridge's settings
// for that controller (memory description, label zone, variant).
#pragma once

#include <array>
#include <cstdint>

#include <QString>

#include "DeviceRecords.h"
#include "dev/DevExtensionFirmware.h"
#include "dll/DllTargetSettings.h"

class CDevBase;
class CDevExtension;
class CDevVexa;
class IConnexionLoader;

inline constexpr std::uint32_t kIdentiteBytes = 361;
using IdentiteRecord = std::array<std::uint8_t, kIdentiteBytes>;

// Status flags of ReadStatusFlags.
inline constexpr std::uint32_t kStatusNoAnswer = 0x8000;
// ReadExtensionVersionBytes: the extension's boot identity was needed and not read.
inline constexpr std::int32_t kExtensionBootMissing = -2147483647;
// The running state of an identification.
inline constexpr int kRunStateStopped = 0;
inline constexpr int kRunStateRunning = 1;
inline constexpr int kRunStateUnknown = 4096;

class CIdentiteCible {
public:
    enum Result : int { kIdentified = 0, kNoLink = 1, kNoBase = 2 };

    CIdentiteCible() = default;
    // A full identification on a fresh connection of the current document's
    // session.
    int Read();

    CDevVexa* base = nullptr;
    CDevBase* extension2 = nullptr;
    CDevBase* extension3 = nullptr;
    DevVersionSummary baseVersions{};
    DevVersionSummary extension2Versions{};
    DevVersionSummary extension3Versions{};
    std::uint32_t statusFlags = 1;
    int runningState = kRunStateUnknown;
    std::uint32_t statusValue = 0;
    int incompatibility = 0;
    // The loader's code of the status read.
    std::int32_t statusCode = 0;
};

// The controller's status word into `statusValue`; the flags of its code
// (the loader's own code in `code`).
std::uint32_t ReadStatusFlags(IConnexionLoader& loader, std::uint32_t& statusValue, std::int32_t& code);
// 3 identity read, 2 boot and boot-loader versions, 1 boot version, 0 nothing.
int ReadVersionBytes(IConnexionLoader& loader, std::uint32_t flags, DevVersionSummary& summary);
// 0 identity not read, 1, or kExtensionBootMissing.
int ReadExtensionVersionBytes(IConnexionLoader& loader, const CDevExtension* extension, int runningState,
                              int position, DevVersionSummary& summary);
// 1 no device, 2 software refused, 4 communication board refused, else 0.
int CheckIdentiteCompat(const CDevVexa* base, const DevVersionSummary& summary);
// 1 no device, 0 compatible, else 8 (position 2), 16 (position 3) or 2.
int CheckExtensionCompat(int position, const CDevExtension* extension, const DevVersionSummary& summary);

// The connected controller's description (its identity read when none is
// given), null when unknown; sets the bridge's settings for it.
CDevVexa* ReadDevCible(IConnexionLoader& loader, const std::uint8_t* identity);
// The catalogue's description of the base (position 0) or of the extension
// at position 2 or 3 named in the identity; for the base, also its mode,
// particularity block and the bridge's settings.
CDevBase* CreateDevFromIdentite(IConnexionLoader& loader, const std::uint8_t* identity, int position);
// The same from a reference text (mode 2, no identity).
CDevBase* CreateDevFromRef(IConnexionLoader& loader, const QString& reference, int position);
// 0 without a record, else 1.
int FillMemoryDescription(const DES_MEM_K7* record, DllMemoryDescription& out, const std::uint8_t* identity);

// The progress callbacks that the loader calls during long operations,
// usually on a loader worker thread. They reach the screen only through the
// progress host that the user interface installs, and always on the thread
// that installed it: a call from another thread is posted there and the
// loader goes on at once.
#pragma once

#include <cstdint>

class IDllProgressHost {
public:
    virtual ~IDllProgressHost() = default;
    // The open progress dialog: a non-zero total replaces the total; mode 1
    // raises the position to `position`, another mode adds it; an attempt of
    // 2 or more warns of a retried transfer.
    virtual void LoaderProgress(std::int32_t total, std::uint32_t position, std::uint32_t attempt,
                                std::int32_t mode) = 0;
    // The firmware-update progress dialog, with the same arguments.
    virtual void FirmwareProgress(std::int32_t total, std::uint32_t position, std::uint32_t attempt,
                                  std::int32_t mode) = 0;
};

// Installs `host` (null: none) for calls made from now on; the calling thread
// is the one the host is called on, and it needs an event loop.
void SetDllProgressHost(IDllProgressHost* host);

// The callbacks handed to the loader (progress kinds 1 and 2).
void LoaderProgressCallback(std::int32_t total, std::uint32_t position, std::uint32_t attempt, std::int32_t mode);
void FirmwareProgressCallback(std::int32_t total, std::uint32_t position, std::uint32_t attempt, std::int32_t mode);

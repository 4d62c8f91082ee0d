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
    // A loader transfer begins: nothing told before belongs to it.
    virtual void LoaderTransferBegins() {}
};

// Installs `host` (null: none) for calls made from now on; the calling thread
// is the one the host is called on, and it needs an event loop.
void SetDllProgressHost(IDllProgressHost* host);

// The callbacks handed to the loader (progress kinds 1 and 2).
void LoaderProgressCallback(std::int32_t total, std::uint32_t position, std::uint32_t attempt, std::int32_t mode);
void FirmwareProgressCallback(std::int32_t total, std::uint32_t position, std::uint32_t attempt, std::int32_t mode);

// A loader transfer is one operation under one bar, from its start to its
// completion, which its runner tells as (1, 1, 0, 1). Starting one tells the
// host at once, and drops whatever an earlier transfer told that has not
// reached the host yet: a cancelled read's window ends before its worker's
// last calls arrive, and they would otherwise land on the next transfer's
// bar. Calls from a thread that runs no transfer are never dropped.
std::uint64_t BeginLoaderTransfer();

// While one lives, the progress told on this thread belongs to `transfer`.
class LoaderTransferScope {
public:
    explicit LoaderTransferScope(std::uint64_t transfer);
    ~LoaderTransferScope();
    LoaderTransferScope(const LoaderTransferScope&) = delete;
    LoaderTransferScope& operator=(const LoaderTransferScope&) = delete;

private:
    std::uint64_t m_previous;
};

// The completion of a transfer, told through `progress` (none: nothing).
void CompleteLoaderTransfer(void (*progress)(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t));

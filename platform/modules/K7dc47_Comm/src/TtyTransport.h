// A serial or USB terminal under the controller frames: raw 8N1 at 115200
// baud, and the receive and send callbacks of the channel, each bounded by
// the operation time-out with poll(2) and ended at once by an abort of the
// link (an event descriptor of its own, polled beside the terminal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

class TtyTransport {
public:
    TtyTransport() = default;
    TtyTransport(const TtyTransport&) = delete;
    TtyTransport& operator=(const TtyTransport&) = delete;
    ~TtyTransport() { Close(); }

    // Opens the device (never as the controlling terminal) and sets it raw;
    // false when it does not open, is no terminal or the link is aborted
    // (ECANCELED).
    bool Open(const std::filesystem::path& device);
    bool Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The errno of the last failed Open; 0 after a success.
    int LastError() const { return lastError_; }
    void SetOperationTimeout(std::uint32_t timeoutMs);

    static int Recv(void* user, unsigned char* buffer, std::size_t length);
    static int Send(void* user, const unsigned char* buffer, std::size_t length);

private:
    int fd_ = -1;
    int wake_ = -1;  // readable once the link is aborted
    int lastError_ = 0;
    int timeoutMs_ = 7000;
};

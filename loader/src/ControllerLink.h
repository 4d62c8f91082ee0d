// Reads and writes of controller memory through the communication library's
// K52_COMM: opening and holding the link, blocks, retries, the skip of erased
// blocks, and progress. Results are the loader's (0, 10, 15, 16, 19, 86).
#pragma once

#include "ControllerStateWord.h"
#include "OrderContext.h"

#include <initializer_list>

namespace loader {

// Address spaces of the controller: base map, extended area, extension modules.
enum AddressKind : int { kBase = 0, kExtended = 1, kModules = 2 };

// Serial mode words that the serial library reads from the record.
enum SerialMode : std::uint32_t { kModeLoad = 0, kModeCommand = 1, kModeExtensionLoad = 2, kModeTransfer = 3 };

inline constexpr std::uint32_t kMailboxAddress = 0x7000;
inline constexpr std::uint32_t kStateWordAddress = 0x4000;
inline constexpr std::uint32_t kStatusWordAddress = 0x5000;

class ControllerLink {
public:
    explicit ControllerLink(OrderContext& order);

    std::int32_t Read(std::uint32_t address, std::uint32_t length, std::uint8_t* destination, int attempts,
                      int kind = kBase);
    std::int32_t Write(std::uint32_t address, std::uint32_t length, const std::uint8_t* source, int attempts,
                       int kind = kBase);
    // Reads whole 2048-byte blocks, the address counting blocks.
    std::int32_t ReadNumbered(std::uint32_t address, std::uint32_t length, std::uint8_t* destination,
                              int attempts, int kind);
    // Command bytes at the mailbox, 2 attempts unless given.
    std::int32_t Mailbox(std::initializer_list<std::uint8_t> bytes, int attempts = 2, int kind = kBase);

    // A write under a raised time-out, restored when the write succeeds; after
    // a failure the raised value stays until the next link parameters.
    std::int32_t WriteRaised(std::uint32_t timeoutMs, std::uint32_t address, std::uint32_t length,
                             const std::uint8_t* source, int attempts, int kind);

    std::int32_t Open(std::uint32_t mode, std::uint32_t timeoutMs);
    std::int32_t Close();

    void SetMode(std::uint32_t mode) { link_.SerialMode = mode; }
    // Reads the big-endian status word.
    std::int32_t ReadStatus(std::uint32_t& status);
    // Reads the state word: little-endian when the request's fields are
    // big-endian, big-endian otherwise (the controller's rule).
    std::int32_t ReadStateWord(std::uint32_t& state);
    // 12 when a program runs, the read's failure, or 0.
    std::int32_t CheckNotRunning();

    bool Ethernet() const { return link_.LinkKind == kCommLinkTcp; }

private:
    std::int32_t Call(std::uint32_t command, std::uint32_t mode, std::uint32_t count, std::uint32_t address,
                      std::uint8_t* buffer, std::uint32_t timeoutMs);
    std::int32_t ReadBlocks(std::uint32_t address, std::uint32_t length, std::uint8_t* destination, int attempt,
                            int kind);
    std::int32_t ReadNumberedBlocks(std::uint32_t address, std::uint32_t blocks, std::uint8_t* destination,
                                    int attempt, int kind);
    std::int32_t WriteBlocks(std::uint32_t address, std::uint32_t length, const std::uint8_t* source,
                             int attempt, int kind);
    template <class Transfer>
    std::int32_t ReadWithRetry(int attempts, Transfer transfer);

    OrderContext& order_;
    CommLinkContext& link_;
};

} // namespace loader

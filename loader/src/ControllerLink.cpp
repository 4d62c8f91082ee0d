/*
 * Moves controller memory to and from the loader through the driver's single entry point, and
 * turns the driver's codes into the loader's results. Reads go through ReadWithRetry, which opens
 * the link, repeats the transfer after a link failure and closes a link that is neither Ethernet
 * nor held; writes open it the same way but leave it open. Both work on the link record in
 * State(), where a non-zero hold marker means that the link is already open and must not be opened
 * again.
 */
#include "ControllerLink.h"

#include <algorithm>
#include <vector>

namespace loader {
namespace {

constexpr std::uint32_t kProduct = 247;
constexpr std::uint32_t kModeOpenClose = 2;
constexpr std::uint32_t kModeExchange = 3;
constexpr std::uint32_t kReadBlock = 2048;
constexpr std::uint32_t kSerialWriteBlock = 2048;
constexpr std::uint32_t kEthernetWriteBlock = 2000;
constexpr std::uint32_t kFastReadOpenMs = 500;

constexpr std::int32_t kDriverConnectionFailed = 4;
constexpr std::int32_t kDriverRefused = 5;

// The write command is the read command plus one: 3 and 4 for the base map, 7 and 8 for the
// extended area, 11 and 12 for the modules.
std::uint32_t ReadCommand(int kind) { return kind == kExtended ? 7 : kind == kModules ? 11 : 3; }
std::uint32_t WriteCommand(int kind) { return kind == kExtended ? 8 : kind == kModules ? 12 : 4; }

// WriteBlocks leaves out a block of nothing but 0xFF, which is right only where the target already
// reads 0xFF.
bool AllErased(const std::uint8_t* bytes, std::uint32_t length)
{
    return std::all_of(bytes, bytes + length, [](std::uint8_t b) { return b == 0xFF; });
}

// The number of whole blocks before the last chunk (which holds 1 to `block` bytes).
std::uint32_t WholeBlocks(std::uint32_t length, std::uint32_t block) { return (length - 1) / block; }

} // namespace

// Binds to the record in State() and keeps no copy, so a time-out, mode or hold marker changed
// here outlives this object.
ControllerLink::ControllerLink(OrderContext& order) : order_(order), link_(State().link) {}

// Callers check Comm() first, since it is called here without a test. The count is cut to 16 bits,
// which the block sizes of 2000 and 2048 stay well below.
std::int32_t ControllerLink::Call(std::uint32_t command, std::uint32_t mode, std::uint32_t count,
                                  std::uint32_t address, std::uint8_t* buffer, std::uint32_t timeoutMs)
{
    static std::uint8_t none = 0; // zero-byte writes still pass a buffer
    return order_.Comm()(kProduct, command, nullptr, &link_, timeoutMs, mode, count & 0xFFFF, address,
                         buffer ? buffer : &none);
}

// Only the driver's code 4 becomes kConnectionFailed, a result that the retry loops do not repeat.
// The hold marker is left to the caller.
std::int32_t ControllerLink::Open(std::uint32_t mode, std::uint32_t timeoutMs)
{
    if (!order_.Comm())
        return kMissingModule;
    const std::int32_t driver = Call(kCommOpen, mode, 0, 0, nullptr, timeoutMs);
    return driver == 0 ? kOk : driver == kDriverConnectionFailed ? kConnectionFailed : kLinkFailure;
}

std::int32_t ControllerLink::Close()
{
    if (!order_.Comm())
        return kMissingModule;
    return Call(kCommClose, kModeOpenClose, 0, 0, nullptr, link_.TimeoutMs) == 0 ? kOk : kLinkFailure;
}

// Reads up to 2048 bytes in one call, longer ranges in whole blocks plus a last chunk of 1 to 2048
// bytes. For 5000 bytes, whole is 4999 / 2048 = 2, so two blocks are read and then 904 bytes at
// offset 4096.
std::int32_t ControllerLink::ReadBlocks(std::uint32_t address, std::uint32_t length, std::uint8_t* destination,
                                        int attempt, int kind)
{
    const std::uint32_t command = ReadCommand(kind);
    if (length <= kReadBlock) {
        // A refusal is told apart only in this single-call case; as kReadRefused it is not
        // retried.
        const std::int32_t driver = Call(command, kModeExchange, length, address, destination, link_.TimeoutMs);
        return driver == 0 ? kOk : driver == kDriverRefused ? kReadRefused : kLinkFailure;
    }
    const std::uint32_t whole = WholeBlocks(length, kReadBlock);
    for (std::uint32_t i = 0; i < whole; ++i) {
        if (Call(command, kModeExchange, kReadBlock, address + i * kReadBlock, destination + i * kReadBlock,
                 link_.TimeoutMs) != 0)
            return kLinkFailure;
        order_.Progress(0, kReadBlock, static_cast<std::uint32_t>(attempt), 0);
    }
    if ((address & 0xFF) != 0)
        return kBadArgument;
    const std::uint32_t done = whole * kReadBlock;
    return Call(command, kModeExchange, length - done, address + done, destination + done, link_.TimeoutMs) == 0
               ? kOk
               : kLinkFailure;
}

// The address goes up by 1 for each block while the destination goes up by 2048 bytes, so the
// destination must hold blocks * 2048 bytes.
std::int32_t ControllerLink::ReadNumberedBlocks(std::uint32_t address, std::uint32_t blocks,
                                                std::uint8_t* destination, int attempt, int kind)
{
    for (std::uint32_t i = 0; i < blocks; ++i) {
        if (Call(ReadCommand(kind), kModeExchange, kReadBlock, address + i, destination + i * kReadBlock,
                 link_.TimeoutMs) != 0)
            return kLinkFailure;
        // As the last part of a byte read, the last block is not reported:
        // the progress is full when the read is done, not while the order
        // still runs (a read of one block shows no progress before its end).
        if (i + 1 < blocks)
            order_.Progress(0, kReadBlock, static_cast<std::uint32_t>(attempt), 0);
    }
    return kOk;
}

// Over Ethernet, 4003 bytes go out as two blocks of 2000 and a last chunk of 3. A length of 0
// takes the single-call path, which is how commands without data are sent.
std::int32_t ControllerLink::WriteBlocks(std::uint32_t address, std::uint32_t length, const std::uint8_t* source,
                                         int attempt, int kind)
{
    const std::uint32_t command = WriteCommand(kind);
    auto* bytes = const_cast<std::uint8_t*>(source); // the driver only reads a write's buffer
    const std::uint32_t block = Ethernet() ? kEthernetWriteBlock : kSerialWriteBlock;
    auto blockResult = [](std::int32_t driver) {
        return driver == 0 ? kOk : driver == kDriverConnectionFailed ? kConnectionFailed : kLinkFailure;
    };
    if (length <= block)
        return blockResult(Call(command, kModeExchange, length, address, bytes, link_.TimeoutMs));
    const std::uint32_t whole = WholeBlocks(length, block);
    for (std::uint32_t i = 0; i < whole; ++i) {
        const std::uint32_t offset = i * block;
        // The first block is sent even when erased, and so is the last chunk below; only the
        // blocks between them can be skipped.
        if (i == 0 || !AllErased(source + offset, block)) {
            const std::int32_t result =
                blockResult(Call(command, kModeExchange, block, address + offset, bytes + offset, link_.TimeoutMs));
            if (result != kOk)
                return result;
        }
        // A skipped block counts as progress too, so the total still adds up.
        order_.Progress(0, block, static_cast<std::uint32_t>(attempt), 0);
    }
    const std::uint32_t done = whole * block;
    return Call(command, kModeExchange, length - done, address + done, bytes + done, link_.TimeoutMs) == 0
               ? kOk
               : kLinkFailure;
}

// Runs the transfer at least once and at most `attempts` times, from its first block each time,
// and passes it the attempt number from 1. Only kLinkFailure is repeated; any other result ends
// the loop.
template <class Transfer>
std::int32_t ControllerLink::ReadWithRetry(int attempts, Transfer transfer)
{
    if (!order_.Comm())
        return kMissingModule;
    const bool held = HoldMarker(link_) != 0;
    if (!held) {
        const std::int32_t opened =
            Open(kModeOpenClose, link_.ConditionComSouhaitees == 1 ? kFastReadOpenMs : link_.TimeoutMs);
        if (opened != kOk)
            return opened;
    }
    std::int32_t result;
    int attempt = 1;
    while ((result = transfer(attempt)) == kLinkFailure && attempt < attempts)
        ++attempt;
    if (!Ethernet()) {
        // A link that is not held is closed after the read, and a failed close turns a good read
        // into a failure. An earlier read error is kept.
        if (HoldMarker(link_) == 0) {
            const std::int32_t closed = Close();
            if (result == kOk && closed != kOk)
                result = kLinkFailure;
        }
    } else if (result != kOk) {
        Close(); // a failed Ethernet read drops even a held link; the marker stays
    }
    return result;
}

std::int32_t ControllerLink::Read(std::uint32_t address, std::uint32_t length, std::uint8_t* destination,
                                  int attempts, int kind)
{
    return ReadWithRetry(attempts,
                         [&](int attempt) { return ReadBlocks(address, length, destination, attempt, kind); });
}

std::int32_t ControllerLink::ReadNumbered(std::uint32_t address, std::uint32_t length, std::uint8_t* destination,
                                          int attempts, int kind)
{
    // Rounds up to whole blocks and reads into a buffer of its own, because the caller's may end
    // inside the last one: 5000 bytes take 3 blocks, 6144 bytes, of which 5000 are copied.
    const std::uint32_t blocks = (length + kReadBlock - 1) / kReadBlock;
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(blocks) * kReadBlock, 0);
    const std::int32_t result = ReadWithRetry(
        attempts, [&](int attempt) { return ReadNumberedBlocks(address, blocks, whole.data(), attempt, kind); });
    std::copy_n(whole.begin(), length, destination);
    return result;
}

// Opens the link unless it is held, and does not close it, whatever the result.
std::int32_t ControllerLink::Write(std::uint32_t address, std::uint32_t length, const std::uint8_t* source,
                                   int attempts, int kind)
{
    if (!order_.Comm())
        return kMissingModule;
    if (HoldMarker(link_) == 0) {
        const std::int32_t opened = Open(kModeOpenClose, link_.TimeoutMs);
        if (opened != kOk)
            return opened;
    }
    std::int32_t result;
    int attempt = 1;
    while ((result = WriteBlocks(address, length, source, attempt, kind)) == kLinkFailure && attempt < attempts)
        ++attempt;
    // A mode set through SetMode therefore lasts for one write; only a write that never got the
    // link open leaves it in place.
    link_.SerialMode = kModeTransfer;
    return result;
}

std::int32_t ControllerLink::WriteRaised(std::uint32_t timeoutMs, std::uint32_t address, std::uint32_t length,
                                        const std::uint8_t* source, int attempts, int kind)
{
    const std::uint32_t saved = link_.TimeoutMs;
    // Goes through the shared record because Write takes its time-out from there, for the open as
    // well as for the blocks.
    link_.TimeoutMs = timeoutMs;
    const std::int32_t result = Write(address, length, source, attempts, kind);
    if (result == kOk)
        link_.TimeoutMs = saved;
    return result;
}

std::int32_t ControllerLink::Mailbox(std::initializer_list<std::uint8_t> bytes, int attempts, int kind)
{
    return Write(kMailboxAddress, static_cast<std::uint32_t>(bytes.size()), bytes.begin(), attempts, kind);
}

std::int32_t ControllerLink::ReadStatus(std::uint32_t& status)
{
    std::uint8_t b[4] = {};
    const std::int32_t result = Read(kStatusWordAddress, 4, b, 2);
    // Most significant byte first: 40 00 05 DC gives 0x400005DC. The value is set even when the
    // read failed, so callers test the result before using it.
    status = (std::uint32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    return result;
}

std::int32_t ControllerLink::ReadStateWord(std::uint32_t& state)
{
    std::uint8_t b[4] = {};
    const std::int32_t result = Read(kStateWordAddress, 4, b, 2);
    state = DecodeControllerStateWord(b, order_.BigEndian());
    return result;
}

std::int32_t ControllerLink::CheckNotRunning()
{
    std::uint32_t state = 0;
    const std::int32_t result = ReadStateWord(state);
    if (result != kOk)
        return result;
    // Bit 0 of the state word is the running flag.
    return (state & 1) ? kBusy : kOk;
}

} // namespace loader

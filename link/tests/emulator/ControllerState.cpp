/*
 * Keeps a controller's memory as sparse 4 KiB pages, one set per address space, in which a byte
 * never written reads 0xFF. ApplyWrite is the entry for a peer's write: hooks may claim it, an
 * empty select or release changes the selected space, and the rest is stored and then acted on as
 * a label, addressing, mailbox or prepare command. Those effects go back into the same pages
 * through Store, which sets off no further effects, so a later Read shows them. The selected
 * space, the word byte order and the board flag are state beside the pages that changes what reads
 * and commands give.
 */
#include "ControllerState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace k52emu {
namespace {

// Places in the identity block.
constexpr std::size_t kIdentificationBytes = 14;
// Offsets inside the identity block, shared by the default fixture and SetIdentity: the reference
// fills bytes 18 to 25.
constexpr std::size_t kReferenceAt = 18;
constexpr std::size_t kReferenceBytes = 8;

} // namespace

ControllerState::ControllerState()
{
    LoadDefaultFixture();
}

// The space sits above bit 32 and the page number below it, so equal addresses in two spaces never
// share a page. Address 0x12345 is in page 0x12.
std::uint64_t ControllerState::PageKey(AddressSpace space, std::uint32_t address)
{
    return (static_cast<std::uint64_t>(space) << 32) | (address >> 12);
}

// Bytes from `address` to the end of its page, at most `left`: one page lookup
// per span, not per byte.
std::size_t ControllerState::PageSpan(std::uint32_t address, std::size_t left)
{
    // At 0x1FF0 with 0x40 bytes left this gives 0x10, and the next span takes the remaining 0x30.
    // The distance to the page end is at least 1, so the loops that add the span always advance.
    const std::size_t toPageEnd = 0x1000 - (address & 0xFFF);
    return left < toPageEnd ? left : toPageEnd;
}

// Tells whether an Extended address lies in the half-open window that shares its bytes with Base.
// Read and Store ask once, with the start address, and then use the chosen space for the whole
// transfer.
bool ControllerState::Aliased(AddressSpace space, std::uint32_t address)
{
    return space == AddressSpace::Extended && address >= kAliasedBegin && address < kAliasedEnd;
}

Bytes ControllerState::Read(AddressSpace space, std::uint32_t address, std::size_t count) const
{
    if (Aliased(space, address))
        space = AddressSpace::Base;
    // While Modules is selected, a read at exactly the identity address gets the extension's
    // block, cut or zero-padded to `count`. A read that starts further inside the block still gets
    // the controller's own bytes, as does any read when no extension identity is set.
    if (space == AddressSpace::Base && address == kIdentity && selected_ == AddressSpace::Modules &&
        !extensionIdentity_.empty()) {
        Bytes identity = extensionIdentity_;
        identity.resize(count, 0);
        return identity;
    }
    Bytes bytes(count, 0xFF);
    for (std::size_t done = 0; done < count;) {
        const std::uint32_t at = address + static_cast<std::uint32_t>(done);
        const std::size_t span = PageSpan(at, count - done);
        // A missing page is skipped, leaving the 0xFF already in the buffer; reading creates no
        // pages.
        if (const auto page = pages_.find(PageKey(space, at)); page != pages_.end())
            std::memcpy(bytes.data() + done, page->second.data() + (at & 0xFFF), span);
        done += span;
    }
    return bytes;
}

// Puts bytes into memory and nothing more: no hooks, no commands. The internal updates use it so
// that they cannot set off ApplyWrite again.
void ControllerState::Store(AddressSpace space, std::uint32_t address, const Bytes& bytes)
{
    if (Aliased(space, address))
        space = AddressSpace::Base;
    for (std::size_t done = 0; done < bytes.size();) {
        const std::uint32_t at = address + static_cast<std::uint32_t>(done);
        const std::size_t span = PageSpan(at, bytes.size() - done);
        auto [page, created] = pages_.try_emplace(PageKey(space, at));
        // A write may cover only part of a new page; the rest must go on reading as erased.
        if (created)
            page->second.fill(0xFF);
        std::memcpy(page->second.data() + (at & 0xFFF), bytes.data() + done, span);
        done += span;
    }
}

// Fills the half-open range from `begin` to `end`, page by page; an empty range does nothing.
void ControllerState::Fill(AddressSpace space, std::uint32_t begin, std::uint32_t end, std::uint8_t value)
{
    for (std::uint32_t at = begin; at < end;) {
        const std::uint32_t pageEnd = (at | 0xFFF) + 1;
        // In the topmost page `pageEnd` wraps to 0, and `end` is then the stop.
        const std::uint32_t stop = pageEnd < end && pageEnd != 0 ? pageEnd : end;
        // Filling 0x1800 to 0x3000 with 0xFF stores 0x800 bytes in the first page, then drops the
        // page at 0x2000 whole.
        if (value == 0xFF && (at & 0xFFF) == 0 && stop == pageEnd) {
            pages_.erase(PageKey(space, at)); // a whole erased page reads 0xFF
        } else {
            Store(space, at, Bytes(stop - at, value));
        }
        at = stop;
    }
}

std::uint32_t ControllerState::Word(std::uint32_t address) const
{
    const Bytes b = Read(AddressSpace::Base, address, 4);
    if (littleEndian_)
        return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
    // The top byte is widened before its shift, since 0x80 or more shifted by 24 would not fit a
    // signed int.
    return (std::uint32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}

void ControllerState::SetWord(std::uint32_t address, std::uint32_t value)
{
    Bytes b(4);
    for (int i = 0; i < 4; ++i)
        b[littleEndian_ ? i : 3 - i] = static_cast<std::uint8_t>(value >> (8 * i));
    Store(AddressSpace::Base, address, b);
}

// The state word lies in the opposite byte order to the other words: 1 is stored as 01 00 00 00
// when words are big-endian and as 00 00 00 01 when they are little-endian. Use this pair for it,
// not Word and SetWord.
std::uint32_t ControllerState::StateWord() const
{
    const Bytes b = Read(AddressSpace::Base, kStateWord, 4);
    if (!littleEndian_)
        return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
    return (std::uint32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}

void ControllerState::SetStateWord(std::uint32_t value)
{
    Bytes b(4);
    for (int i = 0; i < 4; ++i)
        b[littleEndian_ ? 3 - i : i] = static_cast<std::uint8_t>(value >> (8 * i));
    Store(AddressSpace::Base, kStateWord, b);
}

// Both words are read in the old order before the flag changes and written back in the new one, so
// their values survive. Read after the change, a 1 would come out as 0x01000000. Other stored
// bytes are left as they are.
void ControllerState::SetLittleEndianWords(bool little)
{
    const std::uint32_t state = StateWord();
    const std::uint32_t status = Word(kStatusWord);
    littleEndian_ = little;
    SetStateWord(state);
    SetWord(kStatusWord, status);
}

// Resets memory, monitoring and selection. The byte order, hooks, notes and board flag are not
// touched here.
void ControllerState::LoadDefaultFixture()
{
    pages_.clear();
    monitoring_ = false;
    selected_.reset();
    Bytes identity(kIdentityBytes);
    const char name[] = "12345678123456"; // identification text of the emulated controller
    // The text goes in without its terminator; every later byte holds the low byte of its own
    // offset, so offset 300 holds 44.
    for (std::size_t i = 0; i < identity.size(); ++i)
        identity[i] = i < sizeof name - 1 ? static_cast<std::uint8_t>(name[i]) : static_cast<std::uint8_t>(i);
    // No reference until one is given: the field reads as an empty text.
    std::fill(identity.begin() + kReferenceAt, identity.begin() + kReferenceAt + kReferenceBytes, 0);
    Store(AddressSpace::Base, kIdentity, identity);
    SetStateWord(0);
    SetWord(kStatusWord, 0);
    // No program mark: the application memory is blank, and a mark over it
    // would have the workshop read an erased program as one.
    Store(AddressSpace::Base, kConfigTable, Bytes(kConfigTableBytes, 0));
    Store(AddressSpace::Base, kLanguages, Bytes{2, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    // The clock as the workshop's records hold it: seconds, minutes, hours,
    // weekday from Monday = 0, day, month, year from 2000 (Saturday
    // 12/12/2026 14:30:00).
    Store(AddressSpace::Base, kClock, Bytes{0, 30, 14, 5, 12, 12, 26});
    Store(AddressSpace::Base, kSummerTime, Bytes{3, 5, 2, 10, 5, 3});
    Store(AddressSpace::Base, kClockDrift, Bytes{0});
    Store(AddressSpace::Base, kPasswordGuard, Bytes{0, 0});
    Bytes range(21, 0);
    range[0] = 0x52;
    Store(AddressSpace::Base, kProductRange, range);
    Store(AddressSpace::Base, kBootVersion, Bytes{1, 2, 0});
    Store(AddressSpace::Base, kBootLoaderVersion, Bytes{1, 0, 3});
}

// Lays the given identity over the present block, so offsets not written here keep their bytes.
// The product range and the two boot versions are also stored at addresses of their own and must
// be updated together with the block.
void ControllerState::SetIdentity(const ControllerIdentity& given)
{
    Bytes identity = Read(AddressSpace::Base, kIdentity, kIdentityBytes);
    auto put = [&](std::size_t at, const Version& version) { std::copy(version.begin(), version.end(), identity.begin() + at); };
    for (std::size_t i = 0; i < kIdentificationBytes; ++i)
        identity[i] = i < given.identification.size() ? static_cast<std::uint8_t>(given.identification[i]) : ' ';
    // Here a short reference is padded with zeros, while the product range below pads the same
    // text with spaces. Longer text is cut at eight characters in both.
    for (std::size_t i = 0; i < kReferenceBytes; ++i)
        identity[kReferenceAt + i] = i < given.reference.size() ? static_cast<std::uint8_t>(given.reference[i]) : 0;
    // The neighbouring offsets 80, 83, 86 and 89 leave three bytes for each version.
    put(27, given.hardware);
    put(80, given.boot);
    put(83, given.bootLoader);
    put(86, given.firmware);
    identity[89] = given.operatingMode;
    std::fill(identity.begin() + 90, identity.begin() + 96, 0); // memory areas at their catalogue places
    put(299, given.boardBoot);
    put(302, given.boardBootLoader);
    put(305, given.boardFirmware);
    put(308, given.boardHardware);
    daughterBoard_ = given.daughterBoard;
    std::fill(identity.begin() + 311, identity.end(), 0); // no particularity
    Store(AddressSpace::Base, kIdentity, identity);

    // The product range: kind 4, then the reference padded with spaces.
    Bytes range(21, 0);
    range[0] = 4;
    for (std::size_t i = 0; i < kReferenceBytes; ++i)
        range[1 + i] = i < given.reference.size() ? static_cast<std::uint8_t>(given.reference[i]) : ' ';
    Store(AddressSpace::Base, kProductRange, range);
    Store(AddressSpace::Base, kBootVersion, Bytes(given.boot.begin(), given.boot.end()));
    Store(AddressSpace::Base, kBootLoaderVersion, Bytes(given.bootLoader.begin(), given.bootLoader.end()));
    // Goes through the setter because assigning the flag alone would make the state and status
    // words read byte-reversed.
    SetLittleEndianWords(given.littleEndian);
    dataBitBytes_ = given.dataBitBytes;
    baseCycleMs_ = given.baseCycleMs;
    base_ = given.base;
}

// The field has a fixed width: the label ends at the first zero byte, or at the field's end when
// there is none, and then loses its trailing spaces. The zeroed table of the default fixture gives
// an empty label.
std::string ControllerState::EthernetLabel() const
{
    const Bytes bytes = Read(AddressSpace::Base, kConfigTable + kEthernetLabelOffset, kEthernetLabelBytes);
    std::string label(bytes.begin(), bytes.end());
    label = label.substr(0, label.find('\0'));
    while (!label.empty() && label.back() == ' ')
        label.pop_back();
    return label;
}

// Pads with spaces and cuts a label that is too long, so EthernetLabel returns what was set except
// for trailing spaces.
void ControllerState::SetEthernetLabel(const std::string& label)
{
    Bytes bytes(kEthernetLabelBytes, ' ');
    std::copy_n(label.begin(), std::min<std::size_t>(label.size(), kEthernetLabelBytes), bytes.begin());
    Store(AddressSpace::Base, kConfigTable + kEthernetLabelOffset, bytes);
}

void ControllerState::ApplyWrite(AddressSpace space, std::uint32_t address, const Bytes& payload)
{
    // The first hook that returns true takes the write over: later hooks are not asked and nothing
    // is stored here.
    for (const WriteHook& hook : hooks_)
        if (hook(*this, space, address, payload))
            return;
    // Only an empty payload selects or releases; with bytes in it, the same address is an ordinary
    // write. A release clears the selection whichever space it came through.
    if (space != AddressSpace::Base && (address == kSelect || address == kRelease) && payload.empty()) {
        if (address == kSelect) {
            selected_ = space;
            if (space == AddressSpace::Extended && daughterBoard_)
                SetStateWord(StateWord() | kBoardReady);
        } else {
            selected_.reset();
            SetStateWord(StateWord() & ~kBoardReady);
        }
        return;
    }
    // Must come before the steps below, which read their fields back from memory rather than from
    // the payload.
    Store(space, address, payload);
    if (space == AddressSpace::Base || Aliased(space, address)) {
        TakePendingLabel(address, payload.size());
        TakeWrittenAddressing(address, payload.size());
    }
    if (space == AddressSpace::Base && address == kMailbox && !payload.empty()) {
        RunMailbox(payload);
    } else if (space == AddressSpace::Extended && address == kPrepareWriteCommand && payload == Bytes{4}) {
        Fill(AddressSpace::Extended, kExtendedZonesStart, kExtendedZonesEnd, 0xFF);
        if (prepareErasesApplication_)
            EraseApplication();
    } else if (space == AddressSpace::Extended &&
               ((address >> 24) == 0x47 || address == kSessionStart || address == kSessionEnd)) {
        // These commands have no effect beyond the stored bytes, so a note records that they came.
        char note[64];
        std::snprintf(note, sizeof note, "command address 0x%08X, %zu bytes", address, payload.size());
        notes_.push_back(note);
    }
}

void ControllerState::TakePendingLabel(std::uint32_t address, std::size_t count)
{
    const std::uint32_t begin = kConfigTable + kEthernetLabelChangeOffset;
    const std::uint32_t end = kConfigTable + kEthernetNewLabelOffset + kEthernetLabelBytes;
    // Any overlap with the span from the mode byte to the end of the new label counts. The mode
    // and the text may therefore come in separate writes: each one copies the label again while
    // the mode is 1.
    if (address >= end || address + count <= begin)
        return;
    // Mode 1 brings a new label; 2 keeps the controller's own.
    if (Read(AddressSpace::Base, begin, 1).front() != 1)
        return;
    Store(AddressSpace::Base, kConfigTable + kEthernetLabelOffset,
          Read(AddressSpace::Base, kConfigTable + kEthernetNewLabelOffset, kEthernetLabelBytes));
}

void ControllerState::TakeWrittenAddressing(std::uint32_t address, std::size_t count)
{
    const std::uint32_t begin = kConfigTable + kEthernetAddressingOffset;
    const std::uint32_t end = kConfigTable + kEthernetLoadOffset + 1;
    if (address >= end || address + count <= begin)
        return;
    // The load byte is the gate: addresses written while it is not 1 only wait in the table, and a
    // later write of 1 brings them into use.
    if (Read(AddressSpace::Base, kConfigTable + kEthernetLoadOffset, 1).front() != 1)
        return;
    // Mode 1 is a static address, used as written; with DHCP the addresses
    // are the server's, which no emulator has: they stay as they were.
    const Bytes mode = Read(AddressSpace::Base, begin, 1);
    Store(AddressSpace::Base, kConfigTable + kCurrentAddressingModeOffset, mode);
    if (mode.front() == 1)
        Store(AddressSpace::Base, kConfigTable + kCurrentAddressesOffset, Read(AddressSpace::Base, begin + 1, 12));
}

void ControllerState::EraseApplication()
{
    Fill(AddressSpace::Base, kApplicationStart, kApplicationEnd, 0xFF);
    // The mark is set to 0 explicitly, since an erased byte would read 0xFF.
    Store(AddressSpace::Base, kConfigTable + kProgramMarkOffset, Bytes{0});
}

std::uint16_t ControllerState::Entry16(const std::uint8_t* bytes) const
{
    return littleEndian_ ? static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8))
                         : static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

// Needs at least one byte, which ApplyWrite checks. A command handled here returns; one that
// leaves the switch is noted as unknown.
void ControllerState::RunMailbox(const Bytes& command)
{
    const std::uint32_t state = StateWord();
    switch (command[0]) {
    case 1:
        // Commands 1, 2 and 3 change bit 0 alone; the other state bits stay.
        SetStateWord(state & ~1u);
        return;
    case 2:
    case 3:
        SetStateWord(state | 1u);
        return;
    case 4:
        monitoring_ = true;
        return;
    case 0x0A:
        monitoring_ = false;
        return;
    case 5:
        EraseApplication();
        return;
    case 0x10:
        // The three-byte form clears the whole directory, whatever its other two bytes hold.
        if (command.size() == 3) {
            Fill(AddressSpace::Base, kFunctionBlockDirectory,
                 kFunctionBlockDirectory + 2 * kFunctionBlockDirectoryEntries, 0);
            return;
        }
        if (command.size() == 5) {
            const std::uint32_t first = Entry16(&command[1]);
            const std::uint32_t count = Entry16(&command[3]);
            // Entries are two bytes wide, so first 10 and count 4 clear bytes 20 to 27 of the
            // directory. The sum is taken in 32 bits and cannot wrap; a range past the end clears
            // nothing and leaves no note.
            if (first + count <= kFunctionBlockDirectoryEntries)
                Fill(AddressSpace::Base, kFunctionBlockDirectory + 2 * first,
                     kFunctionBlockDirectory + 2 * (first + count), 0);
            return;
        }
        break;
    default:
        break;
    }
    char note[64];
    std::snprintf(note, sizeof note, "mailbox command 0x%02X, %zu bytes", command[0], command.size());
    notes_.push_back(note);
}

} // namespace k52emu

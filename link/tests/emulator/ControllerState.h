// Memory and behaviour of an emulated controller, as far as the loader's
// orders need them: three address spaces that read 0xFF where never written,
// the command mailbox at 0x7000 and the command addresses of the extended area.
#pragma once

#include "EmulatorWire.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace k52emu {

// Chosen by the function code: 3/16 base, 19/32 extended area, 35/48 extension modules.
enum class AddressSpace { Base = 0, Extended = 1, Modules = 2 };

// Addresses of the controller's memory map.
inline constexpr std::uint32_t kLanguages = 0x0000;
inline constexpr std::uint32_t kClock = 0x1000;
inline constexpr std::uint32_t kSummerTime = 0x2000;
inline constexpr std::uint32_t kClockDrift = 0x3000;
inline constexpr std::uint32_t kStateWord = 0x4000;
inline constexpr std::uint32_t kStatusWord = 0x5000;
inline constexpr std::uint32_t kFrontPanel = 0x6000;  // keys written, screen read
inline constexpr std::uint32_t kMailbox = 0x7000;
inline constexpr std::uint32_t kIdentity = 0x8000;
inline constexpr std::uint32_t kIdentityBytes = 361;
inline constexpr std::uint32_t kPasswordGuard = 0xA000;
inline constexpr std::uint32_t kProductRange = 0xE000;
inline constexpr std::uint32_t kBootVersion = 0xF000;
inline constexpr std::uint32_t kBootLoaderVersion = 0xF100;
inline constexpr std::uint32_t kConfigTable = 0x40000;
inline constexpr std::uint32_t kConfigTableBytes = 847;
inline constexpr std::uint32_t kProgramMarkOffset = 250;
inline constexpr std::uint8_t kProgramMark = 0x55;
inline constexpr std::uint32_t kApplicationStart = 0x60000; // initial values, program, parameters
inline constexpr std::uint32_t kApplicationEnd = 0x90000;
inline constexpr std::uint32_t kFunctionBlockDirectory = 0xB0000;
inline constexpr std::uint32_t kFunctionBlockDirectoryEntries = 272;
inline constexpr std::uint32_t kPrepareWriteCommand = 0x47000002; // extended area
inline constexpr std::uint32_t kExtendedZonesStart = 0x48118000;
inline constexpr std::uint32_t kExtendedZonesEnd = 0x48153000;
inline constexpr std::uint32_t kSessionStart = 0x300; // extended area
inline constexpr std::uint32_t kSessionEnd = 0x400;   // extended area
inline constexpr std::uint32_t kSelect = 0x100;       // extended area: daughter board; modules: extension
inline constexpr std::uint32_t kRelease = 0x200;
inline constexpr std::uint32_t kBoardReady = 0x4000;      // state word bits
inline constexpr std::uint32_t kExtensionReady = 0x10000;
// The controller's Ethernet name in the configuration table: 18 characters,
// padded with spaces.
inline constexpr std::uint32_t kEthernetLabelOffset = 567;
inline constexpr std::uint32_t kEthernetLabelBytes = 18;
// A new name the workshop writes, and the flag that tells the controller to
// take it: the controller then answers with it as its name.
inline constexpr std::uint32_t kEthernetLabelChangeOffset = 477;
inline constexpr std::uint32_t kEthernetNewLabelOffset = 478;
// The addressing the workshop writes (mode, then address, mask and gateway,
// first octet first), the flag that tells the controller to load it, and
// the addressing the controller reports it uses, in the same layout.
inline constexpr std::uint32_t kEthernetAddressingOffset = 587;
inline constexpr std::uint32_t kEthernetLoadOffset = 606;
inline constexpr std::uint32_t kCurrentAddressesOffset = 767;
inline constexpr std::uint32_t kCurrentAddressingModeOffset = 779;
// The program zones that an Ethernet link writes through the extended area.
inline constexpr std::uint32_t kAliasedBegin = 0x40000;
inline constexpr std::uint32_t kAliasedEnd = 0xC0000;

// Who the emulated controller says it is: its commercial reference and the
// versions of its parts, each as major, minor and release.
using Version = std::array<std::uint8_t, 3>;
struct BaseHardware {
    std::uint8_t inputs = 16;
    std::uint8_t outputs = 10;
    std::uint8_t analogInputs = 16;
    bool ethernet = false;
};

struct ControllerIdentity {
    std::string reference;       // at most 8 characters
    std::string identification;  // 14 characters: the name its certificate carries
    std::uint8_t operatingMode = 2;
    // Its 16- and 32-bit fields little-endian (the catalogue's byte order 1).
    bool littleEndian = false;
    Version hardware{}, boot{}, bootLoader{}, firmware{};
    // The communication board of a communicating controller.
    bool daughterBoard = false;
    Version boardHardware{}, boardBoot{}, boardBootLoader{}, boardFirmware{};
    // Bytes of the program's data bits that start the monitoring's data zone.
    std::uint32_t dataBitBytes = 128;
    // Its base cycle in milliseconds: a program's cycle lasts its cycle
    // multiple times this.
    std::uint8_t baseCycleMs = 10;
    // Its base's inputs (the last `analogInputs` of them analogue) and
    // outputs, and whether it has the Ethernet network: what its panel shows.
    BaseHardware base;
};

class ControllerState {
public:
    // A write hook sees every device write before the built-in behaviour;
    // returning true means it handled the write (nothing else happens).
    using WriteHook = std::function<bool(ControllerState&, AddressSpace, std::uint32_t address, const Bytes& payload)>;

    ControllerState();

    // The fixture: identity, state and status words, configuration table
    // without the program mark (no program, as from the factory), languages,
    // clock, password guard, product range and boot versions. Called by the
    // constructor.
    void LoadDefaultFixture();
    // No program: the application memory blank and the program mark cleared,
    // as the erase order leaves a controller.
    void EraseApplication();
    // The identity block, product range and boot versions of that controller.
    void SetIdentity(const ControllerIdentity& identity);
    // The Ethernet name, trailing spaces removed; and a new one.
    std::string EthernetLabel() const;
    void SetEthernetLabel(const std::string& label);

    Bytes Read(AddressSpace space, std::uint32_t address, std::size_t count) const;
    void Store(AddressSpace space, std::uint32_t address, const Bytes& bytes);
    void Fill(AddressSpace space, std::uint32_t begin, std::uint32_t end, std::uint8_t value);

    // A device write: stores the payload, then runs the mailbox or the command address.
    void ApplyWrite(AddressSpace space, std::uint32_t address, const Bytes& payload);
    void AddWriteHook(WriteHook hook) { hooks_.push_back(std::move(hook)); }

    // The 32-bit words, in the controller's byte order (big-endian unless set).
    std::uint32_t Word(std::uint32_t address) const;
    void SetWord(std::uint32_t address, std::uint32_t value);
    // The state and status words keep their values in the new order.
    void SetLittleEndianWords(bool little);

    // The state word is stored in the other byte order than the controller's
    // 16-bit table fields: little-endian when those are big-endian (the rule
    // the loader decodes it by).
    std::uint32_t StateWord() const;
    void SetStateWord(std::uint32_t value);
    bool Running() const { return StateWord() & 1; }
    // A 16-bit field of the controller's tables (the plug-in directory's
    // entries, a mailbox's words), in the controller's byte order.
    std::uint16_t Entry16(const std::uint8_t* bytes) const;

    // What a select at 0x100 chose (the daughter board through the extended
    // area, an extension through the modules area), or nothing.
    std::optional<AddressSpace> Selected() const { return selected_; }
    // A communicating controller's daughter board, selected, tells it is
    // ready in the state word (kBoardReady) until it is released.
    void SetDaughterBoard(bool fitted) { daughterBoard_ = fitted; }
    bool HasDaughterBoard() const { return daughterBoard_; }
    // The boot identity an extension shows while it is selected.
    void SetExtensionIdentity(const Bytes& identity) { extensionIdentity_ = identity; }
    // Over a serial link the preparation write erases the extended area only
    // (the erase mailboxes have erased the program already).
    void SetPrepareErasesApplication(bool erases) { prepareErasesApplication_ = erases; }
    bool PrepareErasesApplication() const { return prepareErasesApplication_; }
    bool Monitoring() const { return monitoring_; }
    // Bytes of the program's data bits that start the monitoring's data zone.
    std::uint32_t DataBitBytes() const { return dataBitBytes_; }
    const BaseHardware& Base() const { return base_; }
    void SetDataBitBytes(std::uint32_t bytes) { dataBitBytes_ = bytes; }
    std::uint8_t BaseCycleMs() const { return baseCycleMs_; }
    void SetBaseCycleMs(std::uint8_t ms) { baseCycleMs_ = ms; }
    // Mailbox commands and command addresses seen without a built-in meaning.
    const std::vector<std::string>& Notes() const { return notes_; }

private:
    using Page = std::array<std::uint8_t, 4096>;
    static std::uint64_t PageKey(AddressSpace space, std::uint32_t address);
    static std::size_t PageSpan(std::uint32_t address, std::size_t left);
    void RunMailbox(const Bytes& command);
    // A write that reached the new name or its flag: with the flag set the
    // new name becomes the controller's name.
    void TakePendingLabel(std::uint32_t address, std::size_t count);
    // Applies the addressing a write loads, as the controller's current one.
    void TakeWrittenAddressing(std::uint32_t address, std::size_t count);

    std::map<std::uint64_t, Page> pages_;
    std::vector<WriteHook> hooks_;
    std::vector<std::string> notes_;
    static bool Aliased(AddressSpace space, std::uint32_t address);
    bool littleEndian_ = false;
    bool prepareErasesApplication_ = true;
    bool daughterBoard_ = false;
    std::optional<AddressSpace> selected_;
    Bytes extensionIdentity_;
    bool monitoring_ = false;
    std::uint32_t dataBitBytes_ = ControllerIdentity{}.dataBitBytes;
    std::uint8_t baseCycleMs_ = ControllerIdentity{}.baseCycleMs;
    BaseHardware base_;
};

} // namespace k52emu

// The records the document builds for the compiler and the loader: the
// summer-time and clock records, the cycle factor that fits a program, the
// image header fields of a write and the plug-in table.
#pragma once

#include "doc/DocTargetHosts.h"

#include "CodeImage.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CDevVexa;


// The leading and last bytes of the summer-time record: 0 for a target, 0xFF
// in the derived files of a save.
DocSummerTimeRecord MakeSummerTimeRecord(const std::array<std::uint8_t, 6>& settings, std::uint8_t fill);
// Second, minute, hour, weekday (Monday 0), day, month, year - 2000 (0
// outside 2000 to 2255).
DocClockRecord MakeClockRecord(const QDateTime& time);

// The compile result record of its 100 bytes.
CompileResultRecord ReadCompileResult(const std::uint8_t* resultRecord);
// A memory class of 3 or 4: parameters, data, program or plug-in slots.
bool IsMemoryExceeded(const CompileResultRecord& result);
// The smallest factor from `current` up to `maximum` whose cycle (adding one
// base cycle per step to the available time) covers the needed time.
std::uint16_t RaiseCycleFactor(std::uint16_t current, std::uint16_t maximum, std::uint32_t baseMs,
                               std::uint32_t neededUs, std::uint32_t availableUs);

// The write's fields of the image header: protection flag and password (8
// bytes: one 8-bit character each and a zero; false when it does not fit or
// holds a character outside 8 bits), label mode 2 without the label option.
bool WriteProtection(std::uint8_t* image, bool on, const QString& password);
void WriteLabelMode(std::uint8_t* image, bool withLabel);
// The controller's current network settings (18 bytes) into the image: at
// 567 for the Ethernet variant, at 659 otherwise.
void CopyNetworkSettings(std::uint8_t* image, const DocConfigTable& table, bool ethernet);

// The plug-in table handed to the loader: the entry count (a u32, so that
// all 272 entries can be counted; its first byte is the count below 256),
// then the entries.
class DocMetierTable {
public:
    static constexpr std::size_t kBinaryOffset = 6;
    static constexpr std::size_t kBinaryCapacity = 19456;  // up to the descriptor
    static constexpr std::size_t kDescriptorOffset = 19462;
    static constexpr std::size_t kLibraryOffset = 19468;

    DocMetierTable();
    std::uint8_t* Data() { return m_bytes.data(); }
    const std::uint8_t* Data() const { return m_bytes.data(); }
    std::size_t Count() const;
    // The next free entry, zeroed and counted; null when the table is full.
    std::uint8_t* AddEntry();

private:
    std::vector<std::uint8_t> m_bytes;
};

// Reads the binary of every plug-in library that names one for the
// controller into the next entry, then lets the library add its part. A
// binary that is unreadable, too long, has a bad checksum or finds the table
// full shows 37185 with its path (unless silent) and gives false.
bool FillMetierBinaries(DocMetierTable& table, const std::vector<IDocMetierDef*>& defs, const CDevVexa& controller);
// The simulation's entries: type, descriptor and library index.
void FillMetierSimulation(DocMetierTable& table, const std::vector<IDocMetierDef*>& defs);

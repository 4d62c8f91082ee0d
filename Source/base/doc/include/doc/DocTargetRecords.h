// The records the document builds for the compiler and the loader: the
// summer-time and clock records, the cycle factor that fits a program, the
// image header fields of a write and the plug-in table.
#pragma once

#include "doc/DocTargetHosts.h"

#include "CodeImage.h"
#include "PluginTable.h"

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

// The plug-in table handed to the loader (PluginTable.h): the entry count in
// byte 0, then the entries. One count byte counts at most 255 entries, so a
// table refuses the 256th rather than let the count wrap.
class DocMetierTable {
public:
    static constexpr std::size_t kMaxEntries = 255;
    static_assert(kMaxEntries <= kPluginTableEntries);

    // Every byte `fill` but the count (0): 0 for a transfer, 0xFF in the files
    // beside a project.
    explicit DocMetierTable(std::uint8_t fill = 0);
    std::uint8_t* Data() { return m_bytes.data(); }
    const std::uint8_t* Data() const { return m_bytes.data(); }
    std::size_t Count() const { return m_bytes[0]; }
    // The next free entry, counted; null when the table is full.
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
// A library's entry around its binary of `binaryLength` bytes: type, length,
// simulation descriptor and routine index.
void FillMetierEntry(std::uint8_t* entry, IDocMetierDef& def, std::uint32_t binaryLength);

/*
 * Builds and reads the fixed byte layouts exchanged with the target: clock and summer time
 * records, the compile result, fields patched into a program image, and the table of metier
 * entries. Most functions are plain conversions on buffers the caller owns and sizes. The metier
 * table is filled entry by entry, either with binaries read from files or with descriptors alone
 * for the simulator.
 */
#include "doc/DocTargetRecords.h"

#include "base/BaseUserInteraction.h"
#include "dev/DevBinaire.h"
#include "dev/DevVexa.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kTextCorruptFile = 37185;
constexpr std::size_t kPasswordBytes = 8;
constexpr std::size_t kNetworkBytes = 18;
constexpr std::size_t kNetworkEthernet = 567;
constexpr std::size_t kNetworkOther = 659;

// Low byte first whatever the host's order, and with no alignment needed: 0x1234 is stored as 34
// 12.
void PutU16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool ReportCorrupt(const QString& path)
{
    if (!BaseIsSilentMode())
        MessageBoxIdStr(kTextCorruptFile, path, kBaseMbOk | kBaseMbIconError);
    return false;
}

}  // namespace

// The six settings land in bytes 7 to 12; every other byte keeps the fill value.
DocSummerTimeRecord MakeSummerTimeRecord(const std::array<std::uint8_t, 6>& settings, std::uint8_t fill)
{
    DocSummerTimeRecord record;
    record.fill(fill);
    std::copy(settings.begin(), settings.end(), record.begin() + 7);
    return record;
}

DocClockRecord MakeClockRecord(const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    const int year = date.year();
    return {static_cast<std::uint8_t>(clock.second()),
            static_cast<std::uint8_t>(clock.minute()),
            static_cast<std::uint8_t>(clock.hour()),
            static_cast<std::uint8_t>(date.dayOfWeek() - 1),
            static_cast<std::uint8_t>(date.day()),
            static_cast<std::uint8_t>(date.month()),
            static_cast<std::uint8_t>(year >= 2000 && year <= 2255 ? year - 2000 : 0)};
}

CompileResultRecord ReadCompileResult(const std::uint8_t* resultRecord)
{
    CompileResultRecord result;
    // Copied rather than cast, since the byte pointer may not be aligned for the structure.
    std::memcpy(&result, resultRecord, sizeof result);
    return result;
}

bool IsMemoryExceeded(const CompileResultRecord& result)
{
    const std::uint32_t classes[] = {result.PERF_PARAM.IndPerf, result.PERF_DATA_BIT.IndPerf,
                                     result.PERF_DATA_BYTE.IndPerf, result.PERF_PROG.IndPerf,
                                     result.PERF_SLOTS.IndPerf};
    return std::any_of(std::begin(classes), std::end(classes), [](std::uint32_t c) { return c == 3 || c == 4; });
}

// Each step of the factor adds one base period to the time available. With factor 1, base 10 ms,
// 25000 us needed and 8000 available, the sum goes to 18000, then 28000, and 3 is returned. The
// maximum ends the search even if the time is still short, so the caller must check that case. The
// 64-bit sum cannot wrap.
std::uint16_t RaiseCycleFactor(std::uint16_t current, std::uint16_t maximum, std::uint32_t baseMs,
                               std::uint32_t neededUs, std::uint32_t availableUs)
{
    std::uint16_t candidate = current;
    std::uint64_t available = availableUs;
    while (available < neededUs && candidate < maximum) {
        ++candidate;
        available += std::uint64_t{baseMs} * 1000;
    }
    return candidate;
}

// The header is edited in a copy and written back last, so a refused password leaves the image
// untouched. Switching protection off changes the flag and keeps the stored password bytes.
bool WriteProtection(std::uint8_t* image, bool on, const QString& password)
{
    ProgramTableHeader header;
    std::memcpy(&header, image, sizeof header);
    header.PwdPar = on ? 1 : 0;
    if (on) {
        // At most seven characters, which leaves a closing zero in the eight-byte field.
        if (static_cast<std::size_t>(password.size()) >= kPasswordBytes)
            return false;
        std::uint8_t bytes[kPasswordBytes] = {};
        for (qsizetype i = 0; i < password.size(); ++i) {
            const char16_t c = password.at(i).unicode();
            if (c == 0 || c > 0xFF)
                return false;
            bytes[i] = static_cast<std::uint8_t>(c);
        }
        std::memcpy(header.ProtectionPassword, bytes, kPasswordBytes);
    }
    std::memcpy(image, &header, sizeof header);
    return true;
}

void WriteLabelMode(std::uint8_t* image, bool withLabel)
{
    if (!withLabel)
        image[offsetof(ProgramTableHeader, LabelMode)] = 2;
}

// Source and destination use the same offset: the configuration table and the image share this
// layout.
void CopyNetworkSettings(std::uint8_t* image, const DocConfigTable& table, bool ethernet)
{
    const std::size_t offset = ethernet ? kNetworkEthernet : kNetworkOther;
    std::memcpy(image + offset, table.data() + offset, kNetworkBytes);
}

DocMetierTable::DocMetierTable(std::uint8_t fill) : m_bytes(kPluginTableBytes, fill)
{
    // Byte 0 is the entry count, so it starts at zero whatever the fill.
    m_bytes[0] = 0;
}

std::uint8_t* DocMetierTable::AddEntry()
{
    const std::size_t count = Count();
    if (count >= kMaxEntries)
        return nullptr;
    m_bytes[0] = static_cast<std::uint8_t>(count + 1);
    return m_bytes.data() + kPluginTableHeader + count * kPluginEntryBytes;
}

// On false the table may already count a partly filled entry, so the caller must not send it. A
// definition without a path takes no entry, hence entry positions need not match those in defs.
bool FillMetierBinaries(DocMetierTable& table, const std::vector<IDocMetierDef*>& defs, const CDevVexa& controller)
{
    for (IDocMetierDef* def : defs) {
        const QString path = def->GetBinaryPath(controller);
        if (path.isEmpty())
            continue;
        const CDevBinaireMetier binary(path);
        std::uint16_t length = 0;
        if (!binary.ReadDataLength(length) || length > kPluginBinaryMax)
            return ReportCorrupt(path);
        std::uint8_t* entry = table.AddEntry();
        if (!entry)
            return ReportCorrupt(path);
        std::uint8_t* data = entry + kPluginEntryBinary;
        // The binary is read straight into its entry, then checked there before the definition
        // completes the entry.
        if (binary.ReadData(data, kPluginBinaryMax) != length || !binary.VerifyChecksum(data, length))
            return ReportCorrupt(path);
        def->AddEntry(entry, length);
    }
    return true;
}

void FillMetierEntry(std::uint8_t* entry, IDocMetierDef& def, std::uint32_t binaryLength)
{
    PutU16(entry + kPluginEntryType, def.GetType());
    PutU16(entry + kPluginEntryLength, static_cast<std::uint16_t>(binaryLength));
    const std::array<std::uint8_t, 3> descriptor = def.GetSimuDescriptor();
    std::copy(descriptor.begin(), descriptor.end(), entry + kPluginEntrySimuDescriptor);
    PutU32(entry + kPluginEntryHandle, def.GetLibraryIndex());
}

// Entries carry length 0 because no binary is loaded; filling ends once the table is full.
void FillMetierSimulation(DocMetierTable& table, const std::vector<IDocMetierDef*>& defs)
{
    for (IDocMetierDef* def : defs) {
        std::uint8_t* entry = table.AddEntry();
        if (!entry)
            return;
        FillMetierEntry(entry, *def, 0);
    }
}

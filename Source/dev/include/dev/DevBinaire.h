// Block and firmware binaries (".bk7"): the target binary of a plug-in block,
// and the sectioned firmware binary of a controller or an extension.
#pragma once

#include "base/BaseObjet.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CDevBase;

namespace k52::dev {
// Text 37163 "Erreur lors de la lecture du binaire cible %s." with the path.
void ShowUnreadableBinary(const QString& path);
}  // namespace k52::dev

class CDevExtension;
class CDevVexa;

// The target binary of a plug-in block: a 16-bit data length N, N data bytes,
// then the checksum N + sum of the data bytes (little-endian, 32 bits). Every
// operation opens the file and closes it again; a file too short for what it
// announces shows text 37163 and reads as invalid.
class CDevBinaire : public CBaseObjet {
public:
    // The largest binary that can be verified from its file.
    static constexpr std::uint32_t kVerifyBufferSize = 19456;

    explicit CDevBinaire(QString path) : m_path(std::move(path)) {}

    const QString& GetPath() const { return m_path; }
    // False when the file cannot be opened or holds no length.
    bool ReadDataLength(std::uint16_t& length) const;
    // The N data bytes when they fit the buffer; the number of bytes read, 0 otherwise.
    std::uint32_t ReadData(std::uint8_t* buffer, std::uint32_t size) const;
    bool ReadChecksum(std::uint32_t& value) const;
    // Compares the checksum of the data (read from the file through a buffer
    // of 19456 bytes when `data` is null) with the stored one.
    bool VerifyChecksum(const std::uint8_t* data, std::uint32_t length) const;

    static std::uint32_t ComputeChecksum(const std::uint8_t* data, std::uint32_t length);

private:
    // The file's bytes from `offset`, exactly `count` of them; false (after
    // text 37163 when the file is too short) otherwise.
    bool ReadAt(std::uint32_t offset, void* buffer, std::uint32_t count) const;

    QString m_path;
};

class CDevBinaireMetier : public CDevBinaire {
public:
    using CDevBinaire::CDevBinaire;
};

// The version header of a firmware section.
struct DevSectionHeader {
    std::uint16_t kind = 0;
    std::uint8_t hardwareCode = 0;
    std::uint8_t mode = 0;
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::uint8_t revision = 0;
    friend bool operator==(const DevSectionHeader&, const DevSectionHeader&) = default;
};

struct DevSection {
    DevSectionHeader header;
    std::uint32_t checksum = 0;
    std::vector<std::uint8_t> data;
};

// How the controller is reached: the link kind of the session bound to the
// loader (0 serial or USB, 1 Ethernet). On Ethernet a controller binary holds
// a fifth section and each section checksum starts after the offset given by
// the section's first word.
struct DevBinaryLink {
    std::int32_t linkKind = 0;
    bool IsEthernet() const { return linkKind == 1; }
};

// A firmware binary: sections of a 7-byte big-endian version header, a
// big-endian 32-bit length L and L data bytes whose last 4 hold the section
// checksum (little-endian).
class CDevBinaireDevice : public CBaseObjet {
public:
    static constexpr int kSlots = 5;
    static constexpr std::uint32_t kMaxSectionData = 1000000;
    static constexpr std::uint32_t kSectionHeadSize = 11;

    // The section count is 1 for an extension in place 2 or 3, else 4, or 5 on
    // Ethernet. With `withHeaders` each slot receives its whole section
    // (header, length and data), otherwise the data only.
    CDevBinaireDevice(QString path, const CDevBase* device, bool withHeaders, DevBinaryLink link = {});

    // Clears slots 1 to 4 and the read flag, then reads the sections when asked.
    bool Open(bool read);
    bool ReadSections();
    bool ReadSectionsWithHeaders();

    bool IsRead() const { return m_read; }
    // The last read failed with text 37163 shown; a file cut short fails
    // without it.
    bool HasShownUnreadable() const { return m_shownUnreadable; }
    int GetSectionCount() const { return m_sectionCount; }
    const QString& GetPath() const { return m_path; }
    // The file name of the path.
    QString GetFileName() const;

    // Sections 1 to 4 name slots 1 to 4; 5 names slot 1 (an extension's one
    // section) and 6 names slot 5.
    bool GetSectionVersion(DevSectionHeader& header, int section) const;
    // The section's data and checksum; empty, and false, when the checksum fails.
    bool GetSection(DevSection& out, int section) const;
    bool CheckSectionChecksum(const DevSection& section) const;
    // 2 when the section's version is newer than the header's, 1 older, 0 equal
    // or not read (major, minor, then with `withRevision` the revision).
    int CompareSectionVersion(const DevSectionHeader& header, int section, bool withRevision) const;
    // The section has the header's mode and major, a minor at least the
    // header's and, except for section 5, its hardware code.
    bool MatchSectionHeader(const DevSectionHeader& header, int section) const;

private:
    // Reads every section; `whole` keeps header, length and data in each slot.
    bool Read(bool whole);
    const DevSection* Slot(int section) const;
    void ShowUnreadable() const;

    QString m_path;
    bool m_read = false;
    mutable bool m_shownUnreadable = false;
    bool m_whole = false;  // the slots hold whole sections
    int m_sectionCount = 4;
    DevBinaryLink m_link;
    std::array<DevSection, kSlots> m_slots;
};

// 1 when the second binary's firmware (section 2) is older than the first's
// (major, minor, then revision), else 0.
int CompareFirmwareBinaries(const CDevBinaireDevice& first, const CDevBinaireDevice& second);

// What firmware to look for: a controller's (in one operating mode) or an
// extension's, and the digit position of the file names' pattern.
struct DevFirmwareRequest {
    const CDevVexa* controller = nullptr;
    const CDevExtension* extension = nullptr;
    std::uint16_t mode = 0;
    int digitPosition = 0;
};

// The file mask of the firmware binaries of a request:
// "<firmware>_<first>_?_??_<second>_<mode>_<pattern>.bk7".
QString FirmwareFileMask(const QString& firmware, unsigned first, unsigned second, unsigned mode, int digitPosition);
// The files of `folder` that match a mask of '?' and '*' (case ignored), sorted
// by path.
QStringList ListFilesSorted(const QString& folder, const QString& mask);
// Whether a read binary fits the request's controller, or its extension.
bool BinaryFitsDevice(const CDevBinaireDevice& binary, const DevFirmwareRequest& request);
// The firmware binaries of the program folder that fit the request, sorted by path.
std::vector<std::unique_ptr<CDevBinaireDevice>> FindFirmwareBinaries(const DevFirmwareRequest& request,
                                                                     bool withHeaders, DevBinaryLink link = {});

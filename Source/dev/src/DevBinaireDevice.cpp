/*
 * Loads a device's binary file as a run of sections, each with a head whose kind and length are
 * big-endian, followed by data that ends in a 32-bit little-endian checksum. The constructor picks
 * the number of sections and reads at once; Read fills the slots and sets m_read only after the
 * last section has been accepted. Version queries answer nothing until then, and section data is
 * checked against its checksum when it is asked for, not when it is loaded.
 */
#include "dev/DevBinaire.h"

#include "dev/DevExtension.h"
#include "dev/DevVexa.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t ReadLe32(const std::uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Version order: major, minor, revision.
int CompareVersions(const DevSectionHeader& a, const DevSectionHeader& b, bool withRevision)
{
    const auto key = [withRevision](const DevSectionHeader& h) {
        // A revision left out counts as 0 on both sides, so 1.2.3 and 1.2.7 compare equal.
        return std::array<int, 3>{h.major, h.minor, withRevision ? h.revision : 0};
    };
    return key(a) < key(b) ? -1 : key(b) < key(a) ? 1 : 0;
}

}  // namespace

CDevBinaireDevice::CDevBinaireDevice(QString path, const CDevBase* device, bool withHeaders, DevBinaryLink link)
    : m_path(std::move(path)), m_link(link)
{
    // An extension at position 2 or 3 has one section. Other devices, and a null pointer, get
    // four, or five over Ethernet.
    const auto* extension = dynamic_cast<const CDevExtension*>(device);
    if (extension && (extension->position == 2 || extension->position == 3))
        m_sectionCount = 1;
    else
        m_sectionCount = link.IsEthernet() ? 5 : 4;
    if (withHeaders) {
        for (DevSection& slot : m_slots)
            slot = {};
        ReadSectionsWithHeaders();
    } else {
        Open(true);
    }
}

bool CDevBinaireDevice::Open(bool read)
{
    for (int i = 0; i < 4; ++i)
        m_slots[i] = {};
    m_read = false;
    return read ? ReadSections() : true;
}

bool CDevBinaireDevice::ReadSections()
{
    return Read(false);
}

bool CDevBinaireDevice::ReadSectionsWithHeaders()
{
    return Read(true);
}

void CDevBinaireDevice::ShowUnreadable() const
{
    m_shownUnreadable = true;
    k52::dev::ShowUnreadableBinary(m_path);
}

bool CDevBinaireDevice::Read(bool whole)
{
    // Cleared first and set again only at the end: a failure midway can leave earlier slots
    // filled, and m_read is what tells callers not to use their versions.
    m_read = false;
    m_shownUnreadable = false;
    m_whole = whole;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowUnreadable();
        return false;
    }
    // With the head kept, the whole section must still fit one buffer.
    const std::uint32_t maxData = whole ? kMaxSectionData - kSectionHeadSize : kMaxSectionData;
    // Room for the 4-byte checksum, plus the 2-byte start offset that Ethernet data begins with.
    const std::uint32_t minData = m_link.IsEthernet() ? 6 : 4;
    for (int index = 0; index < m_sectionCount; ++index) {
        std::uint8_t head[kSectionHeadSize];
        if (file.read(reinterpret_cast<char*>(head), sizeof head) != static_cast<qint64>(sizeof head))
            return false;
        DevSectionHeader header;
        header.kind = static_cast<std::uint16_t>(head[0] << 8 | head[1]);
        header.hardwareCode = head[2];
        header.mode = head[3];
        header.major = head[4];
        header.minor = head[5];
        header.revision = head[6];
        // The length is big-endian: 00 00 01 00 gives 256.
        const std::uint32_t length = static_cast<std::uint32_t>(head[7]) << 24 | head[8] << 16 | head[9] << 8 | head[10];
        if (length > maxData || length < minData || length > static_cast<std::uint64_t>(file.size() - file.pos())) {
            // Does not fit its buffer, or announces more than the file holds.
            if (length > maxData || length < minData)
                ShowUnreadable();
            return false;
        }
        std::vector<std::uint8_t> data(length);
        if (file.read(reinterpret_cast<char*>(data.data()), length) != static_cast<qint64>(length))
            return false;
        // The first two bytes, little-endian, say where summing starts, which must be before the
        // stored checksum. With a length of 100 an offset of 95 passes and 96 is refused. The
        // minimum length of 6 keeps the subtraction from wrapping.
        if (m_link.IsEthernet() && std::uint32_t{static_cast<std::uint16_t>(data[0] | data[1] << 8)} >= length - 4) {
            ShowUnreadable();  // the checksum would start outside the data
            return false;
        }
        if (index >= kSlots || (!whole && index >= 4))
            continue;  // a fifth section is read but not kept
        DevSection& slot = m_slots[index];
        slot.header = header;
        slot.checksum = ReadLe32(data.data() + length - 4);
        if (whole) {
            slot.data.resize(kSectionHeadSize + length);
            std::uint8_t* out = slot.data.data();
            // A whole section is kept with its head rewritten: kind and length become
            // little-endian, the five bytes between them stay as read. A length of 256 is stored
            // as 00 01 00 00.
            out[0] = static_cast<std::uint8_t>(header.kind & 0xFF);
            out[1] = static_cast<std::uint8_t>(header.kind >> 8);
            std::memcpy(out + 2, head + 2, 5);
            for (int i = 0; i < 4; ++i)
                out[7 + i] = static_cast<std::uint8_t>(length >> (8 * i));
            std::memcpy(out + kSectionHeadSize, data.data(), length);
        } else {
            slot.data = std::move(data);
        }
    }
    m_read = true;
    return true;
}

QString CDevBinaireDevice::GetFileName() const
{
    return m_path.mid(m_path.lastIndexOf(u'/') + 1);
}

const DevSection* CDevBinaireDevice::Slot(int section) const
{
    // Sections 1 to 4 are the first four slots, 5 is a second name for the first slot and 6 is the
    // fifth slot. Other numbers give null.
    if (section >= 1 && section <= 4)
        return &m_slots[section - 1];
    if (section == 5)
        return &m_slots[0];
    if (section == 6)
        return &m_slots[4];
    return nullptr;
}

bool CDevBinaireDevice::GetSectionVersion(DevSectionHeader& header, int section) const
{
    const DevSection* slot = Slot(section);
    if (!m_read || !slot)
        return false;
    header = slot->header;
    return true;
}

bool CDevBinaireDevice::CheckSectionChecksum(const DevSection& section) const
{
    // A whole section holds its head before the data.
    const std::size_t head = m_whole ? kSectionHeadSize : 0;
    if (section.data.size() < head + 4)
        return false;
    const std::uint8_t* data = section.data.data() + head;
    const std::size_t end = section.data.size() - head - 4;
    const std::size_t start = m_link.IsEthernet() && end >= 2 ? (data[0] | data[1] << 8) : 0;
    if (start > end)
        return false;
    // The stored value is the two's complement of the byte sum, so adding the bytes to it must
    // wrap to zero. Bytes that sum to 6 need a stored 0xFFFFFFFA.
    std::uint32_t sum = section.checksum;
    for (std::size_t i = start; i < end; ++i)
        sum += data[i];
    return sum == 0;
}

bool CDevBinaireDevice::GetSection(DevSection& out, int section) const
{
    const DevSection* slot = Slot(section);
    out = slot ? *slot : DevSection{};
    if (!slot)
        return false;
    // An empty slot is returned as a success without a check. When the checksum fails, the data is
    // dropped but the header stays in out.
    if (!out.data.empty() && !CheckSectionChecksum(out)) {
        out.data.clear();
        return false;
    }
    return true;
}

int CDevBinaireDevice::CompareSectionVersion(const DevSectionHeader& header, int section, bool withRevision) const
{
    const DevSection* slot = section >= 1 && section <= 5 ? Slot(section) : nullptr;
    if (!m_read || !slot)
        return 0;
    const int order = CompareVersions(slot->header, header, withRevision);
    // 2 means the file is newer than the given header, 1 that it is older. 0 means equal, but also
    // that no comparison was possible.
    return order > 0 ? 2 : order < 0 ? 1 : 0;
}

bool CDevBinaireDevice::MatchSectionHeader(const DevSectionHeader& header, int section) const
{
    const DevSection* slot = Slot(section);
    if (!m_read || !slot)
        return false;
    // Mode and major must be equal, while the file's minor may be higher. Section 5 reads the same
    // slot as section 1 but leaves the hardware code out of the test.
    const DevSectionHeader& own = slot->header;
    return own.mode == header.mode && own.major == header.major && own.minor >= header.minor &&
           (section == 5 || own.hardwareCode == header.hardwareCode);
}

int CompareFirmwareBinaries(const CDevBinaireDevice& first, const CDevBinaireDevice& second)
{
    DevSectionHeader a, b;
    if (!first.GetSectionVersion(a, 2) || !second.GetSectionVersion(b, 2))
        return 0;
    // Gives 1 only when section 2 of the first file is newer than that of the second, revision
    // included.
    return CompareVersions(b, a, true) < 0 ? 1 : 0;
}

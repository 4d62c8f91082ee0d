/*
 * Holds a project's label sections in one flat byte array, where GetLabelSectionOffset places a
 * section by type and port. Getters and setters copy whole sections, so a caller's buffer must
 * hold RecordCount records. Serialize follows the fixed order of ForEachSection, and a stream that
 * is a named disk file also has its sections written to an XML label file. That XML is written
 * through WriteSectionXml, which derives the path from the owner when given none.
 */
#include "base/FctLabelTable.h"

#include "base/BaseAppState.h"
#include "base/BaseFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kRecord = sizeof(LABEL_RECORD);
constexpr std::size_t kEventOffset = 0;
// The offsets follow from 37-byte records: 72 event records take 2664 bytes, and 24 data-log
// records more end at 3552, where the ports begin.
constexpr std::size_t kDatalogOffset = 2664;
constexpr std::size_t kPortsOffset = 3552;
// One port holds 16 + 16 bit records and 24 + 24 word records: 80 * 37 = 2960 bytes.
constexpr std::size_t kPortSize = 2960;
// Four ports of 2960 bytes, starting at 3552, end here.
constexpr std::size_t kModbusPort3Offset = 15392;
// The port 3 set ends at 15392 + 18944 = 34336, so two bytes lie between it and the port 0 set.
constexpr std::size_t kModbusPort0Offset = 34338;
constexpr std::size_t kModbusSectionSize = 128 * kRecord;
constexpr std::size_t kModbusSetSize = 4 * kModbusSectionSize;

// Format versions from which the file holds EVENT triples and Modbus sections.
constexpr std::uint8_t kLastSingleEventVersion = 56;  // '8'
constexpr std::uint8_t kLastVersionWithoutModbus = 67;  // 'C'

bool IsModbusType(int type)
{
    // Relies on the four Modbus types being consecutive, as does the index into kModbusOrder.
    return type >= kLabelMBin && type <= kLabelMWout;
}

}  // namespace

// Gives -1 for a port out of range, an unknown type, or a Modbus type on a port other than 0 and
// 3. EVENT and DATALOG exist once, so their offset is the same whichever valid port is passed.
std::ptrdiff_t GetLabelSectionOffset(int type, unsigned port)
{
    if (port >= kLabelPortCount)
        return -1;
    switch (type) {
    case kLabelEvent:
        return kEventOffset;
    case kLabelDatalog:
        return kDatalogOffset;
    case kLabelXBin:
        return kPortsOffset + port * kPortSize;
    case kLabelXBout:
        return kPortsOffset + port * kPortSize + 592;
    case kLabelXWin:
        return kPortsOffset + port * kPortSize + 1184;
    case kLabelXWout:
        return kPortsOffset + port * kPortSize + 2072;
    default:
        break;
    }
    if (!IsModbusType(type) || (port != 0 && port != 3))
        return -1;
    // In memory the two bit sections come before the two word sections. MWIN on port 3 has
    // position 2, so it starts at 15392 + 2 * 4736 = 24864.
    static const std::size_t kModbusOrder[] = {0, 2, 1, 3};  // MBIN, MWIN, MBOUT, MWOUT
    const std::size_t base = port == 3 ? kModbusPort3Offset : kModbusPort0Offset;
    return base + kModbusOrder[type - kLabelMBin] * kModbusSectionSize;
}

namespace {

void SerializeLabelRecords(CBaseBuffer& stream, LABEL_RECORD* records, std::size_t count)
{
    // Both branches must keep the same field order, since the stream carries no field marks.
    for (std::size_t i = 0; i < count; ++i) {
        LABEL_RECORD& r = records[i];
        std::uint16_t value;
        if (stream.IsStoring()) {
            std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&r) + offsetof(LABEL_RECORD, DefaultValue), 2);
            stream.WriteRaw(r.Label, sizeof r.Label);
            stream.WriteWord(value);
            stream.WriteRaw(r.Unit, sizeof r.Unit);
            stream.WriteByte(r.Decimals);
            stream.WriteRaw(r.Blank, sizeof r.Blank);
        } else {
            stream.ReadRaw(r.Label, sizeof r.Label);
            stream.ReadWord(value);
            std::memcpy(reinterpret_cast<std::uint8_t*>(&r) + offsetof(LABEL_RECORD, DefaultValue), &value, 2);
            stream.ReadRaw(r.Unit, sizeof r.Unit);
            stream.ReadByte(r.Decimals);
            stream.ReadRaw(r.Blank, sizeof r.Blank);
        }
    }
}

void SerializeEventLabelRecords(CBaseBuffer& stream, LABEL_RECORD* records, std::size_t entries)
{
    SerializeLabelRecords(stream, records, entries * kLabelRecordsPerEvent);
}

LABEL_RECORD DefaultLabelRecord()
{
    LABEL_RECORD record;
    std::memset(&record, 0, sizeof record);
    // FieldToText strips these spaces, so the unit still reads as an empty text. Blank stays 0, so
    // the record does not count as blank.
    std::memset(record.Unit, ' ', sizeof record.Unit);
    return record;
}

}  // namespace

QString GetLabelFileNameForPath(const QString& projectPath)
{
    const QString folder = GetUserFolder();
    if (folder.isEmpty())
        return {};
    // Stored paths may use either separator: keep only the last component.
    QString name = projectPath;
    name.replace(u'\\', u'/');
    // C:\jobs\pump.v2.dat gives pump.v2 and so the file vexa_pump.v2_label.xml: only the last
    // extension is dropped.
    name = QFileInfo(name.section(u'/', -1)).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("Default");
    QString path = folder;
    if (!path.endsWith(u'/'))
        path += u'/';
    return path + QStringLiteral("vexa_") + name + QStringLiteral("_label.xml");
}

CFctLabelTable::CFctLabelTable()
{
    ResetAll();
}

QString CFctLabelTable::GetLabelFileName() const
{
    return m_owner ? GetLabelFileNameForPath(m_owner->GetLabelOwnerPath()) : QString();
}

int CFctLabelTable::RecordCount(int type)
{
    // GetLabelSectionSize counts events for EVENT, while the table stores a group of records for
    // each event.
    return type == kLabelEvent ? kLabelEventEntries * kLabelRecordsPerEvent : GetLabelSectionSize(type);
}

LABEL_RECORD* CFctLabelTable::Section(int type, unsigned port)
{
    const std::ptrdiff_t offset = GetLabelSectionOffset(type, port);
    return offset < 0 ? nullptr : reinterpret_cast<LABEL_RECORD*>(m_data.data() + offset);
}

const LABEL_RECORD* CFctLabelTable::Section(int type, unsigned port) const
{
    return const_cast<CFctLabelTable*>(this)->Section(type, port);
}

int CFctLabelTable::GetSection(int type, unsigned port, LABEL_RECORD* buffer, bool defaults) const
{
    const LABEL_RECORD* section = Section(type, port);
    if (!section || !buffer)
        return 0;
    const int count = RecordCount(type);
    // Defaults replace a section only when all its records are blank; with a single one filled,
    // the buffer gets the stored bytes as they are.
    if (defaults && AreLabelRecordsBlank(section, count)) {
        const LABEL_RECORD record = DefaultLabelRecord();
        for (int i = 0; i < count; ++i)
            buffer[i] = record;
    } else {
        std::memcpy(buffer, section, count * kRecord);
    }
    return 0;
}

int CFctLabelTable::GetEventSection(int type, unsigned port, LABEL_RECORD* buffer, bool defaults) const
{
    if (type != kLabelEvent)
        return 0;
    // Copied without defaults, because GetSection would fill in plain records, while an event
    // needs its name in the first record of the group and empty texts in the next two.
    GetSection(kLabelEvent, port, buffer, false);
    if (defaults && buffer && AreLabelRecordsBlank(buffer, RecordCount(kLabelEvent))) {
        for (int i = 0; i < kLabelEventEntries; ++i) {
            LABEL_RECORD* entry = buffer + i * kLabelRecordsPerEvent;
            TextToLabelRecord({QStringLiteral("Label"), 0, QString(), 0}, entry[0]);
            TextToLabelRecord({}, entry[1]);
            TextToLabelRecord({}, entry[2]);
        }
    }
    return 0;
}

void CFctLabelTable::SetSection(int type, unsigned port, const LABEL_RECORD* buffer, bool write)
{
    // EVENT is refused here and the other types in SetEventSection, so each kind is stored through
    // its own method.
    LABEL_RECORD* section = type == kLabelEvent ? nullptr : Section(type, port);
    if (!section || !buffer)
        return;
    std::memcpy(section, buffer, RecordCount(type) * kRecord);
    if (write)
        WriteSectionXml(type, port, QString());
}

void CFctLabelTable::SetEventSection(int type, unsigned port, const LABEL_RECORD* buffer, bool write)
{
    LABEL_RECORD* section = type == kLabelEvent ? Section(type, port) : nullptr;
    if (!section || !buffer)
        return;
    std::memcpy(section, buffer, RecordCount(type) * kRecord);
    if (write)
        WriteSectionXml(type, port, QString());
}

void CFctLabelTable::ResetSection(int type, unsigned port)
{
    if (type == kLabelEvent) {
        // Resetting EVENT also updates the owner's XML file; resetting the other types changes
        // memory only.
        ResetEventSection(type, port);
        return;
    }
    LABEL_RECORD* section = Section(type, port);
    if (!section)
        return;
    for (int i = 0; i < RecordCount(type); ++i)
        InitLabelRecord(section[i]);
}

void CFctLabelTable::ResetEventSection(int type, unsigned port)
{
    LABEL_RECORD* section = type == kLabelEvent ? Section(type, port) : nullptr;
    if (!section)
        return;
    for (int i = 0; i < RecordCount(type); ++i)
        InitLabelRecord(section[i]);
    // The section is blank by now, so this call takes EVENT out of the XML file instead of writing
    // it.
    WriteSectionXml(type, port, QString());
}

void CFctLabelTable::ResetAll()
{
    static const int kOrder[] = {kLabelXBin, kLabelXBout, kLabelXWin, kLabelXWout,
                                 kLabelMBin, kLabelMBout, kLabelMWin, kLabelMWout};
    for (unsigned port = 0; port < kLabelPortCount; ++port) {
        for (int type : kOrder)
            ResetSection(type, port);
    }
    ResetSection(kLabelDatalog, 0);
    ResetSection(kLabelEvent, 0);
}

void CFctLabelTable::CopyFrom(const CFctLabelTable& other)
{
    // Copies 15392 + 18944 + 2 = 34338 bytes and so ends where the port 0 Modbus set begins; that
    // set keeps this table's own contents.
    std::memcpy(m_data.data(), other.m_data.data(), kModbusPort3Offset + kModbusSetSize + 2);
}

int CFctLabelTable::Compare(const CFctLabelTable& other) const
{
    // Leaves out the two bytes that GetWord reads, so tables differing there alone are equal. The
    // -1 means different, not smaller.
    const bool equal =
        std::memcmp(m_data.data(), other.m_data.data(), kWordOffset) == 0
        && std::memcmp(m_data.data() + kWordOffset + 2, other.m_data.data() + kWordOffset + 2,
                       kSize - kWordOffset - 2) == 0;
    return equal ? 0 : -1;
}

std::int16_t CFctLabelTable::GetWord() const
{
    std::int16_t value;
    std::memcpy(&value, m_data.data() + kWordOffset, sizeof value);
    return value;
}

void CFctLabelTable::SetWord(std::int16_t value)
{
    std::memcpy(m_data.data() + kWordOffset, &value, sizeof value);
}

// This order is part of the stream format: SerializeSection writes no tag or length, so a changed
// order would misread existing streams. Modbus is visited for port 3 only, which keeps the port 0
// set out of Serialize and WriteLabelFile.
void CFctLabelTable::ForEachSection(const std::function<void(int type, unsigned port)>& visit)
{
    static const int kPortOrder[] = {kLabelXBin, kLabelXBout, kLabelXWin, kLabelXWout};
    static const int kModbusOrder[] = {kLabelMBin, kLabelMBout, kLabelMWin, kLabelMWout};
    for (unsigned port = 0; port < kLabelPortCount; ++port) {
        for (int type : kPortOrder)
            visit(type, port);
    }
    visit(kLabelDatalog, 0);
    visit(kLabelEvent, 0);
    for (int type : kModbusOrder)
        visit(type, 3);
}

void CFctLabelTable::Serialize(CBaseBuffer& stream)
{
    ForEachSection([&](int type, unsigned port) { SerializeSection(stream, type, port); });
}

void CFctLabelTable::WriteLabelFile(const QString& projectPath)
{
    const QString path = GetLabelFileNameForPath(projectPath);
    if (path.isEmpty())
        return;
    ForEachSection([&](int type, unsigned port) {
        if (Section(type, port))
            WriteSectionXml(type, port, path);
    });
}

void CFctLabelTable::SerializeSection(CBaseBuffer& stream, int type, unsigned port)
{
    LABEL_RECORD* section = Section(type, port);
    if (!section)
        return;
    const std::uint8_t version = stream.GetFormatVersion();
    if (type == kLabelEvent) {
        if (version > kLastSingleEventVersion) {
            SerializeEventLabelRecords(stream, section, kLabelEventEntries);
        } else if (stream.IsStoring()) {
            // An old format holds one record per event: its name.
            std::vector<LABEL_RECORD> names(kLabelEventEntries);
            for (int i = 0; i < kLabelEventEntries; ++i)
                names[i] = section[i * kLabelRecordsPerEvent];
            SerializeLabelRecords(stream, names.data(), names.size());
        } else {
            // The old single records must still be read to bring the stream to the next section;
            // their contents are dropped and the table keeps the events it had.
            std::vector<LABEL_RECORD> scratch(kLabelEventEntries);
            SerializeLabelRecords(stream, scratch.data(), scratch.size());
        }
    } else if (IsModbusType(type)) {
        // When loading, versions up to 67 have no Modbus sections, and reading them would take
        // bytes that belong to whatever follows. Returning here also skips the XML step below.
        if (port != 3 || (!stream.IsStoring() && version <= kLastVersionWithoutModbus))
            return;
        SerializeLabelRecords(stream, section, RecordCount(type));
    } else {
        SerializeLabelRecords(stream, section, RecordCount(type));
    }

    // Undo snapshots and clipboard streams have no file name and write nothing.
    const auto* file = dynamic_cast<const CBaseFile*>(&stream);
    // Reached when loading as well as when storing, so reading a named disk file writes the XML
    // labels too.
    if (file && !file->IsMemoryFile() && !file->GetFileName().isEmpty()) {
        const QString path = GetLabelFileNameForPath(file->GetFileName());
        if (!path.isEmpty())
            WriteSectionXml(type, port, path);
    }
}

void CFctLabelTable::WriteSectionXml(int type, unsigned port, const QString& path)
{
    const LABEL_RECORD* section = Section(type, port);
    if (!section)
        return;
    const QString file = path.isEmpty() ? GetLabelFileName() : path;
    if (file.isEmpty())
        return;
    const QString name = FormatLabelSectionName(type, port);
    // The count is in labels or whole events, not in the single records of an event.
    m_xmlFile.SetEntryCount(type == kLabelEvent ? kLabelEventEntries : GetLabelSectionSize(type));

    const int count = RecordCount(type);
    if (AreLabelRecordsBlank(section, count)) {
        // A blank section is removed rather than written out as empty labels, and the file goes
        // with its last section. Labels set to empty texts are not blank and are written.
        if (!CFctLabelXMLFile::IsFileEmpty(file)) {
            m_xmlFile.RemoveSection(file, name);
            if (CFctLabelXMLFile::IsFileEmpty(file))
                QFile::remove(file);
        }
        return;
    }
    if (type == kLabelEvent)
        m_xmlFile.WriteEventSection(file, EventRecordsToTexts(section, kLabelEventEntries));
    else
        m_xmlFile.WriteSection(file, name, LabelRecordsToTexts(section, count));
}

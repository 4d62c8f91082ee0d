/*
 * Converts the CarteFilleData image and a separate label table to XML elements of a trace and
 * reads them back from a scenario. Constant field tables drive the fixed records in both
 * directions, so changing a row changes writer and reader together. WriteProgCarteFille compares
 * the image with the stored copy, then writes seven children through the writers below it;
 * ReadProgCarteFilleElement demands the same seven in the same order. A read stops at the first
 * mismatch and leaves the earlier parts filled in. Check words are carried as plain numbers,
 * neither computed nor verified here.
 */
#include "instru/elements/CarteFilleElements.h"

#include "base/FctLabelRecords.h"
#include "base/FctLabelTable.h"
#include "instru/elements/ElementFields.h"
#include "instru/elements/ScenarioReaders.h"

#include <QStringList>

#include <cstring>
#include <vector>

namespace {

// The rows cover bytes 0 to 99 of a record. The zone steps by sizeof(RecipientRecord), so bytes of
// a record after these are neither written nor read.
constexpr ElementField kContactFields[] = {
    {"CntName", 0, 20, FieldForm::TextField},
    {"CntTel", 20, 15, FieldForm::TextField},
    {"CntMail", 35, 64, FieldForm::TextField},
    {"CntStatut", 99, 1, FieldForm::Unsigned},
};
// Bytes 1 to 3 belong to no row: they are not written, and a read leaves them as they were.
constexpr ElementField kMessageFields[] = {
    {"MsgType", 0, 1, FieldForm::Unsigned},      {"MsgFBD", 4, 1, FieldForm::Unsigned},
    {"MsgIdSender", 5, 1, FieldForm::Unsigned},  {"MsgIdReply", 6, 1, FieldForm::Unsigned},
    {"MsgDest", 7, 10, FieldForm::Separated},    {"MsgObjet", 17, 64, FieldForm::TextField},
    {"MsgCorps", 81, 512, FieldForm::TextField},
};
// SmtpPwd ends at byte 188 and SmtpTo starts at 190, so byte 189 stays outside the element. A set
// password is written as the mask, which ReadField refuses, so such an element reads back only
// once a real value replaces the mask.
constexpr ElementField kSmtpFields[] = {
    {"SmtpUrl", 0, 128, FieldForm::TextField},
    {"SmtpAuth", 128, 1, FieldForm::Unsigned},
    {"SmtpIdent", 129, 30, FieldForm::TextField},
    {"SmtpPwd", 159, 30, FieldForm::TextField, kFieldSecretSet},
    {"SmtpTo", 190, 4, FieldForm::TextField},
    {"ChkSmtp", 194, 2, FieldForm::Unsigned},
};
// The rows adjoin from byte 0 to 231: FtpMode at 223 takes one byte, FtpPort starts at 224 and
// takes five, FtpSSL follows at 229. FtpTimeout and FtpPort are five-character texts, not numbers.
constexpr ElementField kFtpFields[] = {
    {"FtpP_Host", 0, 128, FieldForm::TextField},
    {"FtpId", 128, 30, FieldForm::TextField},
    {"FtpPwd", 158, 30, FieldForm::TextField, kFieldSecretSet},
    {"FtpAcc", 188, 30, FieldForm::TextField},
    {"FtpTimeout", 218, 5, FieldForm::TextField},
    {"FtpMode", 223, 1, FieldForm::Unsigned},
    {"FtpPort", 224, 5, FieldForm::TextField},
    {"FtpSSL", 229, 1, FieldForm::Unsigned},
    {"FtpChk", 230, 2, FieldForm::Unsigned},
};
// The offsets are packed: DtlPeriode is a four-byte number at the odd offset 23, so the record
// must be addressed by bytes and not through an aligned integer pointer.
constexpr ElementField kDatalogFields[] = {
    {"DtlgNomFich", 0, 20, FieldForm::TextField}, {"DtlgIs1_8", 20, 1, FieldForm::Unsigned},
    {"DtlgIs9_16", 21, 1, FieldForm::Unsigned},   {"DtlgIs17_24", 22, 1, FieldForm::Unsigned},
    {"DtlPeriode", 23, 4, FieldForm::Unsigned},   {"DtlgColSep", 27, 1, FieldForm::Unsigned},
    {"DtlgDecSep", 28, 1, FieldForm::Unsigned},   {"DtlgChk", 29, 2, FieldForm::Unsigned},
};
constexpr ElementField kClientFields[] = {
    {"CliCliID", 0, 4, FieldForm::Unsigned}, {"CliServID", 4, 4, FieldForm::Unsigned},
    {"CliAddr", 8, 4, FieldForm::Unsigned},  {"CliQte", 12, 4, FieldForm::Unsigned},
    {"CliCode", 16, 4, FieldForm::Unsigned},
};
constexpr ElementField kLabelFields[] = {
    {"lblLabel", 0, 24, FieldForm::TextField},
    // Written with its sign, so read with it.
    {"lblInit", 24, 2, FieldForm::Signed},
    {"lblUnite", 26, 5, FieldForm::TextField},
    {"lblDecimal", 31, 1, FieldForm::Unsigned},
    {"lblDroit", 32, 5, FieldForm::TextField},
};
// Indexed by the part number in both WriteZoneLabel and ReadZoneLabelElement, so
// kLabelRecordsPerEvent must not exceed these three names.
constexpr const char* kEventParts[] = {"lblEventEvent", "lblEventData1", "lblEventData2"};
constexpr size_t kLabelRecordBytes = sizeof(LABEL_RECORD);

const uint8_t* CarteFilleBytes(const void* record)
{
    return static_cast<const uint8_t*>(record);
}

uint8_t* CarteFilleBytes(void* record)
{
    return static_cast<uint8_t*>(record);
}

// Writes the fields of a record back to back after its start tag.
void WriteInline(CInstruAcqUnit& unit, int code, const char* name, const uint8_t* record,
                 std::span<const ElementField> fields)
{
    // Neither BeginChildren nor NextChild is called, which is what keeps the fields on the line of
    // the start tag.
    CElementWriter writer(unit, kTraceInside, code, name);
    if (!writer.IsOpen())
        return;
    for (const ElementField& field : fields)
        WriteField(unit, code, record, field);
}

// A zone: a head, a fixed number of records, a check word.
struct ZoneLayout {
    const char* countName;
    // Points to a single row, not to a table; ReadZone wraps it in a span of one.
    const ElementField* head;
    const char* recordName;
    // The fixed number of records in the zone. All of them are written, whatever count the head
    // holds.
    size_t records;
    // Offset of record 0 from the start of the zone; record i lies at first + i * stride.
    size_t first;
    size_t stride;
    std::span<const ElementField> recordFields;
    // Its offset counts from the start of the zone, while those in recordFields count from the
    // start of a record.
    ElementField check;
};

void WriteZone(CInstruAcqUnit& unit, int kind, int code, const uint8_t* zone, size_t size, int tag,
               const char* name, const ZoneLayout& layout, bool inlineRecords)
{
    CElementWriter writer(unit, kind, code, name);
    // The order of the tests matters: a null zone must leave an empty element before
    // WriteRepeatedIfSame reads `size` bytes from it. That call also stores the new bytes when
    // they differ, so the next write is compared with this one.
    if (!writer.IsOpen() || !zone || writer.WriteRepeatedIfSame(tag, zone, size))
        return;
    writer.NextChild();
    WriteField(unit, code, zone, *layout.head);
    for (size_t i = 0; i < layout.records; ++i) {
        writer.NextChild();
        const uint8_t* record = zone + layout.first + i * layout.stride;
        if (inlineRecords)
            WriteInline(unit, code, layout.recordName, record, layout.recordFields);
        else
            WriteFieldElement(unit, kTraceInside, code, record, layout.recordName, layout.recordFields);
    }
    writer.NextChild();
    WriteField(unit, code, zone, layout.check);
}

// The head, then records until the first child of another name, which must
// come at `minimum` or later and be the check word.
bool ReadZone(const pugi::xml_node& node, uint8_t* zone, const ZoneLayout& layout, size_t children,
              size_t (*minimum)(const uint8_t*))
{
    // Child 0 is the head, child k holds record k - 1, and the check word follows the records. A
    // zone written as "..." has a single text child, so it fails the count here: repeated marks
    // are not resolved by this reader.
    const std::vector<pugi::xml_node> c = ChildNodes(node);
    if (c.size() != children || !ReadFields(c, 0, zone, std::span(layout.head, 1)))
        return false;
    size_t k = 1;
    // The bound on k - 1 keeps a surplus record element from being written past the last record.
    // Records not reached keep their former bytes.
    for (; k < c.size() && k - 1 < layout.records && IsElementNamed(c[k], layout.recordName); ++k)
        if (!ReadFieldElement(c[k], zone + layout.first + (k - 1) * layout.stride, layout.recordFields))
            return false;
    // `minimum` may look into the zone because the head was stored there before the loop. The test
    // on k comes first, so that children[k] exists when the check word is read.
    return k < c.size() && k >= minimum(zone) && ReadFields(c, k, zone, std::span(&layout.check, 1));
}

constexpr ElementField kNbContact{"NbContact", 0, 1, FieldForm::Unsigned};
// One byte per message, so the index fills bytes 0 to kCarteFilleMessages - 1 and the first
// message starts at kCarteFilleMessages, as kMessageLayout states.
constexpr ElementField kIdxMsg{"idxMsg", 0, kCarteFilleMessages, FieldForm::Separated};

// NbContact takes byte 0, hence the records start at byte 1. The check word takes bytes 4121 and
// 4122.
const ZoneLayout kContactLayout{"NbContact", &kNbContact, "CONTACT", kCarteFilleRecipients, 1,
                                sizeof(RecipientRecord), kContactFields, {"ChkContact", 4121, 2, FieldForm::Unsigned}};
const ZoneLayout kMessageLayout{"idxMsg", &kIdxMsg, "MESSAGE", kCarteFilleMessages, kCarteFilleMessages,
                                sizeof(MessageRecord), kMessageFields, {"ChkMsg", 16038, 2, FieldForm::Unsigned}};

// The highest byte comes first: 0x01020304 gives the parts 1, 2, 3 and 4. ParseDottedAddress is
// the inverse.
QString DottedAddress(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

// Appends the number of entries, then each key with its record's bytes. The contents are copied
// because comparing map pointers would miss a record changed in place.
template <class Record>
void AppendMap(std::vector<uint8_t>& bytes, const CarteFilleMap<Record>* map)
{
    const auto append = [&bytes](const void* data, size_t size) {
        bytes.insert(bytes.end(), CarteFilleBytes(data), CarteFilleBytes(data) + size);
    };
    // A missing map counts as UINT32_MAX and an empty one as 0, so going from one to the other is
    // seen as a change.
    const uint32_t count = map ? static_cast<uint32_t>(map->size()) : UINT32_MAX;
    append(&count, sizeof count);
    if (!map)
        return;
    for (const auto& [key, record] : *map) {
        append(&key, sizeof key);
        // A null record adds its key alone, so the entry still counts in the comparison although
        // WriteModbusMap skips it.
        if (record)
            append(record.get(), sizeof *record);
    }
}

// The bytes PROG_CARTE_FILLE is compared on: the zones, then each map's
// entries, records included, so that a changed Modbus record is seen.
std::vector<uint8_t> ComparedImage(const CarteFilleData& image)
{
    // The raw copy stops at the `alignment` member; the maps are then added by content.
    std::vector<uint8_t> bytes(CarteFilleBytes(&image), CarteFilleBytes(&image) + offsetof(CarteFilleData, alignment));
    AppendMap(bytes, image.firstMap);
    AppendMap(bytes, image.secondMap);
    return bytes;
}

void WriteLabels(CInstruAcqUnit& unit, int code, const uint8_t* first, size_t count, const char* name)
{
    CElementWriter writer(unit, kTraceInside, code, name);
    if (!writer.IsOpen())
        return;
    for (size_t i = 0; i < count; ++i) {
        writer.NextChild();
        WriteFieldElement(unit, kTraceInside, code, first + i * kLabelRecordBytes, "LABEL", kLabelFields);
    }
}

// The number of children is checked before anything is stored, so a list of the wrong length
// leaves the table untouched; a bad label in the middle leaves those before it changed.
bool ReadLabelList(const pugi::xml_node& node, uint8_t* first, size_t count)
{
    const std::vector<pugi::xml_node> c = ChildNodes(node);
    if (c.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!IsElementNamed(c[i], "LABEL") || !ReadFieldElement(c[i], first + i * kLabelRecordBytes, kLabelFields))
            return false;
    return true;
}

// One kind of label section that is repeated for each port: its name pattern, with %1 for the port
// number, its section type and its number of records.
struct ComSection {
    const char* format;
    int type;
    size_t records;
};
// Writer and reader both walk this table in order inside the loop over ports, so the order of the
// rows is the order of the elements. A port takes 16 + 16 + 24 + 24 = 80 records.
constexpr ComSection kComSections[] = {
    {"lblXBINCOM%1", kLabelXBin, 16},
    {"lblXBOUTCOM%1", kLabelXBout, 16},
    {"lblXWINCOM%1", kLabelXWin, 24},
    {"lblXWOUTCOM%1", kLabelXWout, 24},
};

}  // namespace

// Returns 0 for anything but four parts of one to three digits, each at most 255. An address whose
// four parts are all 0 gives 0 as well, so a caller cannot tell it from a bad text.
uint32_t ParseDottedAddress(const QString& text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return 0;
    uint32_t address = 0;
    for (const QString& part : parts) {
        int64_t value = 0;
        const QByteArray digits = part.toLatin1();
        // ParseDecimal accepts blanks and a sign, so the digit test is what refuses parts such as
        // "+1" or " 7".
        if (part.isEmpty() || part.size() > 3 || !ParseDecimal(digits.constData(), 0, 255, value) ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); }))
            return 0;
        // Each part pushes the earlier ones up by eight bits: parts 1, 2, 3 and 4 give 0x1, 0x102,
        // 0x10203 and 0x1020304.
        address = (address << 8) | static_cast<uint32_t>(value);
    }
    return address;
}

// --- Writers -----------------------------------------------------------------------------------

void WriteProgCarteFille(CInstruAcqUnit& unit, int kind, int code, const CarteFilleData* image, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "PROG_CARTE_FILLE");
    if (!writer.IsOpen() || !image)
        return;
    const std::vector<uint8_t> compared = ComparedImage(*image);
    // When the image has changed, the children are still compared one by one under tags of their
    // own, so an unchanged zone may shrink to "..." inside a full element. The Modbus maps have no
    // such form.
    if (writer.WriteRepeatedIfSame(kTagProgCarteFille, compared.data(), compared.size()))
        return;
    // The three settings blocks share the bytes of paramCF, seen as one SettingsZone; the reader
    // uses the same view.
    const auto* settings = reinterpret_cast<const SettingsZone*>(image->paramCF);
    writer.NextChild();
    WriteZoneContact(unit, kTraceInside, code, reinterpret_cast<const RecipientZone*>(image->contacts));
    writer.NextChild();
    WriteZoneMessage(unit, kTraceInside, code, reinterpret_cast<const MessageZone*>(image->messages));
    writer.NextChild();
    WriteSmtpServer(unit, kTraceInside, code, &settings->Smtp);
    writer.NextChild();
    WriteFtpServer(unit, kTraceInside, code, &settings->Ftp);
    writer.NextChild();
    WriteDatalogServer(unit, kTraceInside, code, &settings->Datalog);
    writer.NextChild();
    // The member names do not tell the roles: secondMap holds the clients and firstMap the
    // servers. The reader pairs them in the same way.
    WriteModbusClients(unit, kTraceInside, code, image->secondMap);
    writer.NextChild();
    WriteModbusServers(unit, kTraceInside, code, image->firstMap);
}

void WriteZoneContact(CInstruAcqUnit& unit, int kind, int code, const RecipientZone* zone, const char* name)
{
    // The last argument puts each CONTACT on one line; WriteZoneMessage passes false, so the
    // fields of a MESSAGE get lines of their own.
    WriteZone(unit, kind, code, CarteFilleBytes(zone), sizeof(RecipientZone), kTagZoneContact, name ? name : "ZONE_CONTACT",
              kContactLayout, true);
}

void WriteZoneMessage(CInstruAcqUnit& unit, int kind, int code, const MessageZone* zone, const char* name)
{
    WriteZone(unit, kind, code, CarteFilleBytes(zone), sizeof(MessageZone), kTagZoneMessage, name ? name : "ZONE_MESSAGE",
              kMessageLayout, false);
}

namespace {

// Common body of the SMTP, FTP and datalog writers. A null block leaves an empty element.
void WriteSettings(CInstruAcqUnit& unit, int kind, int code, const uint8_t* block, size_t size, int tag,
                   const char* name, std::span<const ElementField> fields)
{
    CElementWriter writer(unit, kind, code, name);
    if (!writer.IsOpen() || !block)
        return;
    // A block holding a secret is never compared nor stored: its copy would keep the secret.
    const bool secret = std::any_of(fields.begin(), fields.end(), [block](const ElementField& f) {
        // A password field that is empty or still filled with 0xFF does not count as set, so such
        // a block is compared as usual. The datalog table has no row with this flag.
        return f.flags == kFieldSecretSet && IsTextSet(block + f.offset, f.width);
    });
    // `secret` must be tested first, because WriteRepeatedIfSame stores the block when it differs;
    // the short circuit is what keeps that from happening.
    if (!secret && writer.WriteRepeatedIfSame(tag, block, size))
        return;
    WriteFields(writer, block, fields);
}

}  // namespace

void WriteSmtpServer(CInstruAcqUnit& unit, int kind, int code, const SmtpSettings* block, const char* name)
{
    // A null block may be passed: sizeof does not evaluate its operand, and WriteSettings tests
    // the pointer before using it.
    WriteSettings(unit, kind, code, CarteFilleBytes(block), sizeof *block, kTagSmtpServer, name ? name : "SMTP_SERVER",
                  kSmtpFields);
}

void WriteFtpServer(CInstruAcqUnit& unit, int kind, int code, const FtpSettings* block, const char* name)
{
    // The default names are not spelled alike (SMTP_SERVER, but FTP_SERVEUR and DTLG_SERVEUR), and
    // ReadProgCarteFilleElement expects exactly these spellings apart from case.
    WriteSettings(unit, kind, code, CarteFilleBytes(block), sizeof *block, kTagFtpServer, name ? name : "FTP_SERVEUR",
                  kFtpFields);
}

void WriteDatalogServer(CInstruAcqUnit& unit, int kind, int code, const DatalogSettings* block, const char* name)
{
    WriteSettings(unit, kind, code, CarteFilleBytes(block), sizeof *block, kTagDatalogServer, name ? name : "DTLG_SERVEUR",
                  kDatalogFields);
}

namespace {

// The entries of a map in ascending key, each on a new line one level deeper.
template <class Record, class WriteEntry>
void WriteModbusMap(CInstruAcqUnit& unit, int kind, int code, const CarteFilleMap<Record>* map, const char* name,
                    WriteEntry writeEntry)
{
    CElementWriter writer(unit, kind, code, name);
    // A missing map and an empty one both give an element without entries, so a reader cannot tell
    // them apart.
    if (!writer.IsOpen() || !map)
        return;
    writer.BeginChildren();
    for (const auto& [key, record] : *map) {
        // A null record has nothing to write, so its key is absent from the element and is lost on
        // a read.
        if (!record)
            continue;
        unit.Indent(true);
        writeEntry(*record);
        unit.Unindent(false);
    }
}

}  // namespace

void WriteModbusClients(CInstruAcqUnit& unit, int kind, int code, const CarteFilleClientMap* map, const char* name)
{
    // The map key is not written as such; ReadModbusClientsElement takes it from the BlockId of
    // the record it has read.
    WriteModbusMap(unit, kind, code, map, name ? name : "MODBUS_MAP_CLIENTS", [&](const ModbusClientRecord& record) {
        WriteInline(unit, code, "CliModbus", CarteFilleBytes(&record), kClientFields);
    });
}

void WriteModbusServers(CInstruAcqUnit& unit, int kind, int code, const CarteFilleServerMap* map, const char* name)
{
    WriteModbusMap(unit, kind, code, map, name ? name : "MODBUS_MAP_SERVEURS", [&](const ModbusServerRecord& record) {
        // The three fields have different writers, so there is no field table here: their names
        // and order must be kept in step by hand with ReadModbusServersElement.
        CElementWriter server(unit, kTraceInside, code, "ServModbus");
        unit.WriteByte(kTraceInside, code, record.Id, "ServId");
        const auto* label = reinterpret_cast<const char*>(record.Label);
        // The label may fill its whole array without a terminating zero, so strnlen bounds the
        // length by the size of the array.
        unit.WriteString(kTraceInside, code, std::string_view(label, strnlen(label, sizeof record.Label)), "ServLbl");
        unit.WriteText(kTraceInside, code, DottedAddress(record.Address), "ServIP");
    });
}

void WriteZoneLabel(CInstruAcqUnit& unit, int kind, int code, const uint8_t* table, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "ZONE_LABEL");
    // The table is compared as a whole over kSize bytes, so one changed label or check word brings
    // out every section again.
    if (!writer.IsOpen() || !table || writer.WriteRepeatedIfSame(kTagZoneLabel, table, CFctLabelTable::kSize))
        return;
    writer.NextChild();
    {
        // The inner braces end this writer before lblLog begins; without them the following
        // sections would be nested inside lblEvent.
        CElementWriter events(unit, kTraceInside, code, "lblEvent");
        const uint8_t* first = table + GetLabelSectionOffset(kLabelEvent, 0);
        for (int e = 0; e < kLabelEventEntries; ++e) {
            events.NextChild();
            CElementWriter entry(unit, kTraceInside, code, "LABEL_EVENT");
            for (int part = 0; part < kLabelRecordsPerEvent; ++part) {
                entry.NextChild();
                // The records of an event lie side by side: with three per event, part 1 of event
                // 2 is record 2 * 3 + 1 = 7. A count of 1 gives each part element a single LABEL
                // child.
                WriteLabels(unit, code, first + (e * kLabelRecordsPerEvent + part) * kLabelRecordBytes, 1,
                            kEventParts[part]);
            }
        }
    }
    writer.NextChild();
    WriteLabels(unit, code, table + GetLabelSectionOffset(kLabelDatalog, 0), 24, "lblLog");
    for (unsigned com = 0; com < kLabelPortCount; ++com) {
        for (const ComSection& section : kComSections) {
            writer.NextChild();
            // Port 2 turns lblXBINCOM%1 into lblXBINCOM2. The byte array is a named variable so
            // that the pointer from constData stays valid during the call.
            const QByteArray sectionName = QString::fromLatin1(section.format).arg(com).toLatin1();
            WriteLabels(unit, code, table + GetLabelSectionOffset(section.type, com), section.records,
                        sectionName.constData());
        }
    }
    writer.NextChild();
    uint16_t check;
    // Copied with memcpy because the table is a plain byte array, with no promise that the word is
    // aligned.
    std::memcpy(&check, table + CFctLabelTable::kWordOffset, 2);
    unit.WriteUShort(kTraceInside, code, check, "lblChk");
}

// --- Readers ----------------------------------------------------------------------------------

bool ReadProgCarteFilleElement(const pugi::xml_node& node, CarteFilleData& image)
{
    const std::vector<pugi::xml_node> c = ChildNodes(node);
    auto* settings = reinterpret_cast<SettingsZone*>(image.paramCF);
    // Stand in for maps the image does not have. Entries are then read into these locals and make
    // the read fail, since they could not be kept; an element without entries is accepted.
    CarteFilleClientMap noClients;
    CarteFilleServerMap noServers;
    // The chain runs from left to right: the count of 7 guards the indexes, and each name is
    // checked before its reader touches the image. Zones read before a failure stay changed.
    return c.size() == 7 && IsElementNamed(c[0], "ZONE_CONTACT") &&
           ReadZoneContactElement(c[0], *reinterpret_cast<RecipientZone*>(image.contacts)) &&
           IsElementNamed(c[1], "ZONE_MESSAGE") &&
           ReadZoneMessageElement(c[1], *reinterpret_cast<MessageZone*>(image.messages)) &&
           IsElementNamed(c[2], "SMTP_SERVER") && ReadSmtpServerElement(c[2], settings->Smtp) &&
           IsElementNamed(c[3], "FTP_SERVEUR") && ReadFtpServerElement(c[3], settings->Ftp) &&
           IsElementNamed(c[4], "DTLG_SERVEUR") && ReadDatalogServerElement(c[4], settings->Datalog) &&
           IsElementNamed(c[5], "MODBUS_MAP_CLIENTS") &&
           ReadModbusClientsElement(c[5], image.secondMap ? *image.secondMap : noClients) &&
           (image.secondMap || noClients.empty()) && IsElementNamed(c[6], "MODBUS_MAP_SERVEURS") &&
           ReadModbusServersElement(c[6], image.firstMap ? *image.firstMap : noServers) &&
           (image.firstMap || noServers.empty());
}

bool ReadZoneContactElement(const pugi::xml_node& node, RecipientZone& zone)
{
    // The 2 stands for the head and the check word around the records. z[0] is the NbContact just
    // read from the scenario, not the value the zone held before.
    return ReadZone(node, CarteFilleBytes(&zone), kContactLayout, kCarteFilleRecipients + 2,
                    [](const uint8_t* z) { return static_cast<size_t>(z[0]); });
}

bool ReadZoneMessageElement(const pugi::xml_node& node, MessageZone& zone)
{
    // The limit is a constant here, because the head of this zone is an index of bytes and not a
    // count.
    return ReadZone(node, CarteFilleBytes(&zone), kMessageLayout, kCarteFilleMessages + 2,
                    [](const uint8_t*) { return static_cast<size_t>(kCarteFilleMessages); });
}

bool ReadSmtpServerElement(const pugi::xml_node& node, SmtpSettings& block)
{
    return ReadFieldElement(node, CarteFilleBytes(&block), kSmtpFields);
}

bool ReadFtpServerElement(const pugi::xml_node& node, FtpSettings& block)
{
    return ReadFieldElement(node, CarteFilleBytes(&block), kFtpFields);
}

bool ReadDatalogServerElement(const pugi::xml_node& node, DatalogSettings& block)
{
    return ReadFieldElement(node, CarteFilleBytes(&block), kDatalogFields);
}

bool ReadModbusClientsElement(const pugi::xml_node& node, CarteFilleClientMap& map)
{
    // The former entries go even if the read then fails; after a failure the map holds the entries
    // read before the bad one.
    map.clear();
    for (const pugi::xml_node& child : ChildNodes(node)) {
        auto record = std::make_unique<ModbusClientRecord>();
        if (!IsElementNamed(child, "CliModbus") || !ReadFieldElement(child, CarteFilleBytes(record.get()), kClientFields))
            return false;
        const uint32_t key = record->BlockId;
        // A second record with the same BlockId replaces the first without an error.
        map[key] = std::move(record);
    }
    return true;
}

bool ReadModbusServersElement(const pugi::xml_node& node, CarteFilleServerMap& map)
{
    map.clear();
    for (const pugi::xml_node& child : ChildNodes(node)) {
        auto record = std::make_unique<ModbusServerRecord>();
        const std::vector<pugi::xml_node> c = ChildNodes(child);
        // The count of three is tested before c[0] to c[2] are used; the tests must stay in this
        // order.
        if (!IsElementNamed(child, "ServModbus") || c.size() != 3 || !IsElementNamed(c[0], "ServId") ||
            !ReadUInt8(c[0], record->Id) || !IsElementNamed(c[1], "ServLbl") ||
            !ReadTextField(c[1], record->Label, sizeof record->Label) || !IsElementNamed(c[2], "ServIP"))
            return false;
        // A valid address has at most 4 * 3 + 3 = 15 characters, so a text cut at 16 is still too
        // long to pass as valid. A bad address does not fail the read: the record is kept with
        // Address 0.
        record->Address = ParseDottedAddress(ElementText(c[2]).left(16));
        const uint32_t key = record->Id;
        map[key] = std::move(record);
    }
    return true;
}

bool ReadZoneLabelElement(const pugi::xml_node& node, uint8_t* table)
{
    const std::vector<pugi::xml_node> c = ChildNodes(node);
    // The 19 children are lblEvent, lblLog, 16 port sections (four kinds for each of four ports)
    // and lblChk. A change of kLabelPortCount or kComSections must also change this number and the
    // index 18 below, because c[k] is not checked against the size.
    if (c.size() != 19 || !IsElementNamed(c[0], "lblEvent"))
        return false;
    const std::vector<pugi::xml_node> events = ChildNodes(c[0]);
    // Checked before the loop, which indexes `events` up to kLabelEventEntries.
    if (events.size() != kLabelEventEntries)
        return false;
    uint8_t* eventFirst = table + GetLabelSectionOffset(kLabelEvent, 0);
    for (int e = 0; e < kLabelEventEntries; ++e) {
        const std::vector<pugi::xml_node> parts = ChildNodes(events[static_cast<size_t>(e)]);
        if (!IsElementNamed(events[static_cast<size_t>(e)], "LABEL_EVENT") || parts.size() != kLabelRecordsPerEvent)
            return false;
        for (int part = 0; part < kLabelRecordsPerEvent; ++part)
            if (!IsElementNamed(parts[static_cast<size_t>(part)], kEventParts[part]) ||
                !ReadLabelList(parts[static_cast<size_t>(part)],
                               eventFirst + (e * kLabelRecordsPerEvent + part) * kLabelRecordBytes, 1))
                return false;
    }
    if (!IsElementNamed(c[1], "lblLog") || !ReadLabelList(c[1], table + GetLabelSectionOffset(kLabelDatalog, 0), 24))
        return false;
    // Children 0 and 1 are done; k then moves on by one per section and ends at 18, the place of
    // lblChk.
    size_t k = 2;
    for (unsigned com = 0; com < kLabelPortCount; ++com) {
        for (const ComSection& section : kComSections) {
            // The section names are the one place compared with regard to case.
            const QByteArray name = QString::fromLatin1(section.format).arg(com).toLatin1();
            if (!IsElementNamedExactly(c[k], name.constData()) ||
                !ReadLabelList(c[k], table + GetLabelSectionOffset(section.type, com), section.records))
                return false;
            ++k;
        }
    }
    // The check word is the table's own: required, never taken.
    return IsElementNamed(c[18], "lblChk");
}

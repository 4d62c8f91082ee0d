/*
 * Keeps the configuration of a daughter board as three fixed-layout zones (recipients, messages,
 * settings) plus two maps of Modbus records, and moves it between this object, a controller image,
 * another object and a stream. The image path copies whole zones as bytes, whereas Serialize goes
 * field by field and accepts several stored forms. The recipient count, the sender index and the
 * sender fields of the messages depend on each other, so recipients are filled in first, then
 * messages, then the sender.
 */
#include "base/ProgCarteFille.h"

#include "base/BaseBuffer.h"
#include "base/BaseException.h"

#include "LoaderExchangeArea.h"

#include <algorithm>
#include <cstring>

namespace {

// This is the number written at the head of a stored configuration. A change to the stored fields
// needs a higher number and a constant like those below, so that Serialize can still tell the
// older forms apart.
constexpr std::uint16_t kSchema = 102;
constexpr std::uint16_t kFirstSchemaWithFlags = 100;
constexpr std::uint16_t kFirstSchemaWithModbus = 101;
constexpr std::uint16_t kFirstSchemaWithPeriodic = 102;
constexpr std::size_t kFtpPasswordEcho = 5;

// The rest of the field is zeroed. A text as long as the field or longer is cut to fit and leaves
// no terminating zero.
template <std::size_t N>
void SetText(std::uint8_t (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(N, std::strlen(text)));
}

// The length comes from the array type, so changing the size of a record field also changes the
// stored format.
template <std::size_t N>
void WriteField(CBaseBuffer& stream, const std::uint8_t (&field)[N])
{
    stream.WriteRaw(field, N);
}

void ReadBytes(CBaseBuffer& stream, void* destination, std::uint32_t count)
{
    // A field cut by the end of the data is a damaged file.
    stream.RequireBytes(count);
    stream.ReadRaw(destination, count);
}

template <std::size_t N>
void ReadField(CBaseBuffer& stream, std::uint8_t (&field)[N])
{
    ReadBytes(stream, field, N);
}

// Passes over the zero word that the writer puts before a group of fields or a message; its value
// is not checked.
void SkipWord(CBaseBuffer& stream)
{
    std::uint16_t word = 0;
    stream.ReadWord(word);
}

// Values of packed records are read through locals: a reference may not
// bind to a field that is not aligned.
std::uint32_t ReadU32(CBaseBuffer& stream)
{
    std::uint32_t value = 0;
    stream.ReadDword(value);
    return value;
}

std::uint16_t ReadU16(CBaseBuffer& stream)
{
    std::uint16_t value = 0;
    stream.ReadWord(value);
    return value;
}

bool ReadFlag(CBaseBuffer& stream)
{
    bool flag = false;
    stream.ReadBool(flag);
    return flag;
}

}  // namespace

// The fill must come before Kind is set, or it would overwrite it. A data-log slot gets 4 when
// logging to a file and 2 otherwise.
void InitMessageRecord(MessageRecord& record, bool datalogSlot, bool toFile)
{
    std::memset(&record, 0xFF, sizeof record);
    record.Kind = !datalogSlot ? kCarteFilleNone : (toFile ? 4 : 2);
}

CProgCarteFille::CProgCarteFille()
{
    ResetRecipients();
    for (int i = 0; i < kCarteFilleMessages; ++i)
        ClearMessage(i);
    m_messages.MessageCheck = 0xFFFF;

    std::memset(&m_settings.Smtp, 0xFF, sizeof m_settings.Smtp);
    FtpSettings& ftp = m_settings.Ftp;
    // 0xFF marks the host, login and password as unset, which HoldsPasswords relies on. The
    // timeout and port set next are padded with zeros instead.
    std::memset(&ftp, 0xFF, sizeof ftp);
    SetText(ftp.Timeout, "30");
    ftp.Mode = 0;
    SetText(ftp.Port, "21");
    ftp.Ssl = 0;
    DatalogSettings& datalog = m_settings.Datalog;
    std::memset(&datalog, 0, sizeof datalog);
    SetText(datalog.FileName, "vexaDataLogFile");
    // The two separators must differ, or a decimal comma would split a column: language 1 writes
    // 12.5 between commas, the others 12,5 between semicolons.
    datalog.ColumnSeparator = languageIndex == 1 ? ',' : ';';
    datalog.DecimalSeparator = languageIndex == 1 ? '.' : ',';
    datalog.Check = 0x00FF;
}

void CProgCarteFille::ResetRecipients()
{
    std::memset(&m_recipients, 0xFF, sizeof m_recipients);
    // The count is set after the fill, which would otherwise leave it at its highest value.
    m_recipients.RecipientCount = 0;
    for (RecipientRecord& recipient : m_recipients.Recipients)
        recipient.Status = kCarteFilleNone;
}

// An empty entry is marked in MessageSlots, where SetMessage stores the entry's own index for a
// used one. An index out of range is ignored.
void CProgCarteFille::ClearMessage(int index)
{
    if (index < 0 || index >= kCarteFilleMessages)
        return;
    m_messages.MessageSlots[index] = kCarteFilleNone;
    InitMessageRecord(m_messages.Messages[index], index >= kCarteFilleFirstDatalogSlot, datalogToFile == 1);
}

// The index is checked against the current recipient count, so the recipients must be in place
// first. With three recipients 0 to 2 are accepted, while 3 is ignored and the former sender
// stays; kCarteFilleNone is accepted at any count. The choice is then copied into each message
// that has a kind.
void CProgCarteFille::SetSmtpRecipient(std::uint8_t index)
{
    if (index != kCarteFilleNone && index >= m_recipients.RecipientCount)
        return;
    m_smtpRecipient = index;
    for (MessageRecord& message : m_messages.Messages) {
        if (message.Kind != kCarteFilleNone)
            message.SenderId = message.ReplyId = index;
    }
}

// The byte copies below move whole zones, so a size that differs from the image would overrun one
// side or leave part of it unset.
static_assert(sizeof(RecipientZone) == sizeof(CarteFilleData::contacts));
static_assert(sizeof(MessageZone) == sizeof(CarteFilleData::messages));
static_assert(sizeof(SettingsZone) == sizeof(CarteFilleData::paramCF));

// The Modbus maps of the image are not touched here; a caller that needs them has to fill them
// separately.
void CProgCarteFille::CopyZonesTo(CarteFilleData& image) const
{
    std::memcpy(image.contacts, &m_recipients, sizeof m_recipients);
    std::memcpy(image.messages, &m_messages, sizeof m_messages);
    std::memcpy(image.paramCF, &m_settings, sizeof m_settings);
}

void CProgCarteFille::SetFromImage(const CarteFilleData& image)
{
    // The image holds each zone as an array, so it is copied into a local record rather than read
    // in place through a cast.
    RecipientZone recipients;
    std::memcpy(&recipients, image.contacts, sizeof recipients);
    SetRecipients(recipients);
    MessageZone messages;
    std::memcpy(&messages, image.messages, sizeof messages);
    SetMessages(messages, true);
    SettingsZone settings;
    std::memcpy(&settings, image.paramCF, sizeof settings);
    SetSmtpSettings(settings.Smtp);
    SetFtpSettings(settings.Ftp);
    SetDatalogSettingsAsRead(settings.Datalog);
    // A map that the image does not have leaves the present one unchanged instead of emptying it.
    if (image.firstMap)
        SetModbusServers(*image.firstMap);
    if (image.secondMap)
        SetModbusBlocks(*image.secondMap);
}

void CProgCarteFille::Copy(const CProgCarteFille& other, bool takeSender)
{
    if (&other == this)
        return;
    SetRecipients(other.m_recipients);
    SetMessages(other.m_messages, takeSender);
    SetSmtpSettings(other.m_settings.Smtp);
    SetFtpSettings(other.m_settings.Ftp);
    SetDatalogSettings(other.m_settings.Datalog);
    // This has to follow the recipients, whose new count decides whether the index is accepted,
    // and the messages, into which it is written.
    SetSmtpRecipient(other.m_smtpRecipient);
    SetModbusBlocks(other.m_clients);
    SetModbusServers(other.m_servers);
}

bool CProgCarteFille::HoldsPasswords() const
{
    // An unset field is all 0xFF (as the controller leaves it) or empty.
    auto set = [](const std::uint8_t* field) { return field[0] != 0 && field[0] != 0xFF; };
    return set(m_settings.Smtp.Password) || set(m_settings.Ftp.Password);
}

// Loading ends in SetSmtpRecipient, which needs the recipient count and overwrites sender fields
// in the messages, so Serialize must have read both before it calls this.
void CProgCarteFille::SerializeSmtp(CBaseBuffer& stream)
{
    SmtpSettings& smtp = m_settings.Smtp;
    if (stream.IsStoring()) {
        stream.WriteWord(1);
        WriteField(stream, smtp.Server);
        stream.WriteByte(smtp.Auth);
        WriteField(stream, smtp.Login);
        WriteField(stream, smtp.Password);
        stream.WriteByte(m_smtpRecipient);
        WriteField(stream, smtp.TimeoutOrPort);
        return;
    }
    std::uint16_t form = 0;
    stream.ReadWord(form);
    ReadField(stream, smtp.Server);
    stream.ReadByte(smtp.Auth);
    ReadField(stream, smtp.Login);
    ReadField(stream, smtp.Password);
    // The leading word tells two layouts apart. Form 1 has the sender before the timeout; form 0
    // has the timeout first and then a byte that is dropped, leaving no sender.
    if (form != 0) {
        std::uint8_t sender = kCarteFilleNone;
        stream.ReadByte(sender);
        SetSmtpRecipient(sender);
        ReadField(stream, smtp.TimeoutOrPort);
    } else {
        ReadField(stream, smtp.TimeoutOrPort);
        std::uint8_t ignored = 0;
        stream.ReadByte(ignored);
        SetSmtpRecipient(kCarteFilleNone);
    }
}

// Storing and loading are two separate sequences that must match field by field, in order and
// width. Loading also accepts older forms, which end earlier, and settings they lack keep the
// values the object had.
void CProgCarteFille::Serialize(CBaseBuffer& stream)
{
    FtpSettings& ftp = m_settings.Ftp;
    DatalogSettings& datalog = m_settings.Datalog;
    if (stream.IsStoring()) {
        stream.WriteWord(kSchema);
        stream.WriteBool(datalogToFile != 0);
        stream.WriteBool(datalogPeriodic != 0);
        stream.WriteWord(0);
        // The limit keeps the loop inside the array and the count within what the loading side
        // accepts.
        const std::uint8_t count = std::min<std::uint8_t>(m_recipients.RecipientCount, kCarteFilleRecipients);
        stream.WriteByte(count);
        for (int i = 0; i < count; ++i) {
            const RecipientRecord& r = m_recipients.Recipients[i];
            WriteField(stream, r.Name);
            WriteField(stream, r.Phone);
            WriteField(stream, r.Email);
            stream.WriteByte(static_cast<std::uint8_t>(r.Status));
        }
        stream.WriteWord(0);
        WriteField(stream, m_messages.MessageSlots);
        // Every record is written, used or not, so no count is stored for the messages.
        for (const MessageRecord& m : m_messages.Messages) {
            stream.WriteWord(0);
            stream.WriteByte(static_cast<std::uint8_t>(m.Kind));
            stream.WriteByte(m.BlockNumber);
            stream.WriteByte(m.SenderId);
            stream.WriteByte(m.ReplyId);
            WriteField(stream, m.Destinations);
            WriteField(stream, m.Subject);
            WriteField(stream, m.Body);
        }
        stream.WriteWord(0);
        stream.WriteBool(datalogToFile != 0);
        SerializeSmtp(stream);
        stream.WriteWord(0);
        WriteField(stream, ftp.Host);
        WriteField(stream, ftp.Login);
        WriteField(stream, ftp.Password);
        WriteField(stream, ftp.Account);
        WriteField(stream, ftp.Timeout);
        stream.WriteByte(ftp.Mode);
        // The stored form has the start of the password here, not the port.
        stream.WriteRaw(ftp.Password, kFtpPasswordEcho);
        stream.WriteByte(ftp.Ssl);
        stream.WriteWord(0);
        WriteField(stream, datalog.FileName);
        stream.WriteByte(datalog.Channels1to8);
        stream.WriteByte(datalog.Channels9to16);
        stream.WriteByte(datalog.Channels17to24);
        stream.WriteDword(datalog.Period);
        stream.WriteByte(datalog.ColumnSeparator);
        stream.WriteByte(datalog.DecimalSeparator);
        stream.WriteWord(datalog.Check);
        stream.WriteDword(static_cast<std::uint32_t>(m_clients.size()));
        // The key is not stored, because loading files each record under its BlockId again.
        // Servers below do store their key, from which their Id is derived.
        for (const auto& [key, client] : m_clients) {
            stream.WriteDword(client->BlockId);
            stream.WriteDword(client->ServerId);
            stream.WriteDword(client->Address);
            stream.WriteDword(client->Quantity);
            stream.WriteDword(client->FunctionCode);
        }
        stream.WriteDword(static_cast<std::uint32_t>(m_servers.size()));
        for (const auto& [key, server] : m_servers) {
            stream.WriteDword(key);
            stream.WriteDword(server->Address);
            stream.WriteString(GetServerLabel(*server));
        }
        return;
    }

    std::uint16_t schema = 0;
    stream.ReadWord(schema);
    // The oldest form has no schema number and starts directly with the word skipped below. A
    // first word under 100, such as 0, is therefore put back so that SkipWord can consume it.
    const bool old = schema < kFirstSchemaWithFlags;
    if (old) {
        stream.UnreadWord();
    } else {
        datalogToFile = ReadFlag(stream) ? 1 : 0;
        if (schema >= kFirstSchemaWithPeriodic)
            datalogPeriodic = ReadFlag(stream) ? 1 : 0;
    }
    SkipWord(stream);
    std::uint8_t count = 0;
    stream.ReadByte(count);
    // The count is checked before the loop, which uses it to index a fixed array.
    if (count > kCarteFilleRecipients)
        ThrowBaseException(CBaseException::kUnexpectedData);
    m_recipients.RecipientCount = count;
    for (int i = 0; i < count; ++i) {
        RecipientRecord& r = m_recipients.Recipients[i];
        ReadField(stream, r.Name);
        ReadField(stream, r.Phone);
        ReadField(stream, r.Email);
        std::uint8_t status = 0;
        stream.ReadByte(status);
        // One byte of the status is stored, so the upper three keep what the record held:
        // 0xFFFFFFFF with a stored 2 becomes 0xFFFFFF02.
        r.Status = (r.Status & 0xFFFFFF00u) | status;
    }
    SkipWord(stream);
    ReadField(stream, m_messages.MessageSlots);
    for (MessageRecord& m : m_messages.Messages) {
        SkipWord(stream);
        std::uint8_t kind = 0;
        stream.ReadByte(kind);
        m.Kind = kind;
        stream.ReadByte(m.BlockNumber);
        stream.ReadByte(m.SenderId);
        stream.ReadByte(m.ReplyId);
        ReadField(stream, m.Destinations);
        ReadField(stream, m.Subject);
        ReadField(stream, m.Body);
    }
    if (!old) {
        SkipWord(stream);
        // The flag is stored twice, and this second copy is the one that stays.
        datalogToFile = ReadFlag(stream) ? 1 : 0;
    }
    SerializeSmtp(stream);
    if (old)
        return;
    SkipWord(stream);
    ReadField(stream, ftp.Host);
    ReadField(stream, ftp.Login);
    ReadField(stream, ftp.Password);
    ReadField(stream, ftp.Account);
    ReadField(stream, ftp.Timeout);
    stream.ReadByte(ftp.Mode);
    // These bytes go back over the start of the password they were copied from, so they leave it
    // unchanged. The port is not stored and keeps its value.
    ReadBytes(stream, ftp.Password, kFtpPasswordEcho);
    stream.ReadByte(ftp.Ssl);
    SkipWord(stream);
    ReadField(stream, datalog.FileName);
    stream.ReadByte(datalog.Channels1to8);
    stream.ReadByte(datalog.Channels9to16);
    stream.ReadByte(datalog.Channels17to24);
    datalog.Period = ReadU32(stream);
    stream.ReadByte(datalog.ColumnSeparator);
    stream.ReadByte(datalog.DecimalSeparator);
    datalog.Check = ReadU16(stream);
    // Schema 100 ends here: what follows is the next record of the project,
    // and the image keeps the Modbus maps it had.
    if (schema < kFirstSchemaWithModbus)
        return;

    std::uint32_t entries = 0;
    stream.ReadDword(entries);
    // The count is checked against the remaining data before the old map is cleared and before any
    // record is allocated.
    stream.RequireBytes(std::uint64_t{entries} * sizeof(ModbusClientRecord));
    m_clients.clear();
    for (std::uint32_t i = 0; i < entries; ++i) {
        auto client = std::make_unique<ModbusClientRecord>();
        client->BlockId = ReadU32(stream);
        client->ServerId = ReadU32(stream);
        client->Address = ReadU32(stream);
        client->Quantity = ReadU32(stream);
        client->FunctionCode = ReadU32(stream);
        // The move is just a cast until the assignment runs, so BlockId is still readable here. A
        // repeated id replaces the earlier record.
        m_clients[client->BlockId] = std::move(client);
    }
    // The size check below multiplies in 64 bits: 0x20000000 entries need 0x120000000 bytes, which
    // 32 bits would wrap to 0x20000000.
    stream.ReadDword(entries);
    // Key, address and at least an empty label.
    stream.RequireBytes(std::uint64_t{entries} * 9);
    m_servers.clear();
    for (std::uint32_t i = 0; i < entries; ++i) {
        auto server = std::make_unique<ModbusServerRecord>();
        std::uint32_t key = 0;
        QString label;
        stream.ReadDword(key);
        server->Address = ReadU32(stream);
        stream.ReadString(label);
        // Id keeps the low byte of the key, so key 5 gives Id 5.
        server->Id = static_cast<std::uint8_t>(key);
        SetServerLabel(*server, label);
        m_servers[key] = std::move(server);
    }
}

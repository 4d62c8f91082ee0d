// The e-mail, FTP and data-log settings of the daughter-board configuration
// as the communication pages exchange them, the Modbus maps as a whole, and
// the one form of a Modbus server's label.
#include "base/ProgCarteFille.h"

#include "CarteFilleText.h"
#include "LoaderExchangeArea.h"

#include <cstring>

namespace {

// Both arrays must have the same length N, which the template enforces. Bytes behind a terminating
// zero count too, so equal texts with different leftovers are reported as different.
template <std::size_t N>
bool Differs(const std::uint8_t (&a)[N], const std::uint8_t (&b)[N])
{
    return std::memcmp(a, b, N) != 0;
}

// The port lies in the first two bytes, low byte first: 0x4B, 0x02 gives 0x024B, which is 587.
std::uint16_t PortOf(const SmtpSettings& smtp)
{
    return static_cast<std::uint16_t>(smtp.TimeoutOrPort[0] | (smtp.TimeoutOrPort[1] << 8));
}

// Writes the byte order that PortOf reads back; the caller provides room for two bytes.
void PutU16(std::uint8_t* bytes, std::uint16_t value)
{
    bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

void CProgCarteFille::SetSmtpSettings(const SmtpSettings& record)
{
    // The reserved byte is the board's own.
    const std::uint8_t reserved = m_settings.Smtp.Reserved;
    m_settings.Smtp = record;
    m_settings.Smtp.Reserved = reserved;
}

// The plain copy has to come first, because it also overwrites the four bytes that then receive
// the port (0 and 1) and the timeout (2 and 3).
void CProgCarteFille::SetSmtpSettingsExtended(const SmtpSettings& record, std::uint16_t port, std::uint16_t timeout)
{
    SetSmtpSettings(record);
    PutU16(m_settings.Smtp.TimeoutOrPort, port);
    PutU16(m_settings.Smtp.TimeoutOrPort + 2, timeout);
}

// The caller's reserved byte is read before the copy and survives it, so the record must be
// initialised beforehand.
void CProgCarteFille::GetSmtpSettings(SmtpSettings& record) const
{
    const std::uint8_t reserved = record.Reserved;
    record = m_settings.Smtp;
    record.Reserved = reserved;
}

// Leaves out the reserved byte and the timeout and port bytes. Returns 1 on a difference, 0
// otherwise; CompareSmtpSettingsPort adds the port.
int CProgCarteFille::CompareSmtpSettings(const SmtpSettings& record) const
{
    const SmtpSettings& own = m_settings.Smtp;
    return Differs(own.Server, record.Server) || own.Auth != record.Auth || Differs(own.Login, record.Login) ||
                   Differs(own.Password, record.Password)
               ? 1
               : 0;
}

// Of the four timeout and port bytes just the first two are compared, so a change of the timeout
// alone still gives 0.
int CProgCarteFille::CompareSmtpSettingsPort(const SmtpSettings& record) const
{
    return CompareSmtpSettings(record) || PortOf(m_settings.Smtp) != PortOf(record) ? 1 : 0;
}

void CProgCarteFille::SetFtpSettings(const FtpSettings& record)
{
    m_settings.Ftp = record;
}

void CProgCarteFille::GetFtpSettings(FtpSettings& record) const
{
    record = m_settings.Ftp;
}

int CProgCarteFille::CompareFtpSettings(const FtpSettings& record) const
{
    const FtpSettings& own = m_settings.Ftp;
    return Differs(own.Host, record.Host) || Differs(own.Login, record.Login) ||
                   Differs(own.Password, record.Password) || Differs(own.Timeout, record.Timeout) ||
                   own.Mode != record.Mode || Differs(own.Port, record.Port) || own.Ssl != record.Ssl
               ? 1
               : 0;
}

void CProgCarteFille::SetDatalogSettings(const DatalogSettings& record)
{
    // The controller names the file itself.
    m_settings.Datalog = record;
    std::memset(m_settings.Datalog.FileName, 0, sizeof m_settings.Datalog.FileName);
}

// Keeps the file name that SetDatalogSettings would clear, for settings that must stay as they
// were read.
void CProgCarteFille::SetDatalogSettingsAsRead(const DatalogSettings& record)
{
    m_settings.Datalog = record;
}

void CProgCarteFille::GetDatalogSettings(DatalogSettings& record) const
{
    record = m_settings.Datalog;
}

// The file name takes part in the comparison. After SetDatalogSettings the own name is all zeros,
// so a record that carries a name differs from it.
int CProgCarteFille::CompareDatalogSettings(const DatalogSettings& record) const
{
    const DatalogSettings& own = m_settings.Datalog;
    return Differs(own.FileName, record.FileName) || own.Channels1to8 != record.Channels1to8 ||
                   own.Channels9to16 != record.Channels9to16 || own.Channels17to24 != record.Channels17to24 ||
                   own.Period != record.Period || own.ColumnSeparator != record.ColumnSeparator ||
                   own.DecimalSeparator != record.DecimalSeparator
               ? 1
               : 0;
}

void CProgCarteFille::ClearModbusServers()
{
    m_servers.clear();
}

void CProgCarteFille::ClearModbusBlocks()
{
    m_clients.clear();
}

// An empty map leaves the present servers untouched; ClearModbusServers is the way to remove them.
void CProgCarteFille::SetModbusServers(const std::map<std::uint32_t, std::unique_ptr<ModbusServerRecord>>& servers)
{
    if (!servers.empty())
        CopyCarteFilleMap(servers, m_servers);
}

// Same rule as for the servers: emptying the blocks takes ClearModbusBlocks.
void CProgCarteFille::SetModbusBlocks(const std::map<std::uint32_t, std::unique_ptr<ModbusClientRecord>>& clients)
{
    if (!clients.empty())
        CopyCarteFilleMap(clients, m_clients);
}

// The limit is the full width of the field, unlike the recipients' texts, which give up one byte
// for a terminating zero.
void SetServerLabel(ModbusServerRecord& record, QStringView text)
{
    carte_fille_text::Write(record.Label, sizeof record.Label, text, sizeof record.Label);
}

QString GetServerLabel(const ModbusServerRecord& record)
{
    return carte_fille_text::Read(record.Label);
}

/*
 * Converts the serial Modbus and GPRS settings between the raw bytes of the configuration table
 * and the records the pages edit, and supplies starting values for the GPRS page. Reading and
 * writing go through the same offsets, so both directions must change together. Texts sit in
 * fixed-size fields in code page 1252, padded with zeros. Nothing here checks the table pointer or
 * its length, so the caller must pass a complete table.
 */
#include "config/CommSettingsRecords.h"

#include <algorithm>
#include <cstring>

#include "app/BaseRessources.h"
#include "platform/CodePage1252Qt.h"
#include "platform/Registry.h"

namespace {

// N comes from the record's array, so the record's declaration fixes how many table bytes are
// moved; changing its size would shift into the neighbouring field.
template <std::size_t N>
void ReadField(std::array<char, N>& field, const std::uint8_t* at)
{
    std::memcpy(field.data(), at, N);
}

template <std::size_t N>
void WriteField(std::uint8_t* at, const std::array<char, N>& field)
{
    std::memcpy(at, field.data(), N);
}

}  // namespace

QString FixedFieldText(const char* field, std::size_t size)
{
    // A field filled to its last byte has no terminator, so the search stops at size: four bytes
    // 1234 give "1234", while 12 followed by two zeros gives "12".
    const std::size_t length = std::find(field, field + size, '\0') - field;
    return k52::platform::DecodeCp1252(QByteArrayView(field, static_cast<qsizetype>(length)));
}

void SetFixedFieldText(char* field, std::size_t size, const QString& text)
{
    const QByteArray bytes = k52::platform::EncodeCp1252(text);
    // Clearing first keeps the tail of a longer former text out of the field. The copy is cut at
    // size, counted in encoded bytes, and a text that fills the field gets no terminator.
    std::memset(field, 0, size);
    std::memcpy(field, bytes.constData(), std::min<std::size_t>(size, static_cast<std::size_t>(bytes.size())));
}

ModbusSerialSettings ModbusSettingsFromTable(const std::uint8_t* table, bool hasExchangeBlocks, bool hasClientBlocks)
{
    ModbusSerialSettings settings;
    settings.enabled = table[kCommModbusEnabled];
    settings.slaveAddress = table[kCommModbusAddress];
    settings.speedIndex = table[kCommModbusSpeed];
    settings.stopBits = table[kCommModbusStopBits];
    settings.parity = table[kCommModbusParity];
    // One byte carries two settings: bit 0 the mode, bit 7 the master flag. 0x81 gives mode 1 and
    // master 1.
    settings.mode = table[kCommModbusMode] & 1;
    settings.master = (table[kCommModbusMode] >> 7) & 1;
    settings.timeout = table[kCommModbusTimeout];
    // These two flags come from the caller, not from the table, and are not written back.
    settings.hasExchangeBlocks = hasExchangeBlocks ? 1 : 0;
    settings.hasClientBlocks = hasClientBlocks ? 1 : 0;
    return settings;
}

void ModbusSettingsToTable(std::uint8_t* table, const ModbusSerialSettings& settings)
{
    table[kCommModbusEnabled] = static_cast<std::uint8_t>(settings.enabled);
    table[kCommModbusAddress] = settings.slaveAddress;
    table[kCommModbusSpeed] = settings.speedIndex;
    table[kCommModbusStopBits] = settings.stopBits;
    table[kCommModbusParity] = settings.parity;
    // Bits 1 to 6 are written as zero; master 1 with mode 0 gives 0x80.
    table[kCommModbusMode] = static_cast<std::uint8_t>((settings.mode & 1) | ((settings.master & 1) << 7));
    table[kCommModbusTimeout] = settings.timeout;
}

GprsSettings GprsSettingsFromTable(const std::uint8_t* table)
{
    // The GPRS offsets count from the communication area, whereas the Modbus ones index the table
    // directly.
    const std::uint8_t* area = table + kCommArea;
    GprsSettings settings;
    settings.present = 1;
    ReadField(settings.apn, area + kGprsApn);
    ReadField(settings.pin, area + kGprsPin);
    ReadField(settings.login, area + kGprsLogin);
    ReadField(settings.password, area + kGprsPassword);
    ReadField(settings.smsServer, area + kGprsSmsServer);
    return settings;
}

void GprsSettingsToTable(std::uint8_t* table, const GprsSettings& settings)
{
    std::uint8_t* area = table + kCommArea;
    WriteField(area + kGprsApn, settings.apn);
    WriteField(area + kGprsPin, settings.pin);
    WriteField(area + kGprsLogin, settings.login);
    WriteField(area + kGprsPassword, settings.password);
    WriteField(area + kGprsSmsServer, settings.smsServer);
}

GprsPageDefaults ReadGprsPageDefaults()
{
    GprsPageDefaults defaults{QStringLiteral("9472"), QStringLiteral("Tyrnwkqzvbhxmlse"), QStringLiteral("+0000000000000"),
                              QStringLiteral("apn.example"), QStringLiteral("user")};
    const CBaseRessources* ressources = GetBaseRessources();
    // One non-empty name is enough to read the registry; with neither, the built-in values are
    // returned. Each of them is also handed to its own registry read as the default.
    if (!ressources || (ressources->GetCompanyName().isEmpty() && ressources->GetProductName().isEmpty()))
        return defaults;
    const k52::platform::Registry registry(ressources->GetCompanyName(), ressources->GetProductName(),
                                           QStringLiteral("1.4"));
    const QString section = QStringLiteral("GPRS");
    defaults.pin = registry.GetString(section, QStringLiteral("PinCode"), defaults.pin);
    defaults.password = registry.GetString(section, QStringLiteral("Password"), defaults.password);
    defaults.smsServer = registry.GetString(section, QStringLiteral("SmsServer"), defaults.smsServer);
    defaults.apn = registry.GetString(section, QStringLiteral("Apn"), defaults.apn);
    defaults.login = registry.GetString(section, QStringLiteral("Login"), defaults.login);
    return defaults;
}

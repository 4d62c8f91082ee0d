// The records the communication pages exchange with the program's
// configuration table (the first 847 bytes the communication command edits):
// the serial Modbus interface, the GSM/GPRS access and the remote-access
// service. Texts are fixed 8-bit fields, zero-filled, not terminated.
#pragma once

#include <array>
#include <cstdint>

#include <QString>

struct ModbusSerialSettings {
    std::int32_t enabled = 0;
    std::uint8_t slaveAddress = 1;
    std::uint8_t speedIndex = 3;
    std::uint8_t stopBits = 1;
    std::uint8_t parity = 2;  // 0 even, 1 odd, 2 none
    std::uint8_t mode = 0;    // 0 RTU, 1 ASCII
    std::int32_t hasExchangeBlocks = 0;
    std::int32_t master = 0;
    std::int32_t hasClientBlocks = 0;
    std::uint8_t timeout = 1;  // seconds
};

struct GprsSettings {
    std::int32_t present = 0;
    std::array<char, 4> pin{};
    std::array<char, 15> smsServer{};
    std::array<char, 25> apn{};
    std::array<char, 16> login{};
    std::array<char, 16> password{};
};

struct TslaSettings {
    std::int32_t present = 0;
    std::array<char, 4> pin{};
    std::array<char, 15> apn{};
    std::uint8_t urlIndex = 0;
    std::array<char, 4> comPort{};
    std::array<char, 16> login{};
    std::array<char, 16> password{};
};

// Byte positions in the configuration table.
inline constexpr std::size_t kCommModbusTimeout = 346;
inline constexpr std::size_t kCommModbusEnabled = 559;
inline constexpr std::size_t kCommModbusSpeed = 560;
inline constexpr std::size_t kCommModbusStopBits = 561;
inline constexpr std::size_t kCommModbusParity = 562;
inline constexpr std::size_t kCommModbusMode = 563;
inline constexpr std::size_t kCommModbusAddress = 566;
inline constexpr std::size_t kCommArea = 567;
// In the communication area of a GPRS controller.
inline constexpr std::size_t kGprsApn = 0;
inline constexpr std::size_t kGprsPin = 25;
inline constexpr std::size_t kGprsLogin = 29;
inline constexpr std::size_t kGprsPassword = 45;
inline constexpr std::size_t kGprsSmsServer = 77;

ModbusSerialSettings ModbusSettingsFromTable(const std::uint8_t* table, bool hasExchangeBlocks, bool hasClientBlocks);
void ModbusSettingsToTable(std::uint8_t* table, const ModbusSerialSettings& settings);
GprsSettings GprsSettingsFromTable(const std::uint8_t* table);
void GprsSettingsToTable(std::uint8_t* table, const GprsSettings& settings);

// A fixed field's text (up to its first zero) and back (cut, zero-filled).
template <std::size_t N>
QString FieldText(const std::array<char, N>& field);
template <std::size_t N>
void SetFieldText(std::array<char, N>& field, const QString& text);
QString FixedFieldText(const char* field, std::size_t size);
void SetFixedFieldText(char* field, std::size_t size, const QString& text);

template <std::size_t N>
QString FieldText(const std::array<char, N>& field)
{
    return FixedFieldText(field.data(), N);
}
template <std::size_t N>
void SetFieldText(std::array<char, N>& field, const QString& text)
{
    SetFixedFieldText(field.data(), N, text);
}

// What the GSM/GPRS and remote-access pages show before a program's values
// reach them: the workshop's settings, with our authored placeholders.
struct GprsPageDefaults {
    QString pin;
    QString password;
    QString smsServer;
    QString apn;
    QString login;
};
GprsPageDefaults ReadGprsPageDefaults();

// The 37-byte settings block of an extension: which family of settings a
// reference has, its defaults and its summary texts.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

inline constexpr int kDevSettingsSize = 37;
using DevSettingsBlock = std::array<std::uint8_t, kDevSettingsSize>;

bool IsModbusExtensionAt2(const QString& reference);
bool IsModbusExtensionAt3(const QString& reference);
bool IsAnalogExtension(const QString& reference);
bool IsEthernetExtensionAt2(const QString& reference);
bool IsEthernetExtensionAt3(const QString& reference);

// Clears the block and writes the default settings of the reference's family.
void SetDefaultSettings(const QString& reference, DevSettingsBlock& settings);

// The baud rates of the serial Modbus block's byte 1, in the order the
// configuration page lists them: the code and its text.
struct DevBaudRate {
    std::uint8_t code;
    const char* text;
};
inline constexpr std::array<DevBaudRate, 8> kDevBaudRates{{{0x01, "57600"},
                                                          {0x10, "38400"},
                                                          {0x02, "28800"},
                                                          {0x11, "19200"},
                                                          {0x12, "9600"},
                                                          {0x13, "4800"},
                                                          {0x14, "2400"},
                                                          {0x15, "1200"}}};

// The texts of the serial Modbus settings; empty for a code outside its table.
QString GetLineModeText(std::uint8_t code);
QString GetBaudRateText(std::uint8_t code);
QString GetParityText(std::uint8_t code);
QString GetSlaveAddressText(std::uint8_t address);

QString FormatModbusSettings(const DevSettingsBlock& settings);
QString FormatAnalogSettings(const DevSettingsBlock& settings);
QString FormatEthernetSettings(const DevSettingsBlock& settings);
// The summary by the reference's family; "Pas de paramètres" for the others.
QString FormatSettingsSummary(const QString& reference, const DevSettingsBlock& settings);

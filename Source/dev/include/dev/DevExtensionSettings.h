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

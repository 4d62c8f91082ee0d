// A controller's network settings as the Ethernet dialogs edit them, read
// from and written to the controller's configuration table over the session
// without document, and exchanged with the program's own configuration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <QString>

class IConnexionLoader;

// Addresses hold the first octet in the most significant byte.
struct EthernetSettings {
    std::uint32_t modeByte = 0;
    std::uint32_t clientMode = 0;
    QString name;
    std::uint32_t clockRef = 0;
    std::uint32_t loadInController = 0;
    std::uint32_t addressMode = 0;  // 0 DHCP, 1 static
    std::uint32_t ipAddress = 0;
    std::uint32_t subnetMask = 0;
    std::uint32_t gateway = 0;
    std::uint32_t peerAddressSet = 0;
    std::uint32_t peerAddress = 0;
    std::uint16_t timeout = 0;  // minutes
    std::uint32_t labelChangeFlag = 0;
};

// Offsets in the configuration table (and in the program's own copy).
inline constexpr std::size_t kEthLabelChangeFlagOffset = 477;
inline constexpr std::size_t kEthNewLabelOffset = 478;
inline constexpr std::size_t kEthLabelBytes = 18;
inline constexpr std::size_t kEthGprsDiagnosticOffset = 498;
inline constexpr std::size_t kEthBlockOffset = 567;
inline constexpr std::size_t kEthBlockBytes = 40;
inline constexpr std::size_t kEthCurrentAddressOffset = 767;
inline constexpr std::size_t kEthCurrentMaskOffset = 771;
inline constexpr std::size_t kEthCurrentGatewayOffset = 775;
inline constexpr std::size_t kEthCurrentModeOffset = 779;
inline constexpr std::size_t kEthStatusOffset = 783;
inline constexpr std::size_t kEthStatusBytes = 37;
// What ReadTcpIpDiagnostic fills: three addresses, a gap, the status bytes.
inline constexpr std::size_t kTcpIpDiagnosticBytes = 16 + kEthStatusBytes;

// Offsets inside the Ethernet block.
inline constexpr std::size_t kEthBlockRole = 18;
inline constexpr std::size_t kEthBlockClockRef = 19;
inline constexpr std::size_t kEthBlockAddressMode = 20;
inline constexpr std::size_t kEthBlockAddress = 21;
inline constexpr std::size_t kEthBlockMask = 25;
inline constexpr std::size_t kEthBlockGateway = 29;
inline constexpr std::size_t kEthBlockPeer = 33;
inline constexpr std::size_t kEthBlockTimeout = 37;
inline constexpr std::size_t kEthBlockLoadInController = 39;

// The TCP/IP diagnostic page's values before a read.
EthernetSettings DiagnosticPageDefaults();

// A label the controller can hold: at most 18 characters of the
// Windows-1252 table, no control characters.
bool IsValidControllerLabel(const QString& name);

// Through the given loader; `closeSession` runs after a successful write.
int ReadEthernetConfig(EthernetSettings& settings, IConnexionLoader& loader);
int WriteEthernetConfig(const EthernetSettings& settings, IConnexionLoader& loader,
                        const std::function<void()>& closeSession);
int ReadTcpIpDiagnostic(std::uint8_t* destination, IConnexionLoader& loader);
// Through the session without document.
int ReadEthernetConfig(EthernetSettings& settings);
int WriteEthernetConfig(const EthernetSettings& settings);
int ReadTcpIpDiagnostic(std::uint8_t* destination);

// Everything but `loadInController` and `labelChangeFlag`.
void CopyEthernetSettings(EthernetSettings& destination, const EthernetSettings& source);

// `part` 0: the addressing group; 1: the Modbus group; other: both.
EthernetSettings& EthernetSettingsFromProg(EthernetSettings& settings, const std::uint8_t* block, int part);
const EthernetSettings& EthernetSettingsToProg(std::uint8_t* block, const EthernetSettings& settings, int part);

/*
 * Converts Ethernet settings between the EthernetSettings structure, the controller's
 * configuration table and the settings block of a program. Live reads and writes go through the
 * loader and fetch the whole table first; a write patches that copy, sends it back and then closes
 * the session through a callback. The overloads without a loader argument take the one of the
 * session manager's null key. The two program functions work on memory alone, and their role byte
 * has the opposite sense to the table's.
 */
#include "connexion/EthernetSettings.h"

#include <vector>

#include "LoaderExchangeArea.h"
#include "base/BaseUserInteraction.h"
#include "connexion/ConnexionLoader.h"
#include "connexion/IPv4.h"
#include "connexion/SessionComm.h"
#include "platform/CodePage1252Qt.h"

namespace {

constexpr std::uint32_t kEthernetDestination = CSessionComm::kOwnController;
// These offsets count from the start of the whole table, whereas the kEthBlock constants count
// from the start of the Ethernet block.
constexpr std::size_t kRoleOffset = kEthBlockOffset + kEthBlockRole;
constexpr std::size_t kPeerOffset = kEthBlockOffset + kEthBlockPeer;
constexpr std::size_t kTimeoutOffset = kEthBlockOffset + kEthBlockTimeout;
// Set when the configured values of the block are to be taken.
constexpr std::size_t kApplyFlagOffset = 606;

// The most significant byte comes first: C0 A8 00 01 gives 0xC0A80001, which is 192.168.0.1.
std::uint32_t BigEndian(const std::uint8_t* bytes)
{
    return IPv4FromBytes(bytes, 0);
}

void PutBigEndian(std::uint8_t* bytes, std::uint32_t value)
{
    bytes[0] = static_cast<std::uint8_t>(value >> 24);
    bytes[1] = static_cast<std::uint8_t>(value >> 16);
    bytes[2] = static_cast<std::uint8_t>(value >> 8);
    bytes[3] = static_cast<std::uint8_t>(value);
}

// The low byte comes first, unlike the addresses: 0A 00 gives 10.
std::uint16_t Little16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

void PutLittle16(std::uint8_t* bytes, std::uint16_t value)
{
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

// The bridge copies the loader's whole table both ways.
std::vector<std::uint8_t> ReadTable(IConnexionLoader& loader, bool& done)
{
    // Sized for the full table before the call, because the loader writes straight into this
    // memory.
    std::vector<std::uint8_t> table(kConfigurationTableBytes, 0);
    std::int32_t code = 0;
    done = loader.ReadTabConf(kEthernetDestination, table.data(), &code) != 0;
    return table;
}

void ShowError()
{
    MessageBoxText(QStringLiteral("Error"), kBaseMbOk);
}

IConnexionLoader* SessionLoader()
{
    // Asking with the null key also makes it the manager's current key, so a session held under
    // another key is closed by this call.
    return GetGestSessionComm()->GetDllChargeur(nullptr);
}

}  // namespace

EthernetSettings DiagnosticPageDefaults()
{
    EthernetSettings settings;
    settings.timeout = 10;
    settings.labelChangeFlag = 2;
    return settings;
}

// Accepts a label that fits the field, holds no control character and survives the controller's
// code page. An empty name passes.
bool IsValidControllerLabel(const QString& name)
{
    if (name.size() > static_cast<qsizetype>(kEthLabelBytes))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    // A character that code page 1252 lacks, such as a Greek omega, comes back different or
    // missing, so comparing the round trip finds it.
    return k52::platform::DecodeCp1252(k52::platform::EncodeCp1252(name)) == name;
}

// Returns 0 and leaves the settings untouched when the table can't be read, else 1.
int ReadEthernetConfig(EthernetSettings& settings, IConnexionLoader& loader)
{
    bool done = false;
    const std::vector<std::uint8_t> table = ReadTable(loader, done);
    if (!done)
        return 0;
    settings.modeByte = table[kRoleOffset];
    // In the table a role byte of 0 means client; any other value gives clientMode 0.
    settings.clientMode = table[kRoleOffset] == 0 ? 1 : 0;
    settings.clockRef = table[kEthBlockOffset + kEthBlockClockRef];
    settings.addressMode = table[kEthCurrentModeOffset];
    // Mode, address, mask and gateway are read from the current-value offsets, while
    // WriteEthernetConfig stores them in the configured block.
    settings.ipAddress = BigEndian(&table[kEthCurrentAddressOffset]);
    settings.subnetMask = BigEndian(&table[kEthCurrentMaskOffset]);
    settings.gateway = BigEndian(&table[kEthCurrentGatewayOffset]);
    settings.peerAddress = BigEndian(&table[kPeerOffset]);
    if (settings.peerAddress != 0)
        settings.peerAddressSet = 1;
    settings.timeout = Little16(&table[kTimeoutOffset]);
    settings.labelChangeFlag = table[kEthLabelChangeFlagOffset];
    std::size_t length = 0;
    // A label that fills the field has no zero byte after it, so the field's length must end the
    // search too.
    while (length < kEthLabelBytes && table[kEthBlockOffset + length] != 0)
        ++length;
    // Trimming takes off the spaces with which WriteEthernetConfig pads a short label.
    settings.name =
        k52::platform::DecodeCp1252(QByteArrayView(reinterpret_cast<const char*>(&table[kEthBlockOffset]), length)).trimmed();
    return 1;
}

// Returns 1 once the loader has taken the table. An invalid name returns 0 without a message,
// whereas a failed read or write shows the error box first.
int WriteEthernetConfig(const EthernetSettings& settings, IConnexionLoader& loader,
                        const std::function<void()>& closeSession)
{
    // A longer or foreign name would overrun the field or change in the
    // controller: refused before anything is read or written.
    if (!IsValidControllerLabel(settings.name))
        return 0;
    bool done = false;
    // The table goes back whole, so it must start from the controller's own contents: the bytes
    // not set below return as they were read.
    std::vector<std::uint8_t> table = ReadTable(loader, done);
    if (!done) {
        ShowError();
        return 0;
    }
    std::uint8_t* block = &table[kEthBlockOffset];
    // The raw modeByte is stored, not clientMode, which has the opposite sense in this table.
    block[kEthBlockRole] = static_cast<std::uint8_t>(settings.modeByte);
    block[kEthBlockClockRef] = static_cast<std::uint8_t>(settings.clockRef);
    block[kEthBlockAddressMode] = static_cast<std::uint8_t>(settings.addressMode);
    PutBigEndian(block + kEthBlockAddress, settings.ipAddress);
    PutBigEndian(block + kEthBlockMask, settings.subnetMask);
    PutBigEndian(block + kEthBlockGateway, settings.gateway);
    PutBigEndian(block + kEthBlockPeer, settings.peerAddress);
    PutLittle16(block + kEthBlockTimeout, settings.timeout);
    table[kApplyFlagOffset] = 1;
    // Raised on every write, whatever labelChangeFlag the settings carry.
    table[kEthLabelChangeFlagOffset] = 1;
    QByteArray label = k52::platform::EncodeCp1252(settings.name);
    // The label is padded with spaces to the full field, so no bytes of a longer earlier label
    // remain. The name check above keeps the count from going negative.
    label.append(QByteArray(static_cast<qsizetype>(kEthLabelBytes) - label.size(), ' '));
    std::copy(label.begin(), label.end(), table.begin() + kEthNewLabelOffset);
    std::int32_t code = 0;
    // After a failed write the function leaves before the callback, so the session is not closed.
    if (!loader.WriteTabConf(kEthernetDestination, table.data(), &code)) {
        ShowError();
        return 0;
    }
    // The callback may be empty; calling an empty std::function would throw.
    if (closeSession)
        closeSession();
    return 1;
}

// Fills the destination with the address at 0, the mask at 4, the gateway at 8 and the status
// bytes from 16. Bytes 12 to 15 are not written, and the buffer must hold 16 + kEthStatusBytes. On
// failure nothing is written.
int ReadTcpIpDiagnostic(std::uint8_t* destination, IConnexionLoader& loader)
{
    bool done = false;
    const std::vector<std::uint8_t> table = ReadTable(loader, done);
    if (!done)
        return 0;
    std::copy_n(&table[kEthCurrentAddressOffset], 4, destination);
    std::copy_n(&table[kEthCurrentMaskOffset], 4, destination + 4);
    std::copy_n(&table[kEthCurrentGatewayOffset], 4, destination + 8);
    std::copy_n(&table[kEthStatusOffset], kEthStatusBytes, destination + 16);
    return 1;
}

int ReadEthernetConfig(EthernetSettings& settings)
{
    IConnexionLoader* loader = SessionLoader();
    // Without a loader the result is 0, the same as for a failed read, and no message appears.
    return loader ? ReadEthernetConfig(settings, *loader) : 0;
}

int WriteEthernetConfig(const EthernetSettings& settings)
{
    IConnexionLoader* loader = SessionLoader();
    if (!loader) {
        ShowError();
        return 0;
    }
    return WriteEthernetConfig(settings, *loader, [] {
        // The session is looked up when the callback runs, after the write, so no session pointer
        // is kept across the exchange.
        if (CSessionComm* session = GetGestSessionComm()->GetSession(nullptr))
            session->Close();
    });
}

int ReadTcpIpDiagnostic(std::uint8_t* destination)
{
    IConnexionLoader* loader = SessionLoader();
    return loader ? ReadTcpIpDiagnostic(destination, *loader) : 0;
}

// Leaves the destination's own labelChangeFlag and loadInController as they are.
void CopyEthernetSettings(EthernetSettings& destination, const EthernetSettings& source)
{
    destination.modeByte = source.modeByte;
    destination.clientMode = source.clientMode;
    destination.clockRef = source.clockRef;
    destination.name = source.name;
    destination.addressMode = source.addressMode;
    destination.ipAddress = source.ipAddress;
    destination.subnetMask = source.subnetMask;
    destination.gateway = source.gateway;
    destination.peerAddressSet = source.peerAddressSet;
    destination.peerAddress = source.peerAddress;
    destination.timeout = source.timeout;
}

// Part 0 takes the addressing fields alone, part 1 the role, clock, time-out and peer alone, and
// any other value takes both groups. The name is not touched.
EthernetSettings& EthernetSettingsFromProg(EthernetSettings& settings, const std::uint8_t* block, int part)
{
    if (part != 0) {
        // Here a non-zero role byte means client, the reverse of the table read by
        // ReadEthernetConfig. A byte of 1 gives clientMode 1 and modeByte 0.
        settings.clientMode = block[kEthBlockRole] != 0 ? 1 : 0;
        settings.modeByte = settings.clientMode ? 0 : 1;
        settings.clockRef = block[kEthBlockClockRef];
        settings.timeout = Little16(block + kEthBlockTimeout);
        settings.peerAddress = BigEndian(block + kEthBlockPeer);
        settings.peerAddressSet = settings.peerAddress != 0 ? 1 : 0;
    }
    if (part != 1) {
        settings.loadInController = block[kEthBlockLoadInController];
        settings.addressMode = block[kEthBlockAddressMode];
        settings.ipAddress = BigEndian(block + kEthBlockAddress);
        settings.subnetMask = BigEndian(block + kEthBlockMask);
        settings.gateway = BigEndian(block + kEthBlockGateway);
    }
    return settings;
}

// Mirrors EthernetSettingsFromProg with the same meaning of part; block bytes outside the chosen
// group keep their values.
const EthernetSettings& EthernetSettingsToProg(std::uint8_t* block, const EthernetSettings& settings, int part)
{
    if (part != 0) {
        block[kEthBlockRole] = static_cast<std::uint8_t>(settings.clientMode);
        // The clock reference is stored for a client alone; otherwise the byte is cleared, so an
        // old value can't stay in the block.
        block[kEthBlockClockRef] = settings.clientMode == 1 ? static_cast<std::uint8_t>(settings.clockRef) : 0;
        PutLittle16(block + kEthBlockTimeout, settings.timeout);
        PutBigEndian(block + kEthBlockPeer, settings.peerAddress);
    }
    if (part != 1) {
        block[kEthBlockLoadInController] = static_cast<std::uint8_t>(settings.loadInController);
        block[kEthBlockAddressMode] = static_cast<std::uint8_t>(settings.addressMode);
        PutBigEndian(block + kEthBlockAddress, settings.ipAddress);
        PutBigEndian(block + kEthBlockMask, settings.subnetMask);
        PutBigEndian(block + kEthBlockGateway, settings.gateway);
    }
    return settings;
}

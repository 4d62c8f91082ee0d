/*
 * Holds the connection parameters of one link, serial or TCP, and a process-wide table of the TCP
 * and discovery ports known for each IP address. Setting a port name, an address or a peer name
 * also selects the matching link kind. Both TCP setters look the port up again, so address and
 * peer name may come in either order. The table keeps ports per address and identification, and
 * also the last ones told for an address, which answer when no identification is given.
 */
#include "connexion/ParamComm.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "connexion/ComPorts.h"
#include "platform/CodePage1252Qt.h"
#include "shell/FixedFields.h"

namespace {
std::unique_ptr<CMapPortEthernet> g_ports;
constexpr std::size_t kPortNameField = 8;

// The identification as a session's peer name keeps it.
QString PeerNameKey(const QString& identification)
{
    // Keys are cut to the length a peer name can hold, so a longer identification still matches
    // the shortened name a session looks up.
    return identification.left(static_cast<qsizetype>(kCommPeerNameMax));
}
}  // namespace

CParamComm::CParamComm()
{
    m_link.SerialMode = kParamDefaultSerialMode;
    m_link.TcpPort = kCommDefaultTcpPort;
    m_link.TlsFlag = 1;
    SetPortCom(QStringLiteral("COM1"));
}

CParamComm::CParamComm(const CParamComm& other)
{
    *this = other;
}

// The link structure holds a pointer into this object's own name buffer, so a plain member copy
// would leave it pointing into the other object.
CParamComm& CParamComm::operator=(const CParamComm& other)
{
    if (this == &other)
        return *this;
    m_link = other.m_link;
    m_portDisplay = other.m_portDisplay;
    m_label = other.m_label;
    std::memcpy(m_peerName, other.m_peerName, sizeof m_peerName);
    // Null stays null: it means no peer name was set, which differs from an empty one.
    m_link.PeerName = other.m_link.PeerName ? m_peerName : nullptr;
    return *this;
}

void CParamComm::SetPortCom(const QString& text)
{
    static const QString kPortCharacters = QStringLiteral("COM0123456789");
    m_link.LinkKind = kCommLinkSerial;
    qsizetype length = 0;
    // The name ends at the first character outside the set, so "COM3 (USB)" gives "COM3" and a
    // decorated display text can be passed back in.
    while (length < text.size() && kPortCharacters.contains(text[length]))
        ++length;
    // The whole 16 bytes are zero but the name: byte 12 is the loader's hold marker.
    std::memset(m_link.PortCom, 0, sizeof m_link.PortCom);
    CStringToBytes(m_link.PortCom, kPortNameField, text.left(length), 1);
    // The last of the eight bytes is kept zero, so at most seven characters of a name survive.
    m_link.PortCom[kPortNameField - 1] = 0;
    m_portDisplay = DecoratePortUsb(GetPortCom());
}

QString CParamComm::GetPortCom() const
{
    return BytesToCString(m_link.PortCom, kPortNameField);
}

std::uint32_t CParamComm::SetLinkKind(std::uint32_t kind)
{
    const std::uint32_t previous = m_link.LinkKind;
    m_link.LinkKind = kind;
    // Only the kind changes here: port name, address and peer name stay as they were.
    return previous;
}

void CParamComm::SetIP(std::uint32_t address)
{
    m_link.LinkKind = kCommLinkTcp;
    m_link.IpAddress = address;
    TakeStoredTcpPort();
}

void CParamComm::TakeStoredTcpPort()
{
    std::uint16_t port = kCommDefaultTcpPort;
    // A failed lookup falls back to the default, so a port found for an earlier address never
    // carries over.
    if (!GetMapPortEthernet().FindTcpPort(m_link.IpAddress, GetPeerName(), port))
        port = kCommDefaultTcpPort;
    m_link.TcpPort = port;
}

void CParamComm::SetPeerName(const QString& text)
{
    m_link.LinkKind = kCommLinkTcp;
    const QByteArray bytes = k52::platform::EncodeCp1252(text);
    std::memset(m_peerName, 0, sizeof m_peerName);
    // The buffer was zeroed first, so a shorter name leaves nothing of the previous one behind.
    std::memcpy(m_peerName, bytes.constData(), std::min<std::size_t>(bytes.size(), kCommPeerNameMax));
    m_link.PeerName = m_peerName;
    // The controller named is the one whose ports count at the address.
    if (m_link.IpAddress != 0)
        TakeStoredTcpPort();
}

QString CParamComm::GetPeerName() const
{
    if (!m_link.PeerName)
        return {};
    // A name that fills the whole field may have no terminating zero, hence the bounded length.
    const std::size_t length = strnlen(m_peerName, kCommPeerNameMax);
    return k52::platform::DecodeCp1252(QByteArrayView(m_peerName, static_cast<qsizetype>(length)));
}

void CMapPortEthernet::SetTcpPort(std::uint32_t address, std::uint16_t port)
{
    // The empty identification is the entry for a port told without naming a controller.
    m_controllers[{address, QString()}].tcp = port;
    m_last[address].tcp = port;
}

void CMapPortEthernet::SetDiscoveryPort(std::uint32_t address, std::uint16_t port)
{
    m_controllers[{address, QString()}].discovery = port;
    m_last[address].discovery = port;
}

void CMapPortEthernet::SetControllerPorts(std::uint32_t address, const QString& identification, std::uint16_t tcpPort,
                                          std::uint16_t discoveryPort)
{
    Ports& ports = m_controllers[{address, PeerNameKey(identification)}];
    ports.tcp = tcpPort;
    ports.discovery = discoveryPort;
    // Both ports are replaced together here, while the single-port setters leave the other one as
    // it was.
    m_last[address] = ports;
}

// On 0 the caller's port is left untouched.
int CMapPortEthernet::Found(const std::optional<std::uint16_t>& stored, std::uint16_t& port)
{
    if (!stored)
        return 0;
    port = *stored;
    return 1;
}

int CMapPortEthernet::FindTcpPort(std::uint32_t address, std::uint16_t& port) const
{
    const auto found = m_last.find(address);
    return found == m_last.end() ? 0 : Found(found->second.tcp, port);
}

int CMapPortEthernet::FindDiscoveryPort(std::uint32_t address, std::uint16_t& port) const
{
    const auto found = m_last.find(address);
    return found == m_last.end() ? 0 : Found(found->second.discovery, port);
}

const CMapPortEthernet::Ports* CMapPortEthernet::Controller(std::uint32_t address, const QString& identification) const
{
    // The named entry wins, then the unnamed one. If only controller "A" is stored at an address,
    // asking for "B" finds nothing rather than A's ports.
    for (const QString& key : {PeerNameKey(identification), QString()}) {
        const auto found = m_controllers.find({address, key});
        if (found != m_controllers.end())
            return &found->second;
    }
    return nullptr;
}

int CMapPortEthernet::FindTcpPort(std::uint32_t address, const QString& identification, std::uint16_t& port) const
{
    if (identification.isEmpty())
        return FindTcpPort(address, port);
    const Ports* ports = Controller(address, identification);
    return ports ? Found(ports->tcp, port) : 0;
}

int CMapPortEthernet::FindDiscoveryPort(std::uint32_t address, const QString& identification,
                                        std::uint16_t& port) const
{
    if (identification.isEmpty())
        return FindDiscoveryPort(address, port);
    const Ports* ports = Controller(address, identification);
    return ports ? Found(ports->discovery, port) : 0;
}

CMapPortEthernet& GetMapPortEthernet()
{
    // Created on first use without a lock. After DeleteMapPortEthernet, earlier references dangle
    // and the next call starts an empty table.
    if (!g_ports)
        g_ports = std::make_unique<CMapPortEthernet>();
    return *g_ports;
}

void DeleteMapPortEthernet()
{
    g_ports.reset();
}

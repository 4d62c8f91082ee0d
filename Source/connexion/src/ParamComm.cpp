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

CParamComm& CParamComm::operator=(const CParamComm& other)
{
    if (this == &other)
        return *this;
    m_link = other.m_link;
    m_portDisplay = other.m_portDisplay;
    m_label = other.m_label;
    std::memcpy(m_peerName, other.m_peerName, sizeof m_peerName);
    m_link.PeerName = other.m_link.PeerName ? m_peerName : nullptr;
    return *this;
}

void CParamComm::SetPortCom(const QString& text)
{
    static const QString kPortCharacters = QStringLiteral("COM0123456789");
    m_link.LinkKind = kCommLinkSerial;
    qsizetype length = 0;
    while (length < text.size() && kPortCharacters.contains(text[length]))
        ++length;
    // The whole 16 bytes are zero but the name: byte 12 is the loader's hold marker.
    std::memset(m_link.PortCom, 0, sizeof m_link.PortCom);
    CStringToBytes(m_link.PortCom, kPortNameField, text.left(length), 1);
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
    return previous;
}

void CParamComm::SetIP(std::uint32_t address)
{
    m_link.LinkKind = kCommLinkTcp;
    m_link.IpAddress = address;
    std::uint16_t port = kCommDefaultTcpPort;
    if (!GetMapPortEthernet().FindTcpPort(address, port))
        port = kCommDefaultTcpPort;
    m_link.TcpPort = port;
}

void CParamComm::SetPeerName(const QString& text)
{
    m_link.LinkKind = kCommLinkTcp;
    const QByteArray bytes = k52::platform::EncodeCp1252(text);
    std::memset(m_peerName, 0, sizeof m_peerName);
    std::memcpy(m_peerName, bytes.constData(), std::min<std::size_t>(bytes.size(), kCommPeerNameMax));
    m_link.PeerName = m_peerName;
}

QString CParamComm::GetPeerName() const
{
    if (!m_link.PeerName)
        return {};
    const std::size_t length = strnlen(m_peerName, kCommPeerNameMax);
    return k52::platform::DecodeCp1252(QByteArrayView(m_peerName, static_cast<qsizetype>(length)));
}

int CMapPortEthernet::Find(const std::map<std::uint32_t, std::uint16_t>& ports, std::uint32_t address,
                           std::uint16_t& port)
{
    const auto found = ports.find(address);
    if (found == ports.end())
        return 0;
    port = found->second;
    return 1;
}

CMapPortEthernet& GetMapPortEthernet()
{
    if (!g_ports)
        g_ports = std::make_unique<CMapPortEthernet>();
    return *g_ports;
}

void DeleteMapPortEthernet()
{
    g_ports.reset();
}

// The link parameters of a connection session. The record begins with the
// link record the loader and the link drivers share, which the format
// converter takes as it is; the texts for the user follow it.
#pragma once

#include <cstdint>
#include <map>

#include <QString>

#include "CommLinkContext.h"

inline constexpr std::uint32_t kParamDefaultSerialMode = 3;

class CParamComm {
public:
    CParamComm();
    // The peer-name pointer always points into the record that holds it.
    CParamComm(const CParamComm& other);
    CParamComm& operator=(const CParamComm& other);

    CommLinkContext* Link() { return &m_link; }
    const CommLinkContext* Link() const { return &m_link; }

    // Serial link on the leading run of "COM0123456789" characters of the
    // text (so "COM7 (USB)" gives COM7), at most 7 of them.
    void SetPortCom(const QString& text);
    QString GetPortCom() const;
    const QString& GetPortDisplay() const { return m_portDisplay; }
    // Stores the kind; answers the previous one.
    std::uint32_t SetLinkKind(std::uint32_t kind);
    std::uint32_t GetLinkKind() const { return m_link.LinkKind; }
    // Ethernet link to the address (first octet in the lowest byte), on the
    // TCP port stored for it, else 42424.
    void SetIP(std::uint32_t address);
    std::uint32_t GetIP() const { return m_link.IpAddress; }
    // Ethernet link whose controller must present that name: its first 14
    // bytes in 8-bit characters.
    void SetPeerName(const QString& text);
    // The peer name set, read within its 14 bytes; empty when none.
    QString GetPeerName() const;
    bool HasPeerName() const { return m_link.PeerName != nullptr; }
    void SetLabel(const QString& label) { m_label = label; }
    const QString& GetLabel() const { return m_label; }

private:
    CommLinkContext m_link{};
    QString m_portDisplay;
    QString m_label;
    // 14 bytes of the name, then a terminator of our own so that the link
    // driver never reads past the field.
    char m_peerName[kCommPeerNameMax + 1] = {};
};

// The TCP and discovery ports of controllers added by address.
class CMapPortEthernet {
public:
    void SetTcpPort(std::uint32_t address, std::uint16_t port) { m_tcp[address] = port; }
    void SetDiscoveryPort(std::uint32_t address, std::uint16_t port) { m_discovery[address] = port; }
    // 1 and the port when one is stored for the address, else 0.
    int FindTcpPort(std::uint32_t address, std::uint16_t& port) const { return Find(m_tcp, address, port); }
    int FindDiscoveryPort(std::uint32_t address, std::uint16_t& port) const
    {
        return Find(m_discovery, address, port);
    }

private:
    static int Find(const std::map<std::uint32_t, std::uint16_t>& ports, std::uint32_t address, std::uint16_t& port);

    std::map<std::uint32_t, std::uint16_t> m_tcp;
    std::map<std::uint32_t, std::uint16_t> m_discovery;
};

// The process's table, created on first use.
CMapPortEthernet& GetMapPortEthernet();
// Forgets the table (with the session manager).
void DeleteMapPortEthernet();

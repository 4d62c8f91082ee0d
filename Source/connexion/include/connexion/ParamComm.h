// The link parameters of a connection session. The record begins with the
// link record the loader and the link drivers share, which the format
// converter takes as it is; the texts for the user follow it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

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
    // TCP port stored for it (for the controller of the peer name when one
    // is set), else 42424.
    void SetIP(std::uint32_t address);
    std::uint32_t GetIP() const { return m_link.IpAddress; }
    // Ethernet link whose controller must present that name: its first 14
    // bytes in 8-bit characters. With an address set, the TCP port becomes
    // the one stored for that controller there.
    void SetPeerName(const QString& text);
    // The peer name set, read within its 14 bytes; empty when none.
    QString GetPeerName() const;
    bool HasPeerName() const { return m_link.PeerName != nullptr; }
    void SetLabel(const QString& label) { m_label = label; }
    const QString& GetLabel() const { return m_label; }

private:
    void TakeStoredTcpPort();

    CommLinkContext m_link{};
    QString m_portDisplay;
    QString m_label;
    // 14 bytes of the name, then a terminator of our own so that the link
    // driver never reads past the field.
    char m_peerName[kCommPeerNameMax + 1] = {};
};

// The TCP and discovery ports of controllers added by address. Several
// controllers may answer at one address (a router forwarding each its own
// ports): the ports of a controller known by its identification are kept
// for it, so that choosing one never reaches another on the ports of the
// other.
class CMapPortEthernet {
public:
    // The ports last given for the address, whichever controller answered.
    void SetTcpPort(std::uint32_t address, std::uint16_t port);
    void SetDiscoveryPort(std::uint32_t address, std::uint16_t port);
    // The ports of the controller of that identification at the address.
    void SetControllerPorts(std::uint32_t address, const QString& identification, std::uint16_t tcpPort,
                            std::uint16_t discoveryPort);
    // 1 and the port last given for the address, else 0.
    int FindTcpPort(std::uint32_t address, std::uint16_t& port) const;
    int FindDiscoveryPort(std::uint32_t address, std::uint16_t& port) const;
    // 1 and the port of the controller of that identification at the
    // address: its own, else one given for the address with no controller
    // known; without an identification, the port last given for the address.
    int FindTcpPort(std::uint32_t address, const QString& identification, std::uint16_t& port) const;
    int FindDiscoveryPort(std::uint32_t address, const QString& identification, std::uint16_t& port) const;

private:
    struct Ports {
        std::optional<std::uint16_t> tcp;
        std::optional<std::uint16_t> discovery;
    };
    // By address, then identification (as a peer name holds it); the empty
    // one for ports given with no controller known.
    using Key = std::pair<std::uint32_t, QString>;
    const Ports* Controller(std::uint32_t address, const QString& identification) const;
    static int Found(const std::optional<std::uint16_t>& stored, std::uint16_t& port);

    std::map<Key, Ports> m_controllers;
    std::map<std::uint32_t, Ports> m_last;
};

// The process's table, created on first use.
CMapPortEthernet& GetMapPortEthernet();
// Forgets the table (with the session manager).
void DeleteMapPortEthernet();

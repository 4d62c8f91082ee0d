// The link record that the loader fills from a request's link parameters and
// passes by address with every call of a communication library's K52_COMM
// (the Ethernet driver K7DC48_Comm and the serial/USB library K7dc47_Comm).
//
// It only lives in memory between our own modules, so the peer name is a
// native pointer: the record is 56 bytes with natural alignment. Bytes 0-32
// keep the offsets the serial library and the loader have always used.
#pragma once

#include <cstdint>

#include "K52Layout.h"

// Link kinds of CommLinkContext::LinkKind.
enum : std::uint32_t {
    kCommLinkSerial = 0, // serial or USB, served by K7dc47_Comm
    kCommLinkTcp = 1,    // Ethernet, served by K7DC48_Comm
};

// Byte of PortCom that the loader uses as its hold marker (non-zero: the link
// stays open between transfers).
inline constexpr std::size_t kCommHoldMarkerIndex = 12;
// The longest serial port name copied into PortCom.
inline constexpr std::size_t kCommPortNameMax = 8;
// The controller's TCP port unless the request names another.
inline constexpr std::uint16_t kCommDefaultTcpPort = 42424;
// The longest peer name (the controller's identification text) that is read.
inline constexpr std::size_t kCommPeerNameMax = 14;

struct CommLinkContext {
    char PortCom[16];                      // serial port name; byte 12 = hold marker
    std::uint32_t ConditionComSouhaitees;  // connection conditions (serial only)
    std::uint32_t SerialMode;              // serial mode word (serial only)
    std::uint16_t TcpPort;                 // host byte order
    std::uint8_t padding0[2];
    std::uint32_t IpAddress;               // network byte order, used unchanged
    std::uint8_t TlsFlag;                  // non-zero: TLS over the connection
    std::uint8_t padding1[7];
    const char* PeerName;                  // expected certificate name and SNI; NUL-terminated
    std::uint32_t LinkKind;                // kCommLinkSerial or kCommLinkTcp
    std::uint32_t TimeoutMs;               // time-out argument of the loader's calls
};

K52_RECORD_SIZE(CommLinkContext, 56);
K52_RECORD_OFFSET(CommLinkContext, PortCom, 0);
K52_RECORD_OFFSET(CommLinkContext, ConditionComSouhaitees, 16);
K52_RECORD_OFFSET(CommLinkContext, SerialMode, 20);
K52_RECORD_OFFSET(CommLinkContext, TcpPort, 24);
K52_RECORD_OFFSET(CommLinkContext, IpAddress, 28);
K52_RECORD_OFFSET(CommLinkContext, TlsFlag, 32);
K52_RECORD_OFFSET(CommLinkContext, PeerName, 40);
K52_RECORD_OFFSET(CommLinkContext, LinkKind, 48);
K52_RECORD_OFFSET(CommLinkContext, TimeoutMs, 52);

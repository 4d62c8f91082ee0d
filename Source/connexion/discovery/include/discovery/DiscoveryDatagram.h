// LAN discovery datagrams: the magic "Dkq7" then one DiscoveryMessage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "discovery/DiscoveryProto.h"

inline constexpr std::uint16_t kDiscoveryPort = 35007;
inline constexpr std::size_t kDiscoveryMagicBytes = 4;
inline constexpr std::uint8_t kDiscoveryMagic[kDiscoveryMagicBytes] = {0x44, 0x6B, 0x71, 0x37};
// Longer datagrams are not read whole and are ignored.
inline constexpr std::size_t kMaxDatagramBytes = 4000;
// A notify's label is cut to the width of the controller's label field.
inline constexpr std::size_t kNotifyLabelBytes = 18;
// No label kept from the network is longer: bounds the table and its messages.
inline constexpr std::size_t kMaxLabelBytes = 255;

// The datagram's kind, from its sub-message; kUndecoded when it did not decode.
enum DiscoveryKind : int { kNotify = 0, kSearch = 1, kSearchResp = 2, kUndecoded = 3 };

// Magic then the message of `kind` (0, 1 or 2) built from the entry's fields.
std::string BuildDiscoveryDatagram(const disc::Entry& entry, int kind);
// True when the datagram starts with the magic.
bool HasDiscoveryMagic(const std::uint8_t* data, std::size_t length);
// Decodes the bytes after the magic into `entry` and `kind`. A failure writes
// the diagnostic line, leaves `kind` as it was and returns false.
bool HandleDiscoveryDatagram(const std::uint8_t* data, std::size_t length, int& kind, disc::Entry& entry);
// The workshop's own entry: label "OSTRANE", productId 999, code8 0, type
// OSTRANE, ADMIN, host 192.168.0.7 until the service knows its address.
disc::Entry MakeOwnDiscoveryEntry();

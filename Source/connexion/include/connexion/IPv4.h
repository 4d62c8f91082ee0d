// IPv4 addresses as the workshop's records hold them: 32-bit values in one of
// two byte orders, and their dotted texts.
#pragma once

#include <cstdint>

#include <QString>

// The other of the two orders: the four bytes reversed.
std::uint32_t ReverseIPv4Bytes(std::uint32_t value);
// The dotted text's value: first octet in the lowest byte with
// `networkOrder`, else in the highest; 0 when the text is no address (and for
// 255.255.255.255, which the parser cannot tell from an error).
std::uint32_t ParseIPv4(const QString& text, int networkOrder);
// b0·2^24 + b1·2^16 + b2·2^8 + b3 of four bytes, reversed with `swap`; 0 for null.
std::uint32_t IPv4FromBytes(const std::uint8_t* bytes, int swap);
// "%d.%d.%d.%d" from the most significant byte down, after reversing the
// bytes with `swap`.
void FormatIPv4(QString& text, std::uint32_t value, int swap);
QString FormatIPv4(std::uint32_t value, int swap);
// The first IPv4 address of the name, first octet most significant; -1
// (all ones) when the name is unknown.
std::uint32_t ResolveHostName(const QString& name);

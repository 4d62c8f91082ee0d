/*
 * Converts IPv4 addresses between text, bytes and 32-bit values, and resolves host names. The
 * usual value has the first octet in its highest byte; the swap and networkOrder arguments select
 * the reversed form.
 */
#include "connexion/IPv4.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include "platform/CodePage1252Qt.h"

// Reversing twice restores the value: 0xC0A80001 becomes 0x0100A8C0 and back.
std::uint32_t ReverseIPv4Bytes(std::uint32_t value)
{
    return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}

std::uint32_t ParseIPv4(const QString& text, int networkOrder)
{
    const QByteArray bytes = k52::platform::EncodeCp1252(text);
    in_addr address{};
    // The strict dotted form only: inet_aton would also take "1" or "0x1".
    if (inet_pton(AF_INET, bytes.constData(), &address) != 1)
        return 0;
    const std::uint32_t memoryOrder = address.s_addr;  // first octet in the lowest byte
    if (memoryOrder == 0xFFFFFFFFu)
        return 0;
    return networkOrder ? memoryOrder : ReverseIPv4Bytes(memoryOrder);
}

std::uint32_t IPv4FromBytes(const std::uint8_t* bytes, int swap)
{
    if (!bytes)
        return 0;
    const std::uint32_t value = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16)
                                | (std::uint32_t(bytes[2]) << 8) | bytes[3];
    return swap ? ReverseIPv4Bytes(value) : value;
}

void FormatIPv4(QString& text, std::uint32_t value, int swap)
{
    if (swap)
        value = ReverseIPv4Bytes(value);
    text = QStringLiteral("%1.%2.%3.%4").arg(value >> 24).arg((value >> 16) & 0xFF).arg((value >> 8) & 0xFF).arg(value & 0xFF);
}

QString FormatIPv4(std::uint32_t value, int swap)
{
    QString text;
    FormatIPv4(text, value, swap);
    return text;
}

// Returns the first IPv4 address found, or 0xFFFFFFFF on failure, where ParseIPv4 uses 0. The
// lookup blocks the calling thread until it ends.
std::uint32_t ResolveHostName(const QString& name)
{
    const QByteArray bytes = k52::platform::EncodeCp1252(name);
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (bytes.isEmpty() || getaddrinfo(bytes.constData(), nullptr, &hints, &found) != 0 || !found)
        return 0xFFFFFFFFu;
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const std::uint32_t value = ntohl(address->sin_addr.s_addr);
    freeaddrinfo(found);
    return value;
}

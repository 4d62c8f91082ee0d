/*
 * Reads a binary file made of a 16-bit little-endian length, that many data bytes and a 32-bit
 * little-endian checksum, and checks the data against that checksum. ReadAt opens the file anew
 * for each access, so the other readers share no file position and can be called in any order.
 */
#include "dev/DevBinaire.h"

#include "base/BaseUserInteraction.h"
#include "platform/MessageBox.h"

#include <QFile>

#include <vector>

using k52::dev::ShowUnreadableBinary;

void k52::dev::ShowUnreadableBinary(const QString& path)
{
    constexpr std::uint32_t kTextUnreadableBinary = 37163;
    k52::platform::AppMessageBox(FormatText(LoadResString(kTextUnreadableBinary), {path}), k52::platform::kMbOk);
}

bool CDevBinaire::ReadAt(std::uint32_t offset, void* buffer, std::uint32_t count) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The sum is done in 64 bits, so a large offset plus count cannot wrap. A file that is too
    // short shows a message, while one that cannot be opened fails silently.
    if (file.size() < static_cast<qint64>(offset) + count || !file.seek(offset) ||
        file.read(static_cast<char*>(buffer), count) != static_cast<qint64>(count)) {
        ShowUnreadableBinary(m_path);
        return false;
    }
    return true;
}

bool CDevBinaire::ReadDataLength(std::uint16_t& length) const
{
    std::uint8_t bytes[2];
    if (!ReadAt(0, bytes, sizeof bytes))
        return false;
    length = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

std::uint32_t CDevBinaire::ReadData(std::uint8_t* buffer, std::uint32_t size) const
{
    std::uint16_t length = 0;
    if (!buffer || !ReadDataLength(length) || length > size)
        return 0;
    return ReadAt(2, buffer, length) ? length : 0;
}

bool CDevBinaire::ReadChecksum(std::uint32_t& value) const
{
    std::uint16_t length = 0;
    std::uint8_t bytes[4];
    // The checksum follows the data: with a length of 10 it starts at offset 12.
    if (!ReadDataLength(length) || !ReadAt(2u + length, bytes, sizeof bytes))
        return false;
    value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}

// For the bytes 1, 2, 3 the sums are 1 and 2, the odd last byte adds 3 and the length 3, giving 9.
std::uint32_t CDevBinaire::ComputeChecksum(const std::uint8_t* data, std::uint32_t length)
{
    // Even and odd positions in two sums, the odd last byte, then the length.
    std::uint32_t even = 0;
    std::uint32_t odd = 0;
    std::uint32_t i = 0;
    for (; i + 1 < length; i += 2) {
        even += data[i];
        odd += data[i + 1];
    }
    std::uint32_t sum = even + odd;
    if (length % 2 != 0)
        sum += data[length - 1];
    return sum + length;
}

bool CDevBinaire::VerifyChecksum(const std::uint8_t* data, std::uint32_t length) const
{
    std::vector<std::uint8_t> buffer;
    if (!data) {
        buffer.resize(kVerifyBufferSize);
        length = ReadData(buffer.data(), kVerifyBufferSize);
        if (length == 0) {
            // ReadData returns 0 for an empty block and for a failure alike, so the length is read
            // again and only an announced 0 goes on.
            std::uint16_t announced = 1;
            if (!ReadDataLength(announced) || announced != 0)
                return false;  // unreadable, or longer than the buffer
        }
        data = buffer.data();
    }
    std::uint32_t stored = 0;
    return ReadChecksum(stored) && stored == ComputeChecksum(data, length);
}

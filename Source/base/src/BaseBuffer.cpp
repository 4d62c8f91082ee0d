/*
 * Reads and writes typed values, strings and headers over a memory block, and remembers where
 * objects lie in the stream. The typed calls turn values into little-endian bytes and pass them to
 * WriteRaw or ReadTyped, where the bounds are checked and the cursor moves. Attach must supply a
 * block before memory transfers; failures are thrown as base exceptions rather than returned.
 */
#include "base/BaseBuffer.h"

#include "base/BaseException.h"

#include "platform/CodePage1252.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Opens a string of 16-bit units. ReadMemoryString takes a string without it as code page 1252
// text that ends at a zero byte.
constexpr uint8_t kStringMarker = 0xFF;

// Shifts instead of copying memory, so the bytes do not depend on the machine: a 16-bit 0x1234
// becomes 34 12.
template <typename T>
void EncodeLittleEndian(T value, uint8_t* bytes)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

template <typename T>
T DecodeLittleEndian(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return static_cast<T>(value);
}

}  // namespace

// One marker byte, two bytes for each unit and a two-byte terminator: "ab" takes 7 bytes, and an
// empty string 3.
uint32_t BaseStringSize(const QString& text)
{
    return 2 * static_cast<uint32_t>(text.size()) + 3;
}

CBaseBuffer::CBaseBuffer(bool storing, uint32_t medium) : m_storing(storing), m_medium(medium)
{
    SetKind(BaseKind::kBuffer);
}

CBaseBuffer::~CBaseBuffer() = default;

// --- memory block --------------------------------------------------------------

void CBaseBuffer::Attach(void* block, uint32_t size)
{
    // The block is only borrowed: the destructor does not free it. Positions recorded for an
    // earlier block are dropped, as they would mean nothing in the new one.
    m_block = static_cast<uint8_t*>(block);
    m_cursor = m_block;
    m_size = block ? size : 0;
    m_positions.clear();
}

bool CBaseBuffer::IsEnd()
{
    return !m_block || m_cursor == m_block + m_size;
}

uint32_t CBaseBuffer::GetPosition()
{
    return static_cast<uint32_t>(m_cursor - m_block);
}

uint64_t CBaseBuffer::GetBytesLeft()
{
    return m_block ? Remaining() : 0;
}

bool CBaseBuffer::WriteRaw(const void* bytes, uint32_t count)
{
    if (!m_block)
        ThrowBaseException(CBaseException::kNoBlock);
    // Checked before the copy, so a write that does not fit leaves both the block and the cursor
    // as they were.
    if (count > Remaining())
        ThrowBaseException(CBaseException::kBlockTooSmall);
    if (count != 0)
        std::memcpy(m_cursor, bytes, count);
    m_cursor += count;
    return true;
}

// The caller picks the error for a missing block. Here a read gives all the bytes or throws,
// without moving the cursor.
uint32_t CBaseBuffer::ReadTyped(uint8_t* dest, uint32_t count, int noBlockType)
{
    if (!m_block)
        ThrowBaseException(noBlockType);
    if (count > Remaining())
        ThrowBaseException(CBaseException::kUnexpectedData);
    std::memcpy(dest, m_cursor, count);
    m_cursor += count;
    return count;
}

uint32_t CBaseBuffer::ReadRaw(void* buffer, uint32_t count)
{
    return ReadTyped(static_cast<uint8_t*>(buffer), count, CBaseException::kNoBlock);
}

bool CBaseBuffer::ReadString(QString& text)
{
    return ReadMemoryString(text);
}

bool CBaseBuffer::ReadMemoryString(QString& text)
{
    if (!m_block)
        ThrowBaseException(CBaseException::kNoBlock);
    const uint8_t* const end = m_block + m_size;
    if (m_cursor >= end)
        ThrowBaseException(CBaseException::kUnexpectedData);

    if (*m_cursor == kStringMarker) {
        const uint8_t* unit = m_cursor + 1;
        // Steps by whole units, since a single zero byte is normal inside one: "a" is 61 00. Only
        // a unit with both bytes zero ends the string, and fewer than two bytes left means that
        // the terminator is missing.
        while (end - unit >= 2 && (unit[0] | unit[1]) != 0)
            unit += 2;
        if (end - unit < 2)
            ThrowBaseException(CBaseException::kUnexpectedData);
        const auto length = static_cast<qsizetype>((unit - (m_cursor + 1)) / 2);
        QString result(length, Qt::Uninitialized);
        for (qsizetype i = 0; i < length; ++i)
            result[i] = QChar(DecodeLittleEndian<uint16_t>(m_cursor + 1 + 2 * i));
        text = result;
        // The cursor moves past the terminator only now, so a damaged string leaves it at the
        // marker and the caller's text unchanged.
        m_cursor = const_cast<uint8_t*>(unit) + 2;
        return true;
    }

    const auto* terminator = static_cast<const uint8_t*>(std::memchr(m_cursor, 0, end - m_cursor));
    if (!terminator)
        ThrowBaseException(CBaseException::kUnexpectedData);
    const std::u16string decoded = k52::platform::DecodeCp1252(std::string_view(
        reinterpret_cast<const char*>(m_cursor), static_cast<std::size_t>(terminator - m_cursor)));
    text = QString::fromStdU16String(decoded);
    m_cursor = const_cast<uint8_t*>(terminator) + 1;
    return true;
}

bool CBaseBuffer::Skip(uint32_t count)
{
    // Without a block no bytes are left, so any count but zero throws.
    if (count > GetBytesLeft())
        ThrowBaseException(CBaseException::kBlockTooSmall);
    m_cursor += count;
    return true;
}

bool CBaseBuffer::Unread(uint32_t count)
{
    if (!m_block)
        ThrowBaseException(CBaseException::kNoBlock);
    // The cursor cannot go back past the start of the block.
    if (GetPosition() < count)
        ThrowBaseException(CBaseException::kUnexpectedData);
    m_cursor -= count;
    return true;
}

// --- typed values, shared by every stream -------------------------------------

bool CBaseBuffer::WriteByte(uint8_t value)
{
    return WriteRaw(&value, 1);
}

bool CBaseBuffer::WriteWord(uint16_t value)
{
    uint8_t bytes[2];
    EncodeLittleEndian(value, bytes);
    return WriteRaw(bytes, sizeof bytes);
}

bool CBaseBuffer::WriteDword(uint32_t value)
{
    uint8_t bytes[4];
    EncodeLittleEndian(value, bytes);
    return WriteRaw(bytes, sizeof bytes);
}

bool CBaseBuffer::WriteString(const QString& text)
{
    // One write of the whole string: a memory block that cannot hold
    // 2n + 3 bytes fails before the marker is written.
    const uint32_t size = BaseStringSize(text);
    std::vector<uint8_t> bytes(size);
    bytes[0] = kStringMarker;
    for (qsizetype i = 0; i < text.size(); ++i)
        EncodeLittleEndian(text[i].unicode(), &bytes[1 + 2 * i]);
    // the last two bytes stay zero: the terminator
    return WriteRaw(bytes.data(), size);
}

bool CBaseBuffer::WriteRect(const BaseRect& rect)
{
    return WriteDword(static_cast<uint32_t>(rect.left)) && WriteDword(static_cast<uint32_t>(rect.top))
           && WriteDword(static_cast<uint32_t>(rect.right))
           && WriteDword(static_cast<uint32_t>(rect.bottom));
}

bool CBaseBuffer::WritePoint(const BasePoint& point)
{
    return WriteDword(static_cast<uint32_t>(point.x)) && WriteDword(static_cast<uint32_t>(point.y));
}

bool CBaseBuffer::WriteBool(bool value)
{
    return WriteByte(value ? 1 : 0);
}

// A typed read keeps the bytes of the old value that a file at its end could
// not supply.
bool CBaseBuffer::ReadByte(uint8_t& value)
{
    ReadTyped(&value, 1, CBaseException::kUnexpectedData);
    return true;
}

bool CBaseBuffer::ReadWord(uint16_t& value)
{
    uint8_t bytes[2];
    // Starts from the old value, so a short read replaces only the bytes that arrived: with 0x1234
    // before and a single byte FF read, the result is 0x12FF.
    EncodeLittleEndian(value, bytes);
    ReadTyped(bytes, sizeof bytes, CBaseException::kUnexpectedData);
    value = DecodeLittleEndian<uint16_t>(bytes);
    return true;
}

bool CBaseBuffer::ReadDword(uint32_t& value)
{
    uint8_t bytes[4];
    EncodeLittleEndian(value, bytes);
    ReadTyped(bytes, sizeof bytes, CBaseException::kNoBlock);
    value = DecodeLittleEndian<uint32_t>(bytes);
    return true;
}

bool CBaseBuffer::ReadDword(int32_t& value)
{
    auto raw = static_cast<uint32_t>(value);
    ReadDword(raw);
    value = static_cast<int32_t>(raw);
    return true;
}

bool CBaseBuffer::ReadRect(BaseRect& rect)
{
    return ReadDword(rect.left) && ReadDword(rect.top) && ReadDword(rect.right)
           && ReadDword(rect.bottom);
}

bool CBaseBuffer::ReadPoint(BasePoint& point)
{
    return ReadDword(point.x) && ReadDword(point.y);
}

bool CBaseBuffer::ReadBool(bool& value)
{
    uint8_t byte = value ? 1 : 0;
    ReadByte(byte);
    // Only the byte 1 reads as true; any other value gives false.
    value = byte == 1;
    return true;
}

void CBaseBuffer::AppendStream(CBaseBuffer& source, uint32_t count)
{
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kCopyChunk]);
    if (!chunk)
        return;
    uint32_t copied = 0;
    while (copied < count) {
        // The last piece is just the remainder, so the source is not read beyond count.
        const uint32_t wanted = std::min(kCopyChunk, count - copied);
        const uint32_t got = source.ReadRaw(chunk.get(), wanted);
        // What a short read did supply is still written before the exception, so the target may
        // have grown by part of the data.
        WriteRaw(chunk.get(), got);
        copied += got;
        if (got < wanted)
            ThrowBaseException(CBaseException::kUnexpectedData);
    }
}

std::vector<uint32_t> CBaseBuffer::ReadIdList(uint32_t count)
{
    // Checked before the allocation, so a damaged count cannot ask for a huge vector. The product
    // is 64 bits wide: 0x40000000 ids times 4 would wrap to 0 in 32 bits.
    RequireBytes(4ull * count);
    std::vector<uint32_t> ids(count);
    for (uint32_t& id : ids)
        ReadDword(id);
    return ids;
}

void CBaseBuffer::RequireBytes(uint64_t count)
{
    if (count > GetBytesLeft())
        ThrowBaseException(CBaseException::kUnexpectedData);
}

// --- header ------------------------------------------------------------------

void CBaseBuffer::SetHeaderBytes(uint8_t major, uint8_t minor, uint8_t build, uint8_t family,
                                 uint8_t formatVersion)
{
    m_releaseMajor = major;
    m_releaseMinor = minor;
    m_releaseBuild = build;
    m_family = family;
    m_formatVersion = formatVersion;
}

void CBaseBuffer::ReadShortHeader()
{
    // Zeroed first, so that header fields a short read did not reach come out as 0.
    uint8_t bytes[7] = {};
    if (ReadRaw(bytes, sizeof bytes) != sizeof bytes)
        MarkReadPastEnd();
    // Release minor and the two trailing bytes are not kept.
    m_releaseMajor = bytes[0];
    m_releaseBuild = bytes[2];
    m_family = bytes[3];
    m_formatVersion = bytes[4];
}

void CBaseBuffer::WriteShortHeader()
{
    // Fixed bytes in the order that ReadShortHeader expects, with the format version 71 in fifth
    // place; values given to SetHeaderBytes have no effect here.
    static constexpr uint8_t kShortHeader[7] = {1, 4, 0, 4, 71, 0, 0};
    WriteRaw(kShortHeader, sizeof kShortHeader);
}

// --- object positions -------------------------------------------------------

void CBaseBuffer::RecordObjectPosition(uint32_t id)
{
    // Position 0 is not recorded because the lookups return 0 for an object they did not find.
    const uint32_t position = GetPosition();
    if (position != 0)
        m_positions.push_back({position, id});
}

// When an id was recorded more than once, the earliest entry wins.
uint32_t CBaseBuffer::GetObjectPosition(uint32_t id) const
{
    for (const sPosObjet& entry : m_positions) {
        if (entry.id == id)
            return entry.position;
    }
    return 0;
}

uint32_t CBaseBuffer::FindPositionOfKind(uint32_t kind) const
{
    for (const sPosObjet& entry : m_positions) {
        // The kind is asked of the live object, so an entry whose object no longer exists is
        // passed over.
        const CBaseObjet* object = CBaseObjet::FindById(entry.id);
        if (object && object->GetKind() == kind)
            return entry.position;
    }
    return 0;
}

bool CBaseBuffer::IsTypeChecked(uint16_t type) const
{
    return std::find(m_checkedTypes.begin(), m_checkedTypes.end(), type) != m_checkedTypes.end();
}

void CBaseBuffer::AddCheckedType(uint16_t type)
{
    // Keeps each type once, however often it is added.
    if (!IsTypeChecked(type))
        m_checkedTypes.push_back(type);
}

// The typed binary stream: the one reader and writer of project files,
// session settings, clipboard blocks and undo snapshots. Values follow each
// other byte for byte, little-endian, with no tags, lengths or alignment.
//
// CBaseBuffer is the memory stream over a block that the caller attaches;
// CBaseFile (BaseFile.h) works on a disk or memory file; CBaseBufferTaille
// only counts what would be written.
#pragma once

#include "base/BaseObjet.h"
#include "base/BaseTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

class IBaseDocument;

// Where an object's record begins in a stream.
struct sPosObjet {
    uint32_t position = 0;
    uint32_t id = 0;
};

class CBaseBuffer : public CBaseObjet {
public:
    static constexpr uint32_t kCopyChunk = 20480;

    CBaseBuffer(bool storing, uint32_t medium);
    ~CBaseBuffer() override;
    CBaseBuffer(const CBaseBuffer&) = delete;
    CBaseBuffer& operator=(const CBaseBuffer&) = delete;

    // --- stream operations ---------------------------------------------------
    virtual bool IsEnd();
    virtual uint32_t GetPosition();
    // Bytes between the position and the end of the data.
    virtual uint64_t GetBytesLeft();

    // Copies count bytes from the source in chunks of 20480. A source that
    // runs dry before count throws CBaseException type 2 (unexpected data).
    void AppendStream(CBaseBuffer& source, uint32_t count);

    bool WriteByte(uint8_t value);
    bool WriteWord(uint16_t value);
    bool WriteDword(uint32_t value);
    bool WriteString(const QString& text);
    bool WriteRect(const BaseRect& rect);
    bool WritePoint(const BasePoint& point);
    virtual bool WriteRaw(const void* bytes, uint32_t count);
    bool WriteBool(bool value);

    bool ReadByte(uint8_t& value);
    bool ReadWord(uint16_t& value);
    bool ReadDword(uint32_t& value);
    bool ReadDword(int32_t& value);
    virtual bool ReadString(QString& text);
    bool ReadRect(BaseRect& rect);
    bool ReadPoint(BasePoint& point);
    // Copies up to count bytes; returns the number copied.
    virtual uint32_t ReadRaw(void* buffer, uint32_t count);
    bool ReadBool(bool& value);

    bool SkipQword() { return Skip(8); }
    virtual bool Skip(uint32_t count);
    bool UnreadDword() { return Unread(4); }
    bool UnreadWord() { return Unread(2); }

    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    // Reads count u32 ids after checking that the data holds them; a count
    // larger than the bytes left throws CBaseException type 2.
    std::vector<uint32_t> ReadIdList(uint32_t count);
    // Throws CBaseException type 2 unless count more bytes are left.
    void RequireBytes(uint64_t count);

    // --- memory block ------------------------------------------------------------
    // Works on the caller's block from now on; the block stays the caller's.
    void Attach(void* block, uint32_t size);
    uint8_t* GetData() const { return m_block; }
    uint32_t GetSize() const { return m_size; }

    // --- state -------------------------------------------------------------------
    bool IsStoring() const { return m_storing; }
    uint32_t GetMedium() const { return m_medium; }
    bool IsHeaderless() const { return m_headerless; }
    void SetHeaderless(bool headerless) { m_headerless = headerless; }
    IBaseDocument* GetDocument() const { return m_document; }
    void SetDocument(IBaseDocument* document) { m_document = document; }

    uint8_t GetReleaseMajor() const { return m_releaseMajor; }
    uint8_t GetReleaseMinor() const { return m_releaseMinor; }
    uint8_t GetReleaseBuild() const { return m_releaseBuild; }
    uint8_t GetFamily() const { return m_family; }
    uint8_t GetFormatVersion() const { return m_formatVersion; }
    void SetHeaderBytes(uint8_t major, uint8_t minor, uint8_t build, uint8_t family,
                        uint8_t formatVersion);
    void SetFamily(uint8_t family) { m_family = family; }
    void SetFormatVersion(uint8_t version) { m_formatVersion = version; }

    // The 7-byte header before the objects of a transfer: release major,
    // minor, build, family, format version, 0, 0.
    void ReadShortHeader();
    void WriteShortHeader();

    // --- object positions --------------------------------------------------------
    void RecordObjectPosition(uint32_t id);
    uint32_t GetObjectPosition(uint32_t id) const;
    uint32_t FindPositionOfKind(uint32_t kind) const;
    const std::vector<sPosObjet>& GetObjectPositions() const { return m_positions; }

    // Block types whose model version was already compared in this load.
    bool IsTypeChecked(uint16_t type) const;
    void AddCheckedType(uint16_t type);

    // Set when a file stream's typed read came up short at the end of the
    // file, or a string read started there: the data was cut off.
    bool HasReadPastEnd() const { return m_readPastEnd; }
    void ClearReadPastEnd() { m_readPastEnd = false; }

protected:
    // Reads count bytes of a typed value into dest. The memory stream reads
    // all or throws (noBlockType without a block, type 2 past the end); the
    // file stream reads what is there and returns that number.
    virtual uint32_t ReadTyped(uint8_t* dest, uint32_t count, int noBlockType);
    virtual bool Unread(uint32_t count);
    void MarkReadPastEnd() { m_readPastEnd = true; }
    void ClearObjectPositions() { m_positions.clear(); }

    uint32_t Remaining() const { return m_size - static_cast<uint32_t>(m_cursor - m_block); }

private:
    bool ReadMemoryString(QString& text);

    bool m_headerless = false;
    bool m_storing;
    uint32_t m_medium;
    uint32_t m_size = 0;
    uint8_t* m_block = nullptr;
    uint8_t* m_cursor = nullptr;
    IBaseDocument* m_document = nullptr;
    QString m_name;
    uint8_t m_releaseMajor = 0;
    uint8_t m_releaseMinor = 0;
    uint8_t m_releaseBuild = 0;
    uint8_t m_family = 0;
    uint8_t m_formatVersion = 0;
    std::vector<sPosObjet> m_positions;
    std::vector<uint16_t> m_checkedTypes;
    bool m_readPastEnd = false;
};

// A storing stream that writes nothing and adds up the bytes that the same
// calls would write, to size a block before writing into it.
class CBaseBufferTaille : public CBaseBuffer {
public:
    explicit CBaseBufferTaille(uint32_t medium);

    uint32_t GetPosition() override { return m_count; }
    bool WriteRaw(const void* bytes, uint32_t count) override;
    uint32_t GetCount() const { return m_count; }

private:
    uint32_t m_count = 0;
};

// The bytes of a string on the stream: 0xFF, UTF-16LE units, 16-bit zero.
uint32_t BaseStringSize(const QString& text);

// The typed stream over a disk file or a growing memory file. Typed reads at
// the end of the file do not throw: they leave the destination's unread
// bytes as they were and set the read-past-end flag; IsEnd tells a reader
// that the data is exhausted. Writes and seeks throw CBaseFileException.
#pragma once

#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseFileObjects.h"

#include <QString>

#include <memory>
#include <optional>

class CBaseFile : public CBaseBuffer {
public:
    static constexpr int64_t kDefaultGrowth = 2048;
    static constexpr uint32_t kLineChunk = 512;

    explicit CBaseFile(bool storing, bool memoryFile = false);
    ~CBaseFile() override;

    // Replaces the file object: a memory file growing by growth bytes when
    // this is a memory-file stream, else an unopened disk file.
    bool CreateFileObject(int64_t growth);
    // Opens an existing file: read-write when storing, read-only when loading.
    // FALSE on failure, with the reason in error when given.
    bool Open(const QString& path, std::optional<CBaseFileException>* error = nullptr);
    // Creates or truncates the file, read-write.
    bool Create(const QString& path, std::optional<CBaseFileException>* error = nullptr);
    void Close();
    void CloseAndRemove();
    void Truncate();
    void SeekToBegin();
    uint32_t GetLength();
    QString GetFileName() const;
    // Seconds since 1970 of the file's last change; FALSE when unknown.
    bool GetModifiedTime(int64_t& seconds) const;
    // Reads one line of 8-bit text; FALSE at the end of the file (the text
    // read is still in line). The line feed is dropped, a carriage return
    // before it kept.
    bool ReadLine(QString& line);

    bool IsMemoryFile() const { return m_memoryFile; }
    CBaseFileObject* GetFileObject() const { return m_file.get(); }
    // The memory file, or null for a disk-file stream.
    CBaseMemFile* GetMemFile() const;

    bool IsEnd() override;
    uint32_t GetPosition() override;
    uint64_t GetBytesLeft() override;
    bool WriteRaw(const void* bytes, uint32_t count) override;
    bool ReadString(QString& text) override;
    uint32_t ReadRaw(void* buffer, uint32_t count) override;
    bool Skip(uint32_t count) override;

protected:
    uint32_t ReadTyped(uint8_t* dest, uint32_t count, int noBlockType) override;
    bool Unread(uint32_t count) override;

private:
    CBaseFileObject& File();
    bool OpenDisk(const QString& path, CBaseDiskFile::Mode mode,
                  std::optional<CBaseFileException>* error);

    bool m_memoryFile;
    std::unique_ptr<CBaseFileObject> m_file;
};

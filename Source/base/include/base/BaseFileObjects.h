// The files under a file stream: a disk file or a memory file that grows in
// steps. Failures throw CBaseFileException.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

class CBaseFileObject {
public:
    virtual ~CBaseFileObject() = default;
    // Reads up to count bytes; returns the number read (0 at the end).
    virtual int64_t Read(uint8_t* buffer, int64_t count) = 0;
    virtual void Write(const uint8_t* bytes, int64_t count) = 0;
    virtual int64_t GetPosition() const = 0;
    virtual int64_t GetLength() const = 0;
    // Seeks to an absolute position; before 0 throws the bad-seek cause.
    virtual void Seek(int64_t position) = 0;
    virtual void SetLength(int64_t length) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    virtual QString GetFilePath() const = 0;
};

class CBaseDiskFile : public CBaseFileObject {
public:
    enum class Mode { kRead, kReadWrite, kCreate };

    // Opens the file; FALSE with the system's text in error on failure.
    bool Open(const QString& path, Mode mode, QString* error);

    int64_t Read(uint8_t* buffer, int64_t count) override;
    void Write(const uint8_t* bytes, int64_t count) override;
    int64_t GetPosition() const override;
    int64_t GetLength() const override;
    void Seek(int64_t position) override;
    void SetLength(int64_t length) override;
    bool IsOpen() const override { return m_file.isOpen(); }
    void Close() override;
    QString GetFilePath() const override { return m_file.fileName(); }

private:
    void RequireOpen() const;
    bool Reading() const { return m_mode == Mode::kRead; }
    int64_t ReadThroughWindow(uint8_t* buffer, int64_t count);

    QFile m_file;
    Mode m_mode = Mode::kRead;
    // A file opened for reading is read through a window of its bytes: line
    // readers step back after each line, which through the device's own
    // buffer cost a seek, a size query and a fresh buffer per line. The
    // length is taken once at opening.
    int64_t m_position = 0;
    int64_t m_length = 0;
    QByteArray m_window;
    int64_t m_windowStart = 0;
};

// A file in memory. Its storage grows by the given step (2048 bytes unless
// told otherwise), so a stream written value by value reallocates rarely.
class CBaseMemFile : public CBaseFileObject {
public:
    explicit CBaseMemFile(int64_t growth = 2048);

    int64_t Read(uint8_t* buffer, int64_t count) override;
    void Write(const uint8_t* bytes, int64_t count) override;
    int64_t GetPosition() const override { return m_position; }
    int64_t GetLength() const override { return m_length; }
    void Seek(int64_t position) override;
    void SetLength(int64_t length) override;
    bool IsOpen() const override { return true; }
    void Close() override {}
    QString GetFilePath() const override { return {}; }

    // The bytes written so far.
    QByteArray GetBytes() const { return m_storage.left(m_length); }
    void SetBytes(const QByteArray& bytes);
    int64_t GetCapacity() const { return m_storage.size(); }

private:
    void Reserve(int64_t length);

    int64_t m_growth;
    QByteArray m_storage;
    int64_t m_length = 0;
    int64_t m_position = 0;
};

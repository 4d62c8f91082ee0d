/*
 * Supplies the two byte stores behind a file buffer, one on disk and one in memory, each with its
 * own position and length. A disk file opened for reading tracks its position itself and serves
 * reads from a window in memory; in the writing modes it relies on the position of the Qt file.
 * Failed reads, writes and seeks throw, whereas a failed open returns false with a reason.
 */
#include "base/BaseFileObjects.h"

#include "base/BaseException.h"
#include "base/BaseUserInteraction.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {
// Many small sequential reads are served by one system read per 64 KB.
constexpr int64_t kReadWindow = 64 * 1024;
constexpr uint32_t kTextNotRegularFile = 61733;
}

bool CBaseDiskFile::Open(const QString& path, Mode mode, QString* error)
{
    // The Qt file must be closed before it gets another name, and the old position and window must
    // not survive into the new file.
    Close();
    // A named pipe or a device would hold the open, or the first read,
    // until another program writes to it; a folder holds no bytes.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = LoadResString(kTextNotRegularFile);
        return false;
    }
    m_file.setFileName(path);
    m_mode = mode;
    // Qt's own buffer is switched off for reading, since the window already does that work.
    QIODevice::OpenMode flags = QIODevice::ReadOnly | QIODevice::Unbuffered;
    // ExistingOnly makes a missing file fail instead of being created.
    if (mode == Mode::kReadWrite)
        flags = QIODevice::ReadWrite | QIODevice::ExistingOnly;
    else if (mode == Mode::kCreate)
        flags = QIODevice::ReadWrite | QIODevice::Truncate;
    if (m_file.open(flags)) {
        // The length is taken once at opening; later reads and GetLength use this value without
        // asking the system again.
        if (Reading())
            m_length = m_file.size();
        return true;
    }
    if (error)
        *error = m_file.errorString();
    return false;
}

void CBaseDiskFile::Close()
{
    m_file.close();
    m_position = 0;
    m_length = 0;
    m_window.clear();
    m_windowStart = 0;
}

void CBaseDiskFile::RequireOpen() const
{
    if (!m_file.isOpen())
        throw CBaseFileException(CBaseFileException::kNotOpen, m_file.fileName());
}

int64_t CBaseDiskFile::GetPosition() const
{
    return Reading() ? m_position : m_file.pos();
}

int64_t CBaseDiskFile::GetLength() const
{
    return Reading() && m_file.isOpen() ? m_length : m_file.size();
}

int64_t CBaseDiskFile::Read(uint8_t* buffer, int64_t count)
{
    RequireOpen();
    if (Reading())
        return ReadThroughWindow(buffer, count);
    const qint64 got = m_file.read(reinterpret_cast<char*>(buffer), count);
    if (got < 0)
        throw CBaseFileException(CBaseFileException::kGeneric, m_file.fileName(), m_file.errorString());
    return got;
}

// Copies from the window and refills it at the current position whenever that position falls
// outside, so one call may span several windows. After a seek to 70000 with an empty window, the
// offset 70000 is out of range, a window is loaded from 70000, and copying resumes at offset 0.
// Fewer bytes than asked are returned only at the end of the data.
int64_t CBaseDiskFile::ReadThroughWindow(uint8_t* buffer, int64_t count)
{
    int64_t done = 0;
    while (done < count) {
        const int64_t offset = m_position - m_windowStart;
        // The offset is negative after a seek back to before the window.
        if (offset < 0 || offset >= m_window.size()) {
            if (m_position >= m_length)
                break;
            m_window.resize(kReadWindow);
            if (!m_file.seek(m_position))
                throw CBaseFileException(CBaseFileException::kBadSeek, m_file.fileName(), m_file.errorString());
            const qint64 got = m_file.read(m_window.data(), kReadWindow);
            if (got < 0) {
                // The window was already resized for the new data, so it is emptied to keep a
                // later read from taking bytes that never came from the file.
                m_window.clear();
                throw CBaseFileException(CBaseFileException::kGeneric, m_file.fileName(), m_file.errorString());
            }
            m_window.resize(got);
            m_windowStart = m_position;
            // Without this exit an empty window would be refilled for ever.
            if (got == 0)
                break;  // shorter than when it was opened
            continue;
        }
        const int64_t step = std::min<int64_t>(count - done, m_window.size() - offset);
        std::memcpy(buffer + done, m_window.constData() + offset, static_cast<std::size_t>(step));
        done += step;
        m_position += step;
    }
    return done;
}

void CBaseDiskFile::Write(const uint8_t* bytes, int64_t count)
{
    RequireOpen();
    // A partial write counts as a failure.
    if (count > 0 && m_file.write(reinterpret_cast<const char*>(bytes), count) != count)
        throw CBaseFileException(CBaseFileException::kGeneric, m_file.fileName(), m_file.errorString());
}

void CBaseDiskFile::Seek(int64_t position)
{
    RequireOpen();
    if (position < 0)
        throw CBaseFileException(CBaseFileException::kBadSeek, m_file.fileName());
    // Only the position is noted. A window that still covers it is used again, and the file itself
    // is moved at the next refill.
    if (Reading()) {
        m_position = position;
        return;
    }
    if (!m_file.seek(position))
        throw CBaseFileException(CBaseFileException::kBadSeek, m_file.fileName(), m_file.errorString());
}

void CBaseDiskFile::SetLength(int64_t length)
{
    RequireOpen();
    if (!m_file.resize(length))
        throw CBaseFileException(CBaseFileException::kGeneric, m_file.fileName(), m_file.errorString());
}

// ---------------------------------------------------------------------------

CBaseMemFile::CBaseMemFile(int64_t growth) : m_growth(growth > 0 ? growth : 2048) {}

// Rounds up to whole growth steps and never shrinks: with a growth of 2048, a length of 2049 gives
// 2 steps, or 4096 bytes. The storage is therefore usually larger than the contents, whose size is
// m_length.
void CBaseMemFile::Reserve(int64_t length)
{
    if (length <= m_storage.size())
        return;
    const int64_t steps = (length + m_growth - 1) / m_growth;
    m_storage.resize(steps * m_growth);
}

int64_t CBaseMemFile::Read(uint8_t* buffer, int64_t count)
{
    // After a seek past the end the difference is negative; it is raised to 0, so nothing is read
    // and the position stays.
    const int64_t got = std::max<int64_t>(0, std::min(count, m_length - m_position));
    if (got > 0)
        std::memcpy(buffer, m_storage.constData() + m_position, static_cast<std::size_t>(got));
    m_position += got;
    return got;
}

void CBaseMemFile::Write(const uint8_t* bytes, int64_t count)
{
    if (count <= 0)
        return;
    const int64_t end = m_position + count;
    // Must come before any pointer into the storage is taken, since growing may move it.
    Reserve(end);
    if (m_position > m_length)  // a write after a seek past the end fills the gap with zeros
        std::memset(m_storage.data() + m_length, 0, static_cast<std::size_t>(m_position - m_length));
    std::memcpy(m_storage.data() + m_position, bytes, static_cast<std::size_t>(count));
    m_position = end;
    m_length = std::max(m_length, end);
}

void CBaseMemFile::Seek(int64_t position)
{
    if (position < 0)
        throw CBaseFileException(CBaseFileException::kBadSeek, QString());
    m_position = position;
}

// Neither the position nor the storage shrinks with the length.
void CBaseMemFile::SetLength(int64_t length)
{
    if (length < 0)
        length = 0;
    Reserve(length);
    // Bytes past the old length may be left over from longer contents, so they are cleared before
    // they become visible.
    if (length > m_length)
        std::memset(m_storage.data() + m_length, 0, static_cast<std::size_t>(length - m_length));
    m_length = length;
}

// Replaces the contents with a copy and rewinds, so the next read starts at the first byte.
void CBaseMemFile::SetBytes(const QByteArray& bytes)
{
    m_storage.clear();
    m_length = 0;
    m_position = 0;
    Reserve(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(m_storage.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    m_length = bytes.size();
}

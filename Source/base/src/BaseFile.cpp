/*
 * Puts the typed buffer on top of a file object that is either on disk or in memory, as chosen at
 * construction. Opening or creating builds a new file object; reads, writes and seeks then reach
 * it through File(), which throws when there is none. Replacing, emptying or removing the file
 * also clears the recorded object positions, which refer to the old contents.
 */
#include "base/BaseFile.h"

#include "platform/CodePage1252.h"

#include <QFileInfo>

#include <cstring>
#include <string>

namespace {

QString FromAnsi(const std::string& bytes)
{
    return QString::fromStdU16String(k52::platform::DecodeCp1252(bytes));
}

}  // namespace

CBaseFile::CBaseFile(bool storing, bool memoryFile)
    : CBaseBuffer(storing, kBaseMediumFile), m_memoryFile(memoryFile)
{
    SetKind(BaseKind::kFile);
}

CBaseFile::~CBaseFile()
{
    Close();
}

bool CBaseFile::CreateFileObject(int64_t growth)
{
    m_file.reset();
    if (m_memoryFile)
        m_file = std::make_unique<CBaseMemFile>(growth);
    else
        m_file = std::make_unique<CBaseDiskFile>();
    ClearObjectPositions();
    return m_file != nullptr;
}

// The error is optional and is filled only on failure. After a failed open the file object remains
// but is closed, so a later read or write throws kNotOpen.
bool CBaseFile::OpenDisk(const QString& path, CBaseDiskFile::Mode mode,
                         std::optional<CBaseFileException>* error)
{
    CreateFileObject(kDefaultGrowth);
    SetName(path);
    auto* disk = dynamic_cast<CBaseDiskFile*>(m_file.get());
    if (!disk)
        return true;  // a memory file needs no opening
    QString reason;
    if (disk->Open(path, mode, &reason))
        return true;
    if (error)
        error->emplace(CBaseFileException::kGeneric, path, reason);
    return false;
}

// A storing buffer opens the existing file for update without emptying it, and a missing file is
// an error. Use Create to start a new or empty file.
bool CBaseFile::Open(const QString& path, std::optional<CBaseFileException>* error)
{
    return OpenDisk(path, IsStoring() ? CBaseDiskFile::Mode::kReadWrite : CBaseDiskFile::Mode::kRead,
                    error);
}

bool CBaseFile::Create(const QString& path, std::optional<CBaseFileException>* error)
{
    return OpenDisk(path, CBaseDiskFile::Mode::kCreate, error);
}

// Only closes: the file object stays, and with it the path used by GetFileName and
// GetModifiedTime.
void CBaseFile::Close()
{
    if (m_file && m_file->IsOpen())
        m_file->Close();
}

void CBaseFile::CloseAndRemove()
{
    if (!m_file)
        return;
    const QString path = m_file->GetFilePath();
    // Closed before removal because Windows normally refuses to delete an open file. An empty path
    // means there is nothing on disk to remove.
    m_file->Close();
    if (!path.isEmpty())
        QFile::remove(path);
    ClearObjectPositions();
}

void CBaseFile::Truncate()
{
    File().SetLength(0);
    // A memory file keeps its position when shortened. Without this seek the next write would
    // start beyond the new end and fill the gap with zeros.
    File().Seek(0);
    ClearObjectPositions();
}

void CBaseFile::SeekToBegin()
{
    File().Seek(0);
}

uint32_t CBaseFile::GetLength()
{
    return static_cast<uint32_t>(File().GetLength());
}

QString CBaseFile::GetFileName() const
{
    return m_file ? QFileInfo(m_file->GetFilePath()).fileName() : QString();
}

// Asks the file system at the time of the call. When there is no path or the file does not exist,
// the result is false and seconds is left alone.
bool CBaseFile::GetModifiedTime(int64_t& seconds) const
{
    if (!m_file || m_file->GetFilePath().isEmpty())
        return false;
    const QFileInfo info(m_file->GetFilePath());
    if (!info.exists())
        return false;
    seconds = info.lastModified().toSecsSinceEpoch();
    return true;
}

CBaseMemFile* CBaseFile::GetMemFile() const
{
    return dynamic_cast<CBaseMemFile*>(m_file.get());
}

CBaseFileObject& CBaseFile::File()
{
    if (!m_file)
        throw CBaseFileException(CBaseFileException::kNotOpen, GetName());
    return *m_file;
}

bool CBaseFile::IsEnd()
{
    return File().GetPosition() >= File().GetLength();
}

uint32_t CBaseFile::GetPosition()
{
    return static_cast<uint32_t>(File().GetPosition());
}

uint64_t CBaseFile::GetBytesLeft()
{
    const int64_t left = File().GetLength() - File().GetPosition();
    // A seek may go past the end, and the negative difference would become a huge unsigned number.
    return left > 0 ? static_cast<uint64_t>(left) : 0;
}

bool CBaseFile::WriteRaw(const void* bytes, uint32_t count)
{
    File().Write(static_cast<const uint8_t*>(bytes), count);
    return true;
}

uint32_t CBaseFile::ReadRaw(void* buffer, uint32_t count)
{
    return static_cast<uint32_t>(File().Read(static_cast<uint8_t*>(buffer), count));
}

uint32_t CBaseFile::ReadTyped(uint8_t* dest, uint32_t count, int)
{
    // A typed field is at most 8 bytes, read straight into place: a short
    // read leaves the bytes it did not reach as they were.
    constexpr uint32_t kLargestField = 8;
    // Reads no more than 8 bytes whatever is asked. With a count of 12, at most 8 arrive and the
    // flag is set, since the comparison below uses the full count.
    const uint32_t wanted = count <= kLargestField ? count : kLargestField;
    const auto got = static_cast<uint32_t>(File().Read(dest, wanted));
    if (got < count)
        MarkReadPastEnd();
    return got;
}

// Going past the end is not an error here when reading; the next read simply comes back short.
bool CBaseFile::Skip(uint32_t count)
{
    File().Seek(File().GetPosition() + count);
    return true;
}

bool CBaseFile::Unread(uint32_t count)
{
    const int64_t position = File().GetPosition();
    // Stepping back beyond the start throws and leaves the position where it was.
    if (position < count)
        throw CBaseFileException(CBaseFileException::kBadSeek, File().GetFilePath());
    File().Seek(position - count);
    return true;
}

// The first byte selects the form. 0xFF announces 16-bit units ending with a zero unit: FF 41 00
// 00 00 gives "A". Any other value is already the first character of a zero-terminated
// Windows-1252 text: 41 42 00 gives "AB", and a lone 00 an empty text. Data that ends before the
// first byte sets the flag and gives an empty text; data that ends later throws.
bool CBaseFile::ReadString(QString& text)
{
    uint8_t first = 0;
    if (ReadRaw(&first, 1) != 1) {
        MarkReadPastEnd();
        text.clear();
        return true;
    }
    if (first == 0xFF) {
        QString result;
        for (;;) {
            uint8_t unit[2];
            if (ReadRaw(unit, 2) != 2)
                throw CBaseFileException(CBaseFileException::kEndOfFile, File().GetFilePath());
            // Units are stored low byte first and are assembled by hand, so the result does not
            // depend on the machine's byte order.
            const char16_t value = static_cast<char16_t>(unit[0] | (unit[1] << 8));
            if (value == 0)
                break;
            result += QChar(value);
        }
        text = result;
        return true;
    }
    std::string bytes;
    for (uint8_t byte = first; byte != 0;) {
        bytes += static_cast<char>(byte);
        if (ReadRaw(&byte, 1) != 1)
            throw CBaseFileException(CBaseFileException::kEndOfFile, File().GetFilePath());
    }
    text = FromAnsi(bytes);
    return true;
}

// The result tells whether more data follows, not whether a line was read: the last line arrives
// together with false, so callers must use it before leaving their loop. The line feed is dropped,
// but a carriage return before it is kept.
bool CBaseFile::ReadLine(QString& line)
{
    line.clear();
    char chunk[kLineChunk + 1];
    for (;;) {
        const int64_t start = File().GetPosition();
        std::memset(chunk, 0, sizeof chunk);
        const int64_t got = File().Read(reinterpret_cast<uint8_t*>(chunk), kLineChunk);
        const void* feed = std::memchr(chunk, '\n', static_cast<std::size_t>(got));
        if (feed) {
            const auto offset = static_cast<const char*>(feed) - chunk;
            line += FromAnsi(std::string(chunk, static_cast<std::size_t>(offset)));
            // The chunk usually reaches beyond the line, so the position is set back to just after
            // the line feed: start 100 and offset 4 give 105.
            const int64_t next = start + offset + 1;
            if (next >= File().GetLength())
                return false;
            File().Seek(next);
            return true;
        }
        line += FromAnsi(std::string(chunk, static_cast<std::size_t>(got)));
        // A short chunk means the end of the file. If the data ends exactly on a full chunk, one
        // more pass reads 0 bytes and stops here.
        if (got < kLineChunk)
            return false;
    }
}

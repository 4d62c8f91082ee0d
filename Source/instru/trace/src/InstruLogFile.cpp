/*
 * Writes trace text either to a file on disk or to a string in memory. The shared helpers build
 * tags, line ends and comments and pass them to Write, which the file and the buffer each
 * implement. For a file, Open checks the target, empties it and puts the XML declaration first;
 * Write then turns line breaks into CR LF and WriteAll sends the bytes. Mind the opposite results:
 * Open returns 1 on success, Write returns 0.
 */
#include "instru/InstruLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int CInstruLogFile::WriteTag(int close, std::string_view name)
{
    if (close != 0 && close != 1)
        return 0;
    std::string tag(close ? "</" : "<");
    tag += name;
    tag += '>';
    return Write(tag);
}

int CInstruLogFile::WriteEndLine(const char* name)
{
    // A failed closing tag ends the call before the line break; a null name writes the line break
    // alone.
    if (name && WriteTag(1, name) != 0)
        return 1;
    return Write("\n");
}

int CInstruLogFile::WriteComment(std::string_view text)
{
    std::string comment("<!-- ");
    comment += text;
    comment += " -->";
    return Write(comment);
}

// ---------------------------------------------------------------------------

namespace {

QString ErrnoText(const std::filesystem::path& path, int error)
{
    return QStringLiteral("%1: %2").arg(QString::fromStdString(path.string()),
                                        QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace

CInstruLogFileTxt::~CInstruLogFileTxt()
{
    Close();
}

// An existing file may be replaced only when it is empty or is a trace: an
// explicit name must never destroy some other file of the user.
bool CInstruLogFileTxt::MayReplace(int fd)
{
    // The 16 extra bytes hold the nine characters of the root tag and up to seven line breaks or
    // spaces before it. pread leaves the file offset at 0, where the new trace has to start.
    std::string head(kInstruXmlDeclaration.size() + 16, '\0');
    const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    if (got <= 0)
        return got == 0;
    head.resize(static_cast<size_t>(got));
    if (!head.starts_with(kInstruXmlDeclaration))
        return false;
    std::string_view rest(head);
    rest.remove_prefix(kInstruXmlDeclaration.size());
    while (!rest.empty() && (rest.front() == '\r' || rest.front() == '\n' || rest.front() == ' '))
        rest.remove_prefix(1);
    return rest.starts_with("<OSTRANE>");
}

int CInstruLogFileTxt::Open(const std::filesystem::path& path)
{
    Close();
    m_error.clear();
    m_foundFile = false;
    int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    if (m_mode == Mode::CreateNew)
        flags |= O_EXCL;
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        // Only O_EXCL can yield EEXIST, so this flag tells the caller that another name is worth
        // trying.
        m_foundFile = (errno == EEXIST);
        m_error = errno == ELOOP ? QStringLiteral("%1: is a symbolic link").arg(QString::fromStdString(path.string()))
                                 : ErrnoText(path, errno);
        return 0;
    }
    struct stat info {};
    // The test uses the open descriptor, not the path, so it concerns the very file that is
    // emptied below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = QStringLiteral("%1: not a regular file").arg(QString::fromStdString(path.string()));
        ::close(fd);
        return 0;
    }
    if (m_mode == Mode::ReplaceTrace && !MayReplace(fd)) {
        m_error = QStringLiteral("%1: exists and is not a trace; left untouched")
                      .arg(QString::fromStdString(path.string()));
        ::close(fd);
        return 0;
    }
    // Owner-only before a single byte of trace is written, also for a file replaced.
    if (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, 0) != 0) {
        // The text is built before close, which may change errno.
        m_error = ErrnoText(path, errno);
        ::close(fd);
        return 0;
    }
    // WriteAll needs m_fd, so it is set before the declaration is written.
    m_fd = fd;
    if (!WriteAll(kInstruXmlDeclaration)) {
        m_error = ErrnoText(path, errno);
        Close();
        return 0;
    }
    return 1;
}

int CInstruLogFileTxt::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    return 1;
}

int CInstruLogFileTxt::Write(std::string_view text)
{
    if (m_fd < 0)
        return 1;
    // Line breaks of the trace are CR LF.
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return WriteAll(out) ? 0 : 1;
}

bool CInstruLogFileTxt::WriteAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// ---------------------------------------------------------------------------

int CInstruLogBuffer::Open(const std::filesystem::path&)
{
    m_text.clear();
    return 1;
}

int CInstruLogBuffer::Close()
{
    // Closing also drops the text, so it has to be read before.
    m_text.clear();
    return 1;
}

int CInstruLogBuffer::Write(std::string_view text)
{
    m_text += text;
    return 0;
}

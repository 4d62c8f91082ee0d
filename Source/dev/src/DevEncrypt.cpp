#include "dev/DevEncrypt.h"

#include "dev/DevTempFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <random>
#include <unistd.h>

using k52::dev::DevPrivateTempFolder;

namespace {

constexpr auto kPlainExt = QLatin1StringView(".tk7");
constexpr auto kScrambledExt = QLatin1StringView(".ek7");

// Replaces every `from` by `to`, else every upper-cased `from` by upper-cased `to`.
bool ReplaceExtension(const QString& in, QString& out, QLatin1StringView from, QLatin1StringView to)
{
    out = in;
    if (in.contains(from)) {
        out.replace(from, to);
        return true;
    }
    const QString upperFrom = QString(from).toUpper();
    if (in.contains(upperFrom)) {
        out.replace(upperFrom, QString(to).toUpper());
        return true;
    }
    return false;
}

// The part after the last separator; stored names may use either separator.
QString FileNamePart(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

// Result of reading a source file whole.
int ReadWhole(const QString& path, QByteArray& bytes)
{
    if (!QFileInfo::exists(path))
        return CDevEncrypt::kSourceMissing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CDevEncrypt::kCannotRead;
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return CDevEncrypt::kCannotRead;
    return CDevEncrypt::kDone;
}

// Whether two paths name one existing file (writing one would destroy the other).
bool SameFile(const QString& source, const QString& target)
{
    const QFileInfo a(source), b(target);
    return b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

// Deletes whatever lies at `path` and creates the file anew, exclusively (a link
// planted there is never followed). An incomplete file is deleted again.
// A file others may read as the umask allows (a catalogue is read by every
// user of the program folder), or one for its owner alone.
enum class Readers { Shared, OwnerOnly };

int WriteAnew(const QString& path, const QByteArray& bytes, Readers readers)
{
    const QByteArray native = QFile::encodeName(path);
    ::unlink(native.constData());
    const mode_t mode = readers == Readers::Shared ? 0666 : 0600;
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return CDevEncrypt::kCannotWrite;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ok = false;
            break;
        }
        data += written;
        left -= written;
    }
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        ::unlink(native.constData());
        return CDevEncrypt::kCannotWrite;
    }
    return CDevEncrypt::kDone;
}

// The plain byte of one word. Kept here, inside the file, so that the loop over
// a whole file has it inline: the class's entry may be replaced by another
// library's and is called, a call for every byte.
inline std::uint8_t PlainByte(std::uint8_t lo, std::uint8_t hi, std::uint8_t mask)
{
    const unsigned word = hi * 256u + lo;
    const unsigned s = lo & 3u;
    return static_cast<std::uint8_t>(((word >> (s + 2)) & 0xFFu) ^ mask);
}

}  // namespace

bool CDevEncrypt::MakeScrambledName(const QString& plainPath, QString& scrambledPath) const
{
    return ReplaceExtension(plainPath, scrambledPath, kPlainExt, kScrambledExt);
}

bool CDevEncrypt::MakePlainName(const QString& scrambledPath, QString& plainPath) const
{
    return ReplaceExtension(scrambledPath, plainPath, kScrambledExt, kPlainExt);
}

void CDevEncrypt::ScrambleByte(std::uint8_t plain, std::uint8_t mask, std::uint32_t random,
                               std::uint8_t& lo, std::uint8_t& hi)
{
    const unsigned m = plain ^ mask;
    const unsigned s = m & 3u;
    const auto word = static_cast<std::uint16_t>((m << (s + 2)) + s);
    // Noise bits sit above the highest bit of m, which ends at bit s + 9.
    const unsigned noise = ((random >> 8) & 0xFFu) & ~((1u << (s + 2)) - 1u);
    lo = static_cast<std::uint8_t>(word & 0xFF);
    hi = static_cast<std::uint8_t>((word >> 8) + noise);
}

std::uint8_t CDevEncrypt::DescrambleByte(std::uint8_t lo, std::uint8_t hi, std::uint8_t mask)
{
    return PlainByte(lo, hi, mask);
}

bool CDevEncrypt::Scramble(const QByteArray& plain, QByteArray& scrambled) const
{
    scrambled.clear();
    if (plain.isEmpty())
        return false;
    std::random_device seed;
    std::mt19937 generator(seed());
    scrambled.resize(plain.size() * 2);
    auto* out = reinterpret_cast<std::uint8_t*>(scrambled.data());
    for (const char c : plain) {
        ScrambleByte(static_cast<std::uint8_t>(c), kMask, generator(), out[0], out[1]);
        out += 2;
    }
    return true;
}

bool CDevEncrypt::Descramble(const QByteArray& scrambled, QByteArray& plain) const
{
    plain.clear();
    if (scrambled.size() < 2)
        return false;
    plain.resize(scrambled.size() / 2);
    const auto* in = reinterpret_cast<const std::uint8_t*>(scrambled.constData());
    // The buffer is made the result's own once, not checked again at each byte.
    char* out = plain.data();
    const qsizetype size = plain.size();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char>(PlainByte(in[2 * i], in[2 * i + 1], kMask));
    return true;
}

int CDevEncrypt::ScrambleFile(const QString& plainPath, const QString& scrambledPath) const
{
    try {
        QByteArray plain;
        if (const int read = ReadWhole(plainPath, plain); read != kDone)
            return read;
        if (SameFile(plainPath, scrambledPath))
            return kCannotWrite;
        QByteArray scrambled;
        Scramble(plain, scrambled);
        return WriteAnew(scrambledPath, scrambled, Readers::Shared);
    } catch (const std::bad_alloc&) {
        return kCannotRead;
    }
}

int CDevEncrypt::DescrambleFile(const QString& scrambledPath, QString& plainPath, bool temporary) const
{
    if (temporary) {
        QString plainName;
        MakePlainName(scrambledPath, plainName);
        plainPath = DevPrivateTempFolder() + u'/' + FileNamePart(plainName);
    }
    try {
        QByteArray scrambled;
        if (const int read = ReadWhole(scrambledPath, scrambled); read != kDone)
            return read;
        if (temporary && DevPrivateTempFolder().isEmpty())
            return kCannotWrite;
        if (SameFile(scrambledPath, plainPath))
            return kCannotWrite;
        QByteArray plain;
        Descramble(scrambled, plain);
        return WriteAnew(plainPath, plain, temporary ? Readers::OwnerOnly : Readers::Shared);
    } catch (const std::bad_alloc&) {
        return kCannotRead;
    }
}

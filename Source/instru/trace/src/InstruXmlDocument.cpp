/*
 * Loads an XML document from a file or from memory and reports the outcome together with a
 * readable message. Both loaders empty the caller's document first and end in the same parse step,
 * the file loader after reading the whole file into memory. A successful parse is followed by a
 * check of the raw bytes against the encoding the parser settled on, and a failed check empties
 * the document again.
 */
#include "instru/InstruXmlDocument.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/UnicodeText.h"

namespace {

InstruXmlResult Failure(InstruXmlLoad outcome, const QString& path, const QString& why)
{
    // Buffers have no path, so their message is the bare reason. The two-argument arg() replaces
    // both places in one pass, so a "%2" inside the path stays as it is.
    return {outcome, path.isEmpty() ? why : QStringLiteral("%1: %2").arg(path, why)};
}

// The offset of the first byte that is no text of `encoding`, none when all
// are. Every byte is a Latin-1 character; UTF-32 files are taken as they come.
std::optional<size_t> FirstUndecodableByte(const void* data, size_t size, pugi::xml_encoding encoding)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    switch (encoding) {
    case pugi::encoding_utf8:
        return k52::platform::FirstInvalidUtf8Byte({static_cast<const char*>(data), size});
    case pugi::encoding_utf16_le:
    case pugi::encoding_utf16_be: {
        const bool little = encoding == pugi::encoding_utf16_le;
        // Units are put together byte by byte, so neither the buffer's alignment nor the machine's
        // byte order matters. An odd last byte is left out here: 5 bytes give 2 units.
        std::u16string units(size / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i) {
            const unsigned first = bytes[2 * i];
            const unsigned second = bytes[2 * i + 1];
            units[i] = char16_t(little ? first | second << 8 : first << 8 | second);
        }
        // Turns a unit index into a byte offset: a lone surrogate at unit 3 is reported at byte 6.
        if (const std::optional<size_t> unit = k52::platform::FirstUnpairedSurrogate(units))
            return *unit * 2;
        // Half a unit at the end is the bad byte: with 5 bytes, offset 4.
        return size % 2 ? std::optional<size_t>(size - 1) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

InstruXmlResult Parse(pugi::xml_document& document, const void* data, size_t size, const QString& path)
{
    const pugi::xml_parse_result parsed =
        document.load_buffer(data, size, kInstruXmlParseOptions, pugi::encoding_auto);
    if (parsed) {
        // The parser passes such bytes through as they are; a document that
        // holds them is not well formed.
        if (const std::optional<size_t> bad = FirstUndecodableByte(data, size, parsed.encoding)) {
            // The tree is already built at this point; without the reset a failed load would hand
            // it to the caller.
            document.reset();
            return Failure(InstruXmlLoad::NotWellFormed, path,
                           QStringLiteral("not well formed at byte %1: no text of the document's encoding")
                               .arg(*bad));
        }
        return {InstruXmlLoad::Loaded, {}};
    }
    // These two statuses say nothing about the text itself, so they must not be reported as
    // NotWellFormed.
    if (parsed.status == pugi::status_out_of_memory || parsed.status == pugi::status_internal_error)
        return Failure(InstruXmlLoad::OtherFailure, path, QString::fromLatin1(parsed.description()));
    return Failure(InstruXmlLoad::NotWellFormed, path,
                   QStringLiteral("not well formed at byte %1: %2")
                       .arg(parsed.offset)
                       .arg(QString::fromLatin1(parsed.description())));
}

}  // namespace

InstruXmlResult LoadInstruXmlFile(pugi::xml_document& document, const QString& path)
{
    document.reset();
    const std::string native = QFile::encodeName(path).toStdString();
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because later calls may overwrite errno.
        const int error = errno;
        // ENOTDIR counts as missing: a part of the path that should be a folder is none, so the
        // file cannot exist there.
        const InstruXmlLoad outcome = error == EACCES || error == EPERM     ? InstruXmlLoad::AccessDenied
                                      : error == ENOENT || error == ENOTDIR ? InstruXmlLoad::Missing
                                                                            : InstruXmlLoad::OtherFailure;
        return Failure(outcome, path, QString::fromLocal8Bit(std::strerror(error)));
    }
    struct stat info {};
    // Opening a folder read-only succeeds, so the kind has to be checked here. Asking the
    // descriptor, not the path, judges the very file that will be read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Failure(InstruXmlLoad::OtherFailure, path, QStringLiteral("not a regular file"));
    }
    std::string content;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0) {
            // A signal arrived before any data was read; nothing is lost by trying again.
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return Failure(InstruXmlLoad::OtherFailure, path, QString::fromLocal8Bit(std::strerror(error)));
        }
        content.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return Parse(document, content.data(), content.size(), path);
}

InstruXmlResult LoadInstruXmlBuffer(pugi::xml_document& document, const void* data, size_t size)
{
    document.reset();
    return Parse(document, data, size, QString());
}

QString InstruXmlValue(const pugi::xml_node& node)
{
    // The parser has trimmed it already (QString::trimmed would also eat U+00A0).
    return QString::fromUtf8(node.text().get());
}

QString InstruXmlName(const pugi::xml_node& node)
{
    return QString::fromUtf8(node.name());
}

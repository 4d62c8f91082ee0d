/*
 * Packs the files of one folder into a flat zip archive and unpacks such an archive through
 * minizip. Unpacking walks the archive twice: CheckEntries first tests names, methods and sizes
 * and records them, then ExtractCurrent writes the entries in the same order, matched by index.
 * Nothing is written before the whole list has passed. When a step fails after writing began, the
 * half-made archive or the files extracted so far are removed.
 */
#include "package/MacroZip.h"

#include "platform/CodePage1252Qt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace k52::package {

namespace {

// General purpose flag bit 11: the entry's name is UTF-8.
constexpr unsigned long kUtf8NameFlag = 1ul << 11;
constexpr unsigned long kEncryptedFlag = 1ul << 0;
constexpr int kMethodStored = 0;
constexpr int kMethodDeflate = Z_DEFLATED;
constexpr int kMaxNameBytes = 1024;

// A deleter drops the result of zipClose, so ZipFolder releases the handle and closes it itself to
// learn whether the archive was completed.
struct ZipCloser {
    void operator()(void* zip) const { zipClose(zip, nullptr); }
};
struct UnzipCloser {
    void operator()(void* unzip) const { unzClose(unzip); }
};

bool AddFile(zipFile zip, const QFileInfo& file)
{
    QFile input(file.filePath());
    if (!input.open(QIODevice::ReadOnly))
        return false;
    zip_fileinfo info{};
    const QDateTime modified = file.lastModified();
    info.tmz_date.tm_sec = static_cast<uInt>(modified.time().second());
    info.tmz_date.tm_min = static_cast<uInt>(modified.time().minute());
    info.tmz_date.tm_hour = static_cast<uInt>(modified.time().hour());
    info.tmz_date.tm_mday = static_cast<uInt>(modified.date().day());
    // Qt counts months from 1, minizip from 0: March is 3 there and 2 here. The year is passed in
    // full.
    info.tmz_date.tm_mon = static_cast<uInt>(modified.date().month() - 1);
    info.tmz_date.tm_year = static_cast<uInt>(modified.date().year());
    const QByteArray name = file.fileName().toUtf8();
    // The negative window size asks for raw deflate data without a zlib header, as zip entries
    // need. The final 1 turns on zip64, so an entry may pass 4 GB.
    if (zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                0, kUtf8NameFlag, 1) != ZIP_OK)
        return false;
    bool written = true;
    while (written && !input.atEnd()) {
        const QByteArray chunk = input.read(1 << 16);
        // An empty chunk before the end of the input is a failed read. Counting it as a failure
        // also keeps the loop from spinning on it.
        written = !chunk.isEmpty() && zipWriteInFileInZip(zip, chunk.constData(), static_cast<unsigned>(chunk.size())) == ZIP_OK;
    }
    written = written && input.error() == QFileDevice::NoError;
    // The close stands first in the condition so that it runs even after a failed write.
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// Accepts a single plain path component. "..", "a/b" and "C:x" are refused, and so is a folder
// entry such as "sub/", so the joined path stays directly inside the destination. Control
// characters go too, among them a null, which would cut the path short when it is passed as a C
// string.
bool IsSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

// What the checking pass hands to the extracting pass. The size is the announced one, and
// ExtractCurrent holds the data to it exactly.
struct Entry {
    QString name;
    std::uint64_t size = 0;
};

// Lists the entries and checks each against the limits; an empty reason
// means every entry may be extracted.
QString CheckEntries(unzFile unzip, std::vector<Entry>& entries)
{
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(unzip, &global) != UNZ_OK)
        return QStringLiteral("unreadable central directory");
    if (global.number_entry > static_cast<ZPOS64_T>(kMaxZipEntries))
        return QStringLiteral("too many entries");
    // Names are held case-folded, so "A.txt" and "a.txt" count as the same entry; on a file system
    // that ignores case they would meet in one file.
    QSet<QString> seen;
    std::uint64_t total = 0;
    for (int status = unzGoToFirstFile(unzip); status == UNZ_OK; status = unzGoToNextFile(unzip)) {
        unz_file_info64 info{};
        // size_filename gives the real length even when the name was cut to fit the buffer, so a
        // name over 1024 bytes is refused rather than shortened.
        char rawName[kMaxNameBytes + 1] = {};
        if (unzGetCurrentFileInfo64(unzip, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename > kMaxNameBytes)
            return QStringLiteral("unreadable entry");
        const QByteArray bytes(rawName, static_cast<qsizetype>(info.size_filename));
        const QString name = (info.flag & kUtf8NameFlag) ? QString::fromUtf8(bytes) : k52::platform::DecodeCp1252(bytes);
        if (!IsSafeEntryName(name))
            return QStringLiteral("entry name \"%1\"").arg(name);
        if (info.flag & kEncryptedFlag)
            return QStringLiteral("encrypted entry \"%1\"").arg(name);
        if (static_cast<int>(info.compression_method) != kMethodStored &&
            static_cast<int>(info.compression_method) != kMethodDeflate)
            return QStringLiteral("method %1 of \"%2\"").arg(info.compression_method).arg(name);
        if (info.uncompressed_size > kMaxZipEntryBytes)
            return QStringLiteral("entry \"%1\" too large").arg(name);
        // Entries up to 4096 bytes are exempt, since small repetitive files can shrink a great
        // deal. An entry of 1,000,000 bytes stored in 1,000 has a ratio of 1000. The lower bound
        // of 1 avoids a division by zero when the compressed size is 0.
        if (info.uncompressed_size > 4096 && info.uncompressed_size / std::max<ZPOS64_T>(info.compressed_size, 1) > kMaxZipRatio)
            return QStringLiteral("entry \"%1\" compressed beyond any real file").arg(name);
        // Each size was capped above before it is added, and the sum is tested after each
        // addition, so the total goes at most one capped entry past its limit.
        total += info.uncompressed_size;
        if (total > kMaxZipTotalBytes)
            return QStringLiteral("archive too large");
        if (seen.contains(name.toCaseFolded()))
            return QStringLiteral("entry \"%1\" twice").arg(name);
        seen.insert(name.toCaseFolded());
        entries.push_back({name, info.uncompressed_size});
        // Counts the entries really walked, besides the number the archive states about itself.
        if (entries.size() > static_cast<std::size_t>(kMaxZipEntries))
            return QStringLiteral("too many entries");
    }
    return {};
}

// Writes the current entry into a new file of ours: created exclusively,
// never through an existing name or a link, at most the announced size.
bool ExtractCurrent(unzFile unzip, const Entry& entry, const QString& path)
{
    if (unzOpenCurrentFile(unzip) != UNZ_OK)
        return false;
    const QByteArray local = QFile::encodeName(path);
    const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    std::uint64_t written = 0;
    std::vector<char> buffer(1 << 16);
    while (ok) {
        const int read = unzReadCurrentFile(unzip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (read == 0)
            break;
        if (read < 0) {
            ok = false;
            break;
        }
        written += static_cast<std::uint64_t>(read);
        // Tested before the write, so the file on disk does not grow past the announced size even
        // when the data goes on.
        if (written > entry.size) {
            ok = false;
            break;
        }
        // write may take fewer bytes than it was offered; the loop goes on from the first byte not
        // yet taken.
        for (int done = 0; ok && done < read;) {
            const ssize_t n = ::write(fd, buffer.data() + done, static_cast<std::size_t>(read - done));
            ok = n > 0;
            done += ok ? static_cast<int>(n) : 0;
        }
    }
    // The checksum is checked when the entry is closed.
    const bool checksum = unzCloseCurrentFile(unzip) == UNZ_OK;
    if (fd < 0)
        return false;  // nothing of ours to remove: the name was taken
    // close comes first so that the descriptor is released whatever went wrong before. The size
    // test catches data that ended early.
    ok = ::close(fd) == 0 && ok && checksum && written == entry.size;
    if (!ok)
        ::unlink(local.constData());
    return ok;
}

}  // namespace

// Takes the files directly in the folder, hidden ones included, but no links or subfolders, in
// name order. A folder without such files gives an archive without entries.
ZipResult ZipFolder(const QString& folder, const QString& archivePath)
{
    const QDir dir(folder);
    if (!dir.exists())
        return ZipResult::kCannotList;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    const QByteArray path = QFile::encodeName(archivePath);
    std::unique_ptr<void, ZipCloser> zip(zipOpen64(path.constData(), APPEND_STATUS_CREATE));
    if (!zip)
        return ZipResult::kCannotCreate;
    bool ok = true;
    for (const QFileInfo& file : files)
        ok = ok && AddFile(zip.get(), file);
    // zipClose writes the central directory, so its result decides too. It runs before the test of
    // ok because the archive must be closed before it is removed.
    ok = zipClose(zip.release(), nullptr) == ZIP_OK && ok;
    if (!ok) {
        QFile::remove(archivePath);
        return ZipResult::kWriteFailed;
    }
    return ZipResult::kOk;
}

UnzipOutcome UnzipToFolder(const QString& archivePath, const QString& destination)
{
    UnzipOutcome outcome;
    const QByteArray path = QFile::encodeName(archivePath);
    std::unique_ptr<void, UnzipCloser> unzip(unzOpen64(path.constData()));
    if (!unzip)
        return outcome;
    std::vector<Entry> entries;
    outcome.reason = CheckEntries(unzip.get(), entries);
    if (!outcome.reason.isEmpty()) {
        outcome.result = UnzipResult::kRefused;
        return outcome;
    }
    if (entries.empty()) {
        outcome.result = UnzipResult::kEmpty;
        return outcome;
    }
    std::size_t index = 0;
    // The index stays in step with the archive's cursor because CheckEntries recorded the entries
    // in this same order.
    for (int status = unzGoToFirstFile(unzip.get()); status == UNZ_OK && index < entries.size();
         status = unzGoToNextFile(unzip.get()), ++index) {
        const QString target = QDir(destination).filePath(entries[index].name);
        if (!ExtractCurrent(unzip.get(), entries[index], target)) {
            // Removes just the files this call completed. ExtractCurrent has already unlinked its
            // own partial file, and a file that held the name beforehand stays.
            for (const QString& done : outcome.files)
                QFile::remove(QDir(destination).filePath(done));
            outcome.files.clear();
            outcome.result = UnzipResult::kWriteFailed;
            outcome.reason = QStringLiteral("entry \"%1\" damaged or not writable").arg(entries[index].name);
            return outcome;
        }
        outcome.files << entries[index].name;
    }
    outcome.result = UnzipResult::kOk;
    return outcome;
}

}  // namespace k52::package

// The ZIP container of macro packages: the files of one folder stored under
// their bare names (UTF-8 names, deflate), and the checked extraction of such
// a container into a folder of ours. Extraction trusts nothing in the
// archive: every name and size is checked before the first byte is written,
// and each entry becomes a new regular file created by this code.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace k52::package {

// Limits of what a macro package may hold.
inline constexpr int kMaxZipEntries = 256;
inline constexpr std::uint64_t kMaxZipEntryBytes = 64ull << 20;
inline constexpr std::uint64_t kMaxZipTotalBytes = 256ull << 20;
// Deflate's best ratio is about 1:1032; more than this is a bomb.
inline constexpr std::uint64_t kMaxZipRatio = 1100;

enum class ZipResult { kOk, kCannotCreate, kCannotList, kWriteFailed };

// Writes `archivePath` with every regular file of `folder` (sub-folders
// skipped) under its file name. A failure leaves no archive behind.
ZipResult ZipFolder(const QString& folder, const QString& archivePath);

enum class UnzipResult { kOk, kCannotOpen, kEmpty, kRefused, kWriteFailed };

struct UnzipOutcome {
    UnzipResult result = UnzipResult::kCannotOpen;
    QStringList files;  // the names extracted, in archive order
    QString reason;     // why an archive was refused, for the log
};

// Extracts every entry of `archivePath` into the existing folder
// `destination`. Refused (nothing written): a name that is empty, "." or
// "..", or holds a separator, a drive colon or a control character; a
// directory entry; an encrypted entry; a method other than stored or
// deflate; two entries of one name (case ignored); more than
// kMaxZipEntries entries; an entry or a total over its cap or a ratio over
// kMaxZipRatio. An entry whose data is longer than announced or whose
// checksum is wrong fails the extraction, and the files written so far are
// removed.
UnzipOutcome UnzipToFolder(const QString& archivePath, const QString& destination);

}  // namespace k52::package

// The layouts the files written beside a project are built from: the
// project path at the head of the compiled image and the plug-in table.
#pragma once

#include "doc/DocFileSections.h"

#include <QString>

#include <cstdint>
#include <vector>

inline constexpr std::size_t kDocImagePathBytes = 128;
inline constexpr std::size_t kDocMetierTableSize = 5296388;
inline constexpr std::size_t kDocMetierEntryOffset = 4;
inline constexpr std::size_t kDocMetierEntrySize = 19472;
inline constexpr std::size_t kDocMetierMaxEntries = 272;
// The count is one byte: the table holds 272 entries, its count says 255.
inline constexpr std::size_t kDocMetierMaxCount = 255;
inline constexpr std::size_t kDocMetierDataOffset = 6;
inline constexpr std::size_t kDocMetierDataMax = 19456;
// The summer-time record of the loader: seven 0xFF, the six bytes, 0xFF.
inline constexpr std::size_t kDocSummerTimeRecordSize = 14;

// Writes the project path into the first 128 bytes of the image: upper-cased;
// a path too long loses the program folder's length from its left, then
// keeps only its file name; as 8-bit text, zero-filled.
void WriteProjectPath(std::uint8_t* image, const QString& path, const QString& programFolder);

// Fills the plug-in table (every byte `fill`, count byte at 0) with the
// binaries: data length at entry byte 4, data from byte 6, then the entry's
// completion; false when there are more than the count byte holds or one is
// larger than its entry's data part. The write to a controller fills with
// 0, the files beside the project with 0xFF.
bool FillMetierTable(std::vector<std::uint8_t>& table, const std::vector<DocMetierBinary>& binaries,
                     std::uint8_t fill);

// What the files written beside a project are built from: the project path
// at the head of the compiled image, and the sizes of the plug-in table and
// of the summer-time record.
#pragma once

#include <QString>

#include <cstdint>

inline constexpr std::size_t kDocImagePathBytes = 128;
inline constexpr std::size_t kDocMetierTableSize = 5296388;
// The summer-time record of the loader: seven 0xFF, the six bytes, 0xFF.
inline constexpr std::size_t kDocSummerTimeRecordSize = 14;

// Writes the project path into the first 128 bytes of the image: upper-cased;
// a path too long loses the program folder's length from its left, then
// keeps only its file name; as 8-bit text, zero-filled.
void WriteProjectPath(std::uint8_t* image, const QString& path, const QString& programFolder);


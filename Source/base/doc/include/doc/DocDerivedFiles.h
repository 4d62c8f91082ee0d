// What the files written beside a project are built from: the project path
// at the head of the compiled image.
#pragma once

#include <QString>

#include <cstdint>

inline constexpr std::size_t kDocImagePathBytes = 128;

// Writes the project path into the first 128 bytes of the image: upper-cased;
// a path too long loses the program folder's length from its left, then
// keeps only its file name; as 8-bit text, zero-filled.
void WriteProjectPath(std::uint8_t* image, const QString& path, const QString& programFolder);


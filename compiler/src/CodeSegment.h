// The two code segments of the image, read and written by word.
#pragma once

#include <cstdint>

#include "CodeImage.h"

namespace compiler {

enum class CodeSegment { Initialisation, Cyclic };

inline std::uint32_t SegmentWord(const CodeImage& image, CodeSegment segment, int index)
{
    return segment == CodeSegment::Cyclic ? image.cyclic[index] : image.initialisation[index];
}

inline void SetSegmentWord(CodeImage& image, CodeSegment segment, int index, std::uint32_t word)
{
    if (segment == CodeSegment::Cyclic)
        image.cyclic[index] = word;
    else
        image.initialisation[index] = word;
}

} // namespace compiler

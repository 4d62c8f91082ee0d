// Kind codes of the diagram graphics that only the diagram editor creates;
// those the core also names are in BaseKind.
#pragma once

#include "base/BaseTypes.h"

#include <cstdint>

namespace gfxkind {

inline constexpr uint32_t kBitmap = 0x40000001;
inline constexpr uint32_t kBitmapRes = 0x40000002;
inline constexpr uint32_t kForme = 0x40000004;
inline constexpr uint32_t kNote = 0x40000008;
inline constexpr uint32_t kPlotES = 0x40000040;
inline constexpr uint32_t kLigne = 0x40000400;
inline constexpr uint32_t kEllipse = 0x40000800;
inline constexpr uint32_t kCarre = 0x40001000;
inline constexpr uint32_t kObjFound = 0x40008000;
inline constexpr uint32_t kTexte = 0x40020000;
inline constexpr uint32_t kWizard = 0x40400000;

// The person's own drawings: shapes, lines, pictures and free texts.
inline constexpr bool IsFreeDrawing(uint32_t kind)
{
    switch (kind) {
    case kBitmap:
    case kBitmapRes:
    case kForme:
    case kLigne:
    case kEllipse:
    case kCarre:
    case kTexte:
        return true;
    default:
        return false;
    }
}

}  // namespace gfxkind

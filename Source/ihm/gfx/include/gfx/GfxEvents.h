// The subscription events that graphics send each other, and their payloads.
// A receiver ignores an event whose size is not the one listed here: blocks
// send some of the same codes with other payloads (a block's one-byte event
// 1 says "removed", not "moved").
#pragma once

#include "base/BaseAbonne.h"

#include <cstdint>

namespace gfx {

inline constexpr int kEventMoved = 1;              // BaseTaggedPointerRecord {0, const BasePoint* delta}
inline constexpr int kEventBoundingRect = 2;       // BaseValuePairRecord {BaseRect*, CIhmRect* or 0}
inline constexpr int kEventShapeStyle = 5;         // 16-byte shape style record: every attribute
inline constexpr int kEventLineColour = 6;         // 16-byte shape style record
inline constexpr int kEventFillColour = 7;         // 16-byte shape style record
inline constexpr int kEventLineWidth = 8;          // 16-byte shape style record
inline constexpr int kEventNumber = 9;             // uint32_t block number
inline constexpr int kEventCommentChanged = 10;    // no payload
inline constexpr int kEventVisibility = 11;        // uint32_t flag
inline constexpr int kEventPicture = 13;           // uint8_t index
inline constexpr int kEventChanged = 14;           // uint32_t value
inline constexpr int kEventCombineRegion = 15;     // BaseValuePairRecord {QRegion*, mode}
inline constexpr int kEventActive = 16;            // uint8_t flag
inline constexpr int kEventBorder = 17;            // 16-byte shape style record
inline constexpr int kEventQueryBorder = 19;       // BaseResultPointerRecord

inline constexpr uint32_t kMovedSize = sizeof(BaseTaggedPointerRecord);
inline constexpr uint32_t kPairSize = sizeof(BaseValuePairRecord);
inline constexpr uint32_t kValueSize = sizeof(uint32_t);
inline constexpr uint32_t kShapeStyleSize = 16;
inline constexpr uint32_t kResultSize = sizeof(BaseResultPointerRecord);

// Notification depths: 0 and 1 reach the direct followers, kAllLevels every
// follower however deep.
inline constexpr int kDirectFollowers = 1;
inline constexpr int kAllLevels = 0xFFFF;

// Region combining modes, the platform's values.
inline constexpr int kRegionAnd = 1;
inline constexpr int kRegionOr = 2;
inline constexpr int kRegionXor = 3;
inline constexpr int kRegionDiff = 4;
inline constexpr int kRegionCopy = 5;

}  // namespace gfx

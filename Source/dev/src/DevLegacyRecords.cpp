/*
 * Copies stored records of older layouts into the structures used now. Family and version pick a
 * layout, the layout gives the expected byte count, and the move function then applies a table of
 * offset moves to that many bytes. The offsets are absolute positions in the old bytes and in the
 * current structure, so a change to the current structure means revisiting the tables. Bytes that
 * no move names keep what the target held, except for extension records, whose target is cleared
 * first.
 */
#include "dev/DevLegacyRecords.h"

#include <cassert>
#include <cstring>
#include <initializer_list>

namespace k52::dev {
namespace {

// One move of an old field: from an old offset to a new one, `length` bytes;
// `widen` turns an old u16 into a new u32 (zero-extended).
struct Move {
    std::size_t from;
    std::size_t to;
    std::size_t length;
    // With widen set, two bytes are read and four written whatever length says. The bounds check
    // on the old record still uses length, so it has to be 2.
    bool widen = false;
};

void Apply(std::initializer_list<Move> moves, std::span<const std::uint8_t> old, std::uint8_t* target,
           std::size_t targetSize)
{
    // Moves run in list order, so a later one can overwrite an earlier one. The two buffers must
    // not overlap, because memcpy does not allow it.
    for (const Move& move : moves) {
        // These checks vanish when NDEBUG is defined, so the tables and the sizes passed in have
        // to be right by themselves.
        assert(move.from + move.length <= old.size());
        assert(move.to + (move.widen ? 4 : move.length) <= targetSize);
        if (move.widen) {
            // Clearing four bytes and copying two keeps the value on a little-endian host: 34 12
            // becomes 34 12 00 00, still 0x1234.
            std::memset(target + move.to, 0, 4);
            std::memcpy(target + move.to, old.data() + move.from, 2);
        } else {
            std::memcpy(target + move.to, old.data() + move.from, move.length);
        }
    }
    (void)targetSize;
}

// Treats the record as raw bytes, so the target offsets in the tables include any padding in
// DES_K7.
void Apply(std::initializer_list<Move> moves, std::span<const std::uint8_t> old, DES_K7& record)
{
    Apply(moves, old, reinterpret_cast<std::uint8_t*>(&record), sizeof record);
}

// The moves that the format 34 and 35 layouts share (all but the boot-loader version).
void MoveV34Fields(std::span<const std::uint8_t> old, DES_K7& record)
{
    // The widened field at 256 pushes its successors up two bytes, so old 258 lands at 260. Old
    // byte 282 has no move, which reduces the shift from 4 at 281 to 3 at 283.
    Apply({{0, 0, 256},
           {256, 256, 2, true},
           {258, 260, 8},
           {266, 268, 1},
           {267, 269, 1},
           {268, 272, 4},
           {272, 276, 1},
           {276, 280, 4},
           {280, 284, 1},
           {281, 285, 1},
           {283, 286, 5780},
           {6063, 6066, 5780},
           {11843, 11846, 5280},
           {17123, 17126, 5280},
           {27683, 22406, 8},
           {27693, 22417, 32},
           {27725, 22449, 3},
           {27728, 22516, 60},
           {27788, 22576, 4},
           {27792, 22580, 1},
           {27793, 22581, 1},
           {27794, 22582, 1},
           {27796, 22584, 4},
           {27800, 22588, 1}},
          old, record);
}

}  // namespace

// The test for 18 must come before the range test, which would otherwise claim it. From family 3
// on, version 17 gives V34, 36 gives V37 and 39 gives Current.
ControllerRecordLayout ControllerLayoutFor(std::uint8_t family, std::uint8_t version)
{
    if (family < 3)
        return ControllerRecordLayout::Current;
    if (version == 18)
        return ControllerRecordLayout::V18;
    if (version <= 34)
        return ControllerRecordLayout::V34;
    if (version == 35)
        return ControllerRecordLayout::V35;
    if (version == 36 || version == 37)
        return ControllerRecordLayout::V37;
    if (version == 38)
        return ControllerRecordLayout::V38;
    return ControllerRecordLayout::Current;
}

// Layouts that share a size still differ inside, so the size of a stored record does not identify
// its layout.
std::size_t ControllerRecordSize(ControllerRecordLayout layout)
{
    switch (layout) {
    case ControllerRecordLayout::V18:
    case ControllerRecordLayout::V34: return kControllerRecordSizeV34;
    case ControllerRecordLayout::V35:
    case ControllerRecordLayout::V37: return kControllerRecordSizeV37;
    case ControllerRecordLayout::V38: return kControllerRecordSizeV38;
    case ControllerRecordLayout::Current: break;
    }
    return sizeof(DES_K7);
}

void ClearBootLoadVersion(DES_K7& record)
{
    record.VersBootLoad = record.IdceBootLoad = record.RelBootLoad = 0;
}

void ClearFirmwareVersion(DES_K7& record)
{
    record.VersFW = record.IdceFW = record.RelFW = 0;
}

// The old span must hold exactly ControllerRecordSize(layout) bytes. With an older layout, fields
// without a move keep the record's earlier content, so the state of the record passed in matters.
void MoveControllerRecord(ControllerRecordLayout layout, std::span<const std::uint8_t> old, DES_K7& record)
{
    assert(old.size() == ControllerRecordSize(layout));
    switch (layout) {
    case ControllerRecordLayout::V18:
        Apply({{0, 0, 256},
               {256, 256, 2, true},
               {258, 260, 8},
               {27685, 22408, 6},
               {27693, 22417, 32},
               {27725, 22449, 3},
               {27788, 22576, 4},
               {27792, 22580, 1},
               {27793, 22581, 1},
               {27796, 22584, 4},
               {27800, 22588, 1}},
              old, record);
        record.Temps.RatioDefCycle = 5;
        ClearBootLoadVersion(record);
        break;
    case ControllerRecordLayout::V34:
        MoveV34Fields(old, record);
        ClearBootLoadVersion(record);
        break;
    case ControllerRecordLayout::V35:
        MoveV34Fields(old, record);
        // These three bytes fill the gap at 22414 to 22416 that the shared moves leave. This
        // layout therefore keeps its boot-loader version and clears the firmware version instead.
        Apply({{27808, 22414, 3}}, old, record);
        ClearFirmwareVersion(record);
        break;
    case ControllerRecordLayout::V37:
        // Old byte 286 is skipped, so the blocks from 287 on land one byte lower.
        Apply({{0, 0, 286},
               {287, 286, 5780},
               {6067, 6066, 5780},
               {11847, 11846, 5280},
               {17127, 17126, 5280},
               {27687, 22406, 11},
               {27698, 22417, 32},
               {27730, 22449, 3},
               {27736, 22516, 60},
               {27796, 22576, 4},
               {27800, 22580, 1},
               {27801, 22581, 1},
               {27802, 22582, 1},
               {27804, 22584, 4},
               {27808, 22588, 1}},
              old, record);
        break;
    case ControllerRecordLayout::V38:
        // The first 22452 bytes are unchanged. Target byte 22452 has no source, so the next block
        // starts one byte later and that byte keeps its earlier value.
        Apply({{0, 0, 22452},
               {22452, 22453, 12},
               {22464, 22516, 60},
               {22524, 22576, 4},
               {22528, 22580, 1},
               {22529, 22581, 1},
               {22530, 22582, 1},
               {22532, 22584, 4},
               {22536, 22588, 1}},
              old, record);
        break;
    case ControllerRecordLayout::Current:
        std::memcpy(&record, old.data(), sizeof record);
        break;
    }
}

// From family 3 on, version 19 gives V19 and 20 to 63 give V63. A family below 3 gives Current
// whatever the version.
ExtensionRecordLayout ExtensionLayoutFor(std::uint8_t family, std::uint8_t version)
{
    if (family >= 3 && version <= 19)
        return ExtensionRecordLayout::V19;
    if (family >= 3 && version <= 63)
        return ExtensionRecordLayout::V63;
    return ExtensionRecordLayout::Current;
}

std::size_t ExtensionRecordSize(ExtensionRecordLayout layout)
{
    switch (layout) {
    case ExtensionRecordLayout::V19: return kExtensionRecordSizeV19;
    case ExtensionRecordLayout::V63: return kExtensionRecordSizeV63;
    case ExtensionRecordLayout::Current: break;
    }
    return sizeof(DES_X_K5);
}

void MoveExtensionRecord(ExtensionRecordLayout layout, std::span<const std::uint8_t> old, DES_X_K5& record)
{
    assert(old.size() == ExtensionRecordSize(layout));
    auto* target = reinterpret_cast<std::uint8_t*>(&record);
    if (layout == ExtensionRecordLayout::Current) {
        std::memcpy(target, old.data(), sizeof record);
        return;
    }
    constexpr std::size_t kVersions = offsetof(DES_X_K5, HardwareVersion);
    // Cleared before the moves so that fields the old layouts lack come out as zero.
    std::memset(target, 0, sizeof record);
    Apply({{0, 0, kVersions}, {11848, 11848, 1}, {11849, 11850, 1}, {11850, 11851, 1}, {11851, 11853, 1}},
          old, target, sizeof record);
    // Old offset 11852 differs between the two: in V19 it starts a four-byte field, in V63 it is a
    // single byte and the four-byte field starts at 11856.
    if (layout == ExtensionRecordLayout::V19)
        Apply({{11852, 11860, 4}}, old, target, sizeof record);
    else
        Apply({{11852, 11854, 1}, {11853, 11855, 1}, {11856, 11860, 4}}, old, target, sizeof record);
}

// A header shorter than the minimum is left unchanged, with no report to the caller. Header bytes
// not named below keep their content, and byte 211 mixes both sources: a header byte 0xA7 and an
// old byte 0x13 give 0xA3.
void MoveProgPropertiesV514(std::span<const std::uint8_t, kProgPropertiesSizeV514> old,
                            std::span<std::uint8_t> header)
{
    if (header.size() < kProgramHeaderMinimumSize)
        return;
    std::uint8_t* target = header.data();
    Apply({{0, 0, 128},
           {128, 128, 32},
           {160, 160, 24},
           {184, 184, 2},
           {200, 210, 1},
           {206, 212, 2},
           {210, 216, 2},
           {212, 218, 1},
           {213, 219, 1},
           {214, 220, 1},
           {215, 233, 1}},
          old, target, header.size());
    // The catalogue number grows from one byte to a u32.
    target[194] = old[194];
    // The low byte comes first, so an old value of 7 is stored as 07 00 00 00.
    target[195] = target[196] = target[197] = 0;
    // Only the front-panel restriction setting, in the low four bits.
    target[211] = static_cast<std::uint8_t>((target[211] & 0xF0) | (old[204] & 0x0F));
}

}  // namespace k52::dev

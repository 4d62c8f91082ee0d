// The code packer: the compiler's code image (32-bit words, addresses counted
// from zero in each storage area) to the packed zones that the simulator and
// the controller load, and back.
//
// Packed instruction: u16 op-code, u16 block number, then one u16 per operand
// and the immediate value in its own 1, 2 or 4 bytes, all little-endian; a
// zero op-code ends the segment. Operands are mapped by the area the model
// walk gives them (CodeImage.h):
//   data bits          bit number a
//   internal bits      edge bit number a
//   data bytes         data address 0x6000 + a
//   internal bytes     data address 0xB000 + a
//   parameter area     data address a (0x0000..0x3FFF)
//   a bit input that reads a PS (bit 15 in the image): the bit number that
//   reaches bit 0 of the PS's byte past the bit area, 18432 + 8 a
// A plug-in block's op-code is 0x8000 + the slot where its library starts in
// the plug-in directory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>

#include "BlockModelRecord.h"
#include "CodeImage.h"

namespace k52::packer {

inline constexpr std::uint32_t kSegmentBytes = 20480;
inline constexpr std::uint32_t kParameterZoneBytes = 16384;
inline constexpr std::uint32_t kTableBytes = 847;
inline constexpr std::uint32_t kDirectoryEntries = 272;
inline constexpr std::uint16_t kPluginOpcode = 0x8000;
inline constexpr std::uint16_t kFirstDataArea = 0x6000;
inline constexpr std::uint16_t kSecondDataArea = 0xB000;
// Where the bit area and the parameter zone sit in the simulated controller's
// interface record.
inline constexpr std::uint32_t kBitAreaRecord = 187;
inline constexpr std::uint32_t kParameterZoneRecord = 2491;
// Header byte of the program's cycle: a multiple of the controller's base cycle.
inline constexpr std::uint32_t kCycleOffset = 216;

enum Result : int {
    kPacked = 0,
    kModelMissing = 10,    // a type the block models do not describe
    kUnknownPlugin = 53,   // a plug-in type absent from the directory
    kOverflow = 84,        // a segment or the parameter zone does not fit
    kBadImage = 96,        // a packed segment that does not walk
};

struct PackedZones {
    std::array<std::uint8_t, kSegmentBytes> init{};
    std::array<std::uint8_t, kSegmentBytes> prog{};
    std::array<std::uint8_t, kParameterZoneBytes> param{};
    std::array<std::uint8_t, kTableBytes> table{};
};

// Block models by type number, read once each.
class ModelSource {
public:
    virtual ~ModelSource() = default;
    // The model of `type`, or null when there is none.
    const BlockModelRecord* Find(std::uint16_t type);

protected:
    virtual bool Read(std::uint16_t type, BlockModelRecord& record) = 0;

private:
    std::unordered_map<std::uint16_t, std::unique_ptr<BlockModelRecord>> cache_;
};

// The models of the block-model library K7dc41_ModLog, through its entry.
class ModLogModels : public ModelSource {
public:
    explicit ModLogModels(void* modelLibrary);
    bool Available() const { return entry_ != nullptr; }

protected:
    bool Read(std::uint16_t type, BlockModelRecord& record) override;

private:
    using Entry = int (*)(std::uint32_t, void*, const std::uint16_t*, BlockModelRecord*);
    Entry entry_ = nullptr;
};

struct PackOptions {
    // The plug-in directory: 272 little-endian u16 entries (the first entry of
    // a library holds its type number, the following ones 0xFFFF).
    std::span<const std::uint8_t> directory;
    // Base cycle in ms: when not 0 the table's cycle word becomes milliseconds
    // (the simulator reads it so).
    std::uint32_t cycleBaseMs = 0;
};

// Bytes of the operands a packed instruction of this model carries after its
// op-code and block number (the length the simulator skips it by).
int EncodedOperandBytes(const BlockModelRecord& model, std::uint32_t& bytes);

int Pack(const CodeImage& image, ModelSource& models, const PackOptions& options, PackedZones& zones);

// The parameter table into the parameter zone: each value little-endian at
// its address over its kind's bytes, the rest of the zone zero.
int PackParameters(std::span<const CodeParameterEntry> entries, std::span<std::uint8_t, kParameterZoneBytes> zone);

// Back to an image: the table into the header, both segments, and the
// parameter table of the PS and parameters the cyclic segment names, with
// their values from the parameter zone.
int Unpack(const PackedZones& zones, ModelSource& models, const PackOptions& options, CodeImage& image);

} // namespace k52::packer

/*
 * Translates a controller program between the compiler's word image and its packed byte zones, in
 * both directions. The block model of each instruction drives both: Operands turns it into an
 * ordered list of storage areas, and that list fixes how many words are read, how many bytes each
 * takes and how each address is mapped. Pack copies the table, then packs the two segments and the
 * parameters; Unpack reverses this, and must restore the cyclic segment before the parameter table
 * can be rebuilt from it. Models come from a ModelSource, which remembers each answer. Functions
 * stop at the first failure and return its Result code, leaving whatever was already written in
 * the output.
 */
#include "CodePacker.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace k52::packer {
namespace {

// Kinds 1 to 3 are addressed by bit number; every other kind counts as a byte operand in Operands.
bool IsBitKind(std::int32_t kind)
{
    return kind >= 1 && kind <= 3;
}

// Width of a stored value, used for immediates and parameters alike. Bit kinds and unlisted kinds,
// 0 included, take one byte, so the width is never zero.
std::uint32_t KindBytes(std::int32_t kind)
{
    switch (kind) {
    case 5: case 8: case 10: case 14: return 2;
    case 6: case 9: case 11: return 4;
    default: return 1;
    }
}

enum class Area { InputBits, DataBits, InternalBits, DataBytes, InternalBytes, Parameters, Immediate };

// A bit input that reads a PS names the PS's byte in the parameter zone by
// the bit number that reaches it past the bit area (bit 0 of that byte).
constexpr std::uint32_t kPsBitBase = (kParameterZoneRecord - kBitAreaRecord) * 8;

// One operand of an instruction, in model order.
struct Operand {
    // Decides the address mapping in ToPacked and FromPacked. The width field counts only for
    // Immediate; operands of the other areas take two bytes.
    Area area;
    std::uint32_t immediateBytes = 0;
};

// The operands the model of an instruction gives it, after op-code and block number.
int Operands(const BlockModelRecord& model, Operand* out, int& count)
{
    // Checked before anything is written, because callers pass an array of kMaxOperands entries
    // sized from these same limits.
    if (model.inputCount > kBlockModelMaxInputs || model.outputCount > kBlockModelMaxOutputs ||
        model.psCount > kBlockModelMaxPs || model.internalVariableCount > kBlockModelMaxInternalVariables)
        return kModelMissing;
    count = 0;
    for (int i = 0; i < model.inputCount; ++i)
        out[count++] = {IsBitKind(model.inputs[i].kind) ? Area::InputBits : Area::DataBytes};
    for (int i = 0; i < model.outputCount; ++i)
        out[count++] = {IsBitKind(model.outputs[i].kind) ? Area::DataBits : Area::DataBytes};
    for (int i = 0; i < model.psCount; ++i)
        out[count++] = {Area::Parameters};
    for (int i = 0; i < model.internalVariableCount; ++i)
        out[count++] = {IsBitKind(model.internalVariables[i].kind) ? Area::InternalBits : Area::InternalBytes};
    // However many parameters the block has, the instruction carries one operand for them, the
    // address of the first; RebuildParameters derives the others from their widths.
    if (model.parameterCount > 0)
        out[count++] = {Area::Parameters};
    // The immediate has no kind of its own: it borrows that of the first output, else of the first
    // internal variable, else 0, which gives one byte. With a first output of kind 6 it takes four
    // bytes.
    if (model.immediateFlag == 1) {
        const std::int32_t kind = model.outputCount > 0 ? model.outputs[0].kind
                                  : model.internalVariableCount > 0 ? model.internalVariables[0].kind
                                                                    : 0;
        out[count++] = {Area::Immediate, KindBytes(kind)};
    }
    return kPacked;
}

// The 2 leaves room for the single parameter-area operand and the immediate.
constexpr int kMaxOperands = kBlockModelMaxInputs + kBlockModelMaxOutputs + kBlockModelMaxPs +
                             kBlockModelMaxInternalVariables + 2;

// A slot past the end of the directory reads as 0, so a short or empty directory needs no separate
// check by the callers.
std::uint16_t DirectoryEntry(std::span<const std::uint8_t> directory, std::uint32_t slot)
{
    if (2 * slot + 1 >= directory.size())
        return 0;
    return static_cast<std::uint16_t>(directory[2 * slot] | directory[2 * slot + 1] << 8);
}

// Op-code of a type: itself for built-in types, 0x8000 + its first slot for plug-ins.
int OpcodeOf(const BlockModelRecord& model, std::uint16_t type, std::span<const std::uint8_t> directory,
             std::uint16_t& opcode)
{
    if (model.origin != kBlockModelOriginPlugin) {
        opcode = type;
        return kPacked;
    }
    // The first matching slot wins. A type found in slot 3 gets op-code 0x8003.
    for (std::uint32_t slot = 0; slot < kDirectoryEntries; ++slot) {
        if (DirectoryEntry(directory, slot) == type) {
            opcode = static_cast<std::uint16_t>(kPluginOpcode + slot);
            return kPacked;
        }
    }
    return kUnknownPlugin;
}

int TypeOf(std::uint16_t opcode, std::span<const std::uint8_t> directory, std::uint16_t& type)
{
    if (opcode < kPluginOpcode) {
        type = opcode;
        return kPacked;
    }
    // Only the first slot of a library names a type. An entry of 0 (empty, or past the directory's
    // end) or 0xFFFF (a library's following slot) means that the op-code points at no library
    // start.
    const std::uint16_t entry = DirectoryEntry(directory, opcode - kPluginOpcode);
    if (entry == 0 || entry == 0xFFFF)
        return kUnknownPlugin;
    type = entry;
    return kPacked;
}

// Appends little-endian values to a fixed buffer. A value that does not fit is refused whole, so
// nothing is written past the end and no partial value is left behind.
class Writer {
public:
    explicit Writer(std::span<std::uint8_t> to) : to_(to) {}
    bool Put(std::uint32_t value, std::uint32_t bytes)
    {
        if (at_ + bytes > to_.size())
            return false;
        for (std::uint32_t i = 0; i < bytes; ++i)
            to_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
        return true;
    }

private:
    std::span<std::uint8_t> to_;
    std::size_t at_ = 0;
};

// Counterpart of Writer: a read that would pass the end fails without moving the position or
// touching the value.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> from) : from_(from) {}
    bool Get(std::uint32_t bytes, std::uint32_t& value)
    {
        if (at_ + bytes > from_.size())
            return false;
        value = 0;
        for (std::uint32_t i = 0; i < bytes; ++i)
            value |= std::uint32_t(from_[at_++]) << (8 * i);
        return true;
    }

private:
    std::span<const std::uint8_t> from_;
    std::size_t at_ = 0;
};

// Maps one image word to its packed value. The result may exceed 16 bits, and PackSegment relies
// on seeing that, so the sums must not be narrowed here.
std::uint32_t ToPacked(const Operand& operand, std::uint32_t word)
{
    switch (operand.area) {
    case Area::InputBits:
        // A PS at address 5 becomes 18432 + 40 = 18472. The last address that still fits in 16
        // bits is 5887, giving 65528.
        if (word & kCodeParameterAddressFlag)
            return kPsBitBase + 8 * (word & 0x7FFF);
        return word & 0xFFFF;
    case Area::DataBytes:
        // An input word with bit 15 reads a PS in the parameter area.
        if (word & kCodeParameterAddressFlag)
            return word & 0x7FFF;
        return kFirstDataArea + (word & 0xFFFF);
    case Area::InternalBytes: return kSecondDataArea + (word & 0xFFFF);
    case Area::Immediate: return word;
    default: return word & 0xFFFF;
    }
}

// Inverse of ToPacked, which has to tell a PS from ordinary data by the value alone, as the packed
// form has no flag bit.
std::uint32_t FromPacked(const Operand& operand, std::uint32_t value)
{
    switch (operand.area) {
    case Area::InputBits:
        // 18472 lies 40 past the base, a multiple of 8, so it comes back as the flag plus address
        // 5. Values below the base or not on a byte's bit 0 are kept as plain bit numbers.
        if (value >= kPsBitBase && (value - kPsBitBase) % 8 == 0)
            return kCodeParameterAddressFlag | (value - kPsBitBase) / 8;
        return value;
    case Area::DataBytes:
        // The parameter area lies below 0x6000: 0x0123 gets the PS flag back, while 0x6010 becomes
        // data address 0x10.
        return value < kFirstDataArea ? (value | kCodeParameterAddressFlag) : value - kFirstDataArea;
    case Area::InternalBytes: return value - kSecondDataArea;
    default: return value;
    }
}

int PackSegment(const std::uint32_t* words, ModelSource& models, std::span<const std::uint8_t> directory,
                std::span<std::uint8_t> out)
{
    // Clears what an earlier pack may have left, so the bytes after the ending op-code are zero.
    std::memset(out.data(), 0, out.size());
    Writer writer(out);
    Operand operands[kMaxOperands];
    int i = 0;
    // A zero type word ends the segment; a segment that fills the whole array needs none.
    while (i < kCodeSegmentWords && words[i] != 0) {
        const auto type = static_cast<std::uint16_t>(words[i]);
        const BlockModelRecord* model = models.Find(type);
        if (!model)
            return kModelMissing;
        std::uint16_t opcode = 0;
        int count = 0;
        if (int result = OpcodeOf(*model, type, directory, opcode); result != kPacked)
            return result;
        if (int result = Operands(*model, operands, count); result != kPacked)
            return result;
        // Must come before the block number and operands are read, since a last instruction cut
        // short would otherwise be read past the end of the word array.
        if (i + 2 + count > kCodeSegmentWords)
            return kBadImage;
        if (!writer.Put(opcode, 2) || !writer.Put(words[i + 1], 2))
            return kOverflow;
        for (int k = 0; k < count; ++k) {
            const std::uint32_t bytes = operands[k].area == Area::Immediate ? operands[k].immediateBytes : 2;
            const std::uint32_t value = ToPacked(operands[k], words[i + 2 + k]);
            // This also stops an internal byte address of 0x5000 or more, since 0xB000 + 0x5000 no
            // longer fits in 16 bits. Without the test, Put would silently keep only the low two
            // bytes.
            if (bytes == 2 && value > 0xFFFF)
                return kOverflow;  // a PS too far for a bit number
            if (!writer.Put(value, bytes))
                return kOverflow;
        }
        i += 2 + count;
    }
    // Room for the ending zero op-code.
    return writer.Put(0, 2) ? kPacked : kOverflow;
}

int UnpackSegment(std::span<const std::uint8_t> in, ModelSource& models, std::span<const std::uint8_t> directory,
                  std::uint32_t* words)
{
    // The zero words left after the last instruction are what ends the segment for later walks
    // such as RebuildParameters.
    std::memset(words, 0, sizeof(std::uint32_t) * kCodeSegmentWords);
    Reader reader(in);
    Operand operands[kMaxOperands];
    int i = 0;
    for (;;) {
        std::uint32_t opcode = 0;
        if (!reader.Get(2, opcode))
            return kBadImage;
        if (opcode == 0)
            return kPacked;
        std::uint16_t type = 0;
        if (int result = TypeOf(static_cast<std::uint16_t>(opcode), directory, type); result != kPacked)
            return result;
        const BlockModelRecord* model = models.Find(type);
        if (!model)
            return kUnknownPlugin;
        int count = 0;
        if (int result = Operands(*model, operands, count); result != kPacked)
            return result;
        // The equal case is refused too, so at least one zero word always remains behind the last
        // instruction.
        if (i + 2 + count >= kCodeSegmentWords)
            return kOverflow;
        std::uint32_t block = 0;
        if (!reader.Get(2, block))
            return kBadImage;
        words[i] = type;
        words[i + 1] = block;
        for (int k = 0; k < count; ++k) {
            std::uint32_t value = 0;
            const std::uint32_t bytes = operands[k].area == Area::Immediate ? operands[k].immediateBytes : 2;
            if (!reader.Get(bytes, value))
                return kBadImage;
            words[i + 2 + k] = FromPacked(operands[k], value);
        }
        i += 2 + count;
    }
}

// Multiplies the cycle word in place, and a factor of 0 leaves it alone. A multiple of 5 with a 10
// ms base gives 50; products above 65535 are held at 65535 instead of wrapping.
void ConvertCycle(std::uint8_t* table, std::uint32_t factor)
{
    if (!factor)
        return;
    const std::uint32_t multiple = table[kCycleOffset] | table[kCycleOffset + 1] << 8;
    const std::uint32_t ms = std::min<std::uint32_t>(multiple * factor, 0xFFFF);
    table[kCycleOffset] = static_cast<std::uint8_t>(ms);
    table[kCycleOffset + 1] = static_cast<std::uint8_t>(ms >> 8);
}

// The parameter table of the PS and parameters the cyclic segment names.
int RebuildParameters(const PackedZones& zones, ModelSource& models, CodeImage& image)
{
    image.parameterCount = 0;
    // Appends one entry, or returns false when the table is full or the value would pass the end
    // of the zone. The bytes are not sign-extended: a two-byte FF FF is stored as 65535, which
    // PackParameters writes back as the same two bytes. Repeated addresses are not merged, so a PS
    // named by two instructions gets two entries.
    auto add = [&](std::int32_t kind, std::uint32_t address) {
        const std::uint32_t bytes = KindBytes(kind);
        if (image.parameterCount >= kCodeParameterEntries || address + bytes > kParameterZoneBytes)
            return false;
        std::uint32_t value = 0;
        for (std::uint32_t b = 0; b < bytes; ++b)
            value |= std::uint32_t(zones.param[address + b]) << (8 * b);
        image.parameters[image.parameterCount++] = {kind, static_cast<std::uint16_t>(address), {0, 0},
                                                    static_cast<std::int32_t>(value)};
        return true;
    };
    Operand operands[kMaxOperands];
    for (int i = 0; i < kCodeSegmentWords && image.cyclic[i] != 0;) {
        std::uint16_t type = static_cast<std::uint16_t>(image.cyclic[i]);
        const BlockModelRecord* model = models.Find(type);
        int count = 0;
        if (!model || Operands(*model, operands, count) != kPacked)
            return kModelMissing;
        // Word offset of the first PS within the instruction: type and block number, then inputs
        // and outputs. It must follow the order in which Operands lists them.
        const int ps = 2 + model->inputCount + model->outputCount;
        for (int k = 0; k < model->psCount; ++k)
            if (!add(model->ps[k].kind, image.cyclic[i + ps + k]))
                return kOverflow;
        if (model->parameterCount > 0 && model->parameterCount <= kBlockModelMaxParameters) {
            // The parameter-area operand comes after the internal variables. Parameters lie back
            // to back from there: kinds 5, 6 and 5 starting at 100 are read at 100, 102 and 106.
            std::uint32_t address = image.cyclic[i + ps + model->psCount + model->internalVariableCount];
            for (int k = 0; k < model->parameterCount; ++k) {
                if (!add(model->parameters[k].kind, address))
                    return kOverflow;
                address += KindBytes(model->parameters[k].kind);
            }
        }
        i += 2 + count;
    }
    return kPacked;
}

} // namespace

// A failed read is cached as null, so a missing type is not asked for again. Records are held by
// pointer and never dropped, so a returned model stays valid while further types are added, for as
// long as this source lives.
const BlockModelRecord* ModelSource::Find(std::uint16_t type)
{
    auto found = cache_.find(type);
    if (found != cache_.end())
        return found->second.get();
    auto record = std::make_unique<BlockModelRecord>();
    if (!Read(type, *record))
        record.reset();
    return cache_.emplace(type, std::move(record)).first->second.get();
}

// With a null handle or a missing symbol the entry stays null, Available() is false and each Read
// fails. The handle is neither kept nor closed here, so the library must stay loaded while this
// object is in use.
ModLogModels::ModLogModels(void* modelLibrary)
{
    if (modelLibrary)
        entry_ = reinterpret_cast<Entry>(dlsym(modelLibrary, "K5DC41_MODELE_LOGIQUE"));
}

bool ModLogModels::Read(std::uint16_t type, BlockModelRecord& record)
{
    constexpr std::uint32_t kGetModel = 4;
    // Success needs both a zero return and a record that carries the requested type number.
    return entry_ && entry_(kGetModel, nullptr, &type, &record) == 0 && record.typeCode == type;
}

// Uses the same operand list as PackSegment, so both agree on the length. Two inputs, one output
// and a four-byte immediate give 3 * 2 + 4 = 10. On failure the byte count is left unchanged.
int EncodedOperandBytes(const BlockModelRecord& model, std::uint32_t& bytes)
{
    Operand operands[kMaxOperands];
    int count = 0;
    if (const int result = Operands(model, operands, count); result != kPacked)
        return result;
    bytes = 0;
    for (int k = 0; k < count; ++k)
        bytes += operands[k].area == Area::Immediate ? operands[k].immediateBytes : 2;
    return kPacked;
}

int Pack(const CodeImage& image, ModelSource& models, const PackOptions& options, PackedZones& zones)
{
    // The cycle conversion works on the copy in the zones, so the image's header keeps its
    // multiple.
    std::memcpy(zones.table.data(), image.header, kTableBytes);
    ConvertCycle(zones.table.data(), options.cycleBaseMs);
    if (int result = PackSegment(image.initialisation, models, options.directory, zones.init); result != kPacked)
        return result;
    if (int result = PackSegment(image.cyclic, models, options.directory, zones.prog); result != kPacked)
        return result;
    zones.param.fill(0);
    // Guards the span built below, which would otherwise reach past the parameter array.
    if (image.parameterCount > kCodeParameterEntries)
        return kOverflow;
    return PackParameters({image.parameters, image.parameterCount}, zones.param);
}

int PackParameters(std::span<const CodeParameterEntry> entries, std::span<std::uint8_t, kParameterZoneBytes> zone)
{
    std::fill(zone.begin(), zone.end(), std::uint8_t{0});
    for (const CodeParameterEntry& entry : entries) {
        const std::uint32_t bytes = KindBytes(entry.kind);
        // A four-byte value at 16380 just fits; one at 16381 is refused. Entries before the
        // refused one stay written, and where entries overlap the later one wins.
        if (entry.address + bytes > kParameterZoneBytes)
            return kOverflow;
        for (std::uint32_t b = 0; b < bytes; ++b)
            zone[entry.address + b] = static_cast<std::uint8_t>(std::uint32_t(entry.value) >> (8 * b));
    }
    return kPacked;
}

int Unpack(const PackedZones& zones, ModelSource& models, const PackOptions& options, CodeImage& image)
{
    // Clears everything first, so header bytes beyond the table and unused parameter entries are
    // zero.
    std::memset(&image, 0, sizeof image);
    std::memcpy(image.header, zones.table.data(), kTableBytes);
    if (int result = UnpackSegment(zones.init, models, options.directory, image.initialisation); result != kPacked)
        return result;
    if (int result = UnpackSegment(zones.prog, models, options.directory, image.cyclic); result != kPacked)
        return result;
    // Walks the cyclic words just unpacked, so it has to come last; PS named only in the
    // initialisation segment are not listed.
    return RebuildParameters(zones, models, image);
}

} // namespace k52::packer

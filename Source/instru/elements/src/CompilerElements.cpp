/*
 * Converts a code image and a performance record to XML trace elements and back. The Write
 * functions emit children in a fixed order and the matching Read functions take them by position,
 * so each pair must change together. Field tables shared by both directions hold names, offsets
 * and sizes. In a code image the configuration comes first, because the lengths of the Init and
 * Prog segments are stored inside it.
 */
#include "instru/elements/CompilerElements.h"

#include "instru/elements/ConfigurationElement.h"
#include "instru/elements/ElementFields.h"
#include "instru/elements/ScenarioReaders.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr ElementField kDataDesFields[] = {
    {"Type", 0, 1, FieldForm::Unsigned},
    {"Dplct", 4, 2, FieldForm::Unsigned},
    {"Val", 8, 4, FieldForm::Unsigned},
};
constexpr uint32_t kDataDesBytes = 12;
constexpr uint32_t kParamHeaderBytes = 4;

constexpr ElementField kPerfSingleFields[] = {
    {"IndPerf", 0, 1, FieldForm::Unsigned},
    {"PerfAppli", 4, 4, FieldForm::Unsigned},
    {"PerfK5", 8, 4, FieldForm::Unsigned},
};
// Shared by PERF_DATA_BIT and PERF_DATA_BYTE. Offsets count from the start of the group, so
// PerfVIK5 sits at record byte 28 in the first and 48 in the second.
constexpr ElementField kPerfDoubleFields[] = {
    {"IndPerf", 0, 1, FieldForm::Unsigned},     {"PerfESAppli", 4, 4, FieldForm::Unsigned},
    {"PerfESK5", 8, 4, FieldForm::Unsigned},    {"PerfVIAppli", 12, 4, FieldForm::Unsigned},
    {"PerfVIK5", 16, 4, FieldForm::Unsigned},
};
constexpr ElementField kPerfProgFields[] = {
    {"IndPerf", 0, 1, FieldForm::Unsigned},       {"PerfProgAppli", 4, 4, FieldForm::Unsigned},
    {"PerfProgK5", 8, 4, FieldForm::Unsigned},    {"PerfInitAppli", 12, 4, FieldForm::Unsigned},
    {"PerfInitK5", 16, 4, FieldForm::Unsigned},
};

struct PerfGroup {
    const char* name;
    uint32_t offset;
    std::span<const ElementField> fields;
};
// Array order is the child order in the XML. The groups leave no gap: those with three fields take
// 12 bytes and those with five take 20, so PERF_PROG covers 52 to 71 and PERF_TPS ends at 95, just
// before IncrCycle.
const PerfGroup kPerfGroups[] = {
    {"PERF_PARAM", 0, kPerfSingleFields},      {"PERF_DATA_BIT", 12, kPerfDoubleFields},
    {"PERF_DATA_BYTE", 32, kPerfDoubleFields}, {"PERF_PROG", 52, kPerfProgFields},
    {"PERF_SLOTS", 72, kPerfSingleFields},     {"PERF_TPS", 84, kPerfSingleFields},
};
constexpr ElementField kIncrCycle{"IncrCycle", 96, 4, FieldForm::Unsigned};

// Same positions as TailleProg and TailleInit in the configuration field table; they must move
// together.
constexpr uint32_t kTailleProgOffset = 234;
constexpr uint32_t kTailleInitOffset = 236;

uint16_t CompilerLoadU16(const uint8_t* bytes)
{
    // Copied with memcpy because a byte pointer does not guarantee the alignment of a uint16_t.
    uint16_t value;
    std::memcpy(&value, bytes, 2);
    return value;
}

// Segment sizes beyond the image's 20480 words are not read past the image
// by the writer and refused by the reader.
size_t SegmentWords(const CodeImage& image, uint32_t offset)
{
    return CompilerLoadU16(image.header + offset);
}

uint8_t* CompilerBytes(void* record)
{
    return static_cast<uint8_t*>(record);
}

const uint8_t* CompilerBytes(const void* record)
{
    return static_cast<const uint8_t*>(record);
}

}  // namespace

void WriteIS42(CInstruAcqUnit& unit, int kind, int code, const CodeImage* image, const char* name,
               std::optional<bool> gprs)
{
    CElementWriter writer(unit, kind, code, name ? name : "IS42");
    if (!writer.IsOpen() || !image)
        return;
    writer.NextChild();
    // The null name selects the default, CONFIGURATION, which ReadIS42Element checks for. gprs is
    // only passed on, to help decide whether the daughter-board bytes are masked.
    WriteConfiguration(unit, kTraceInside, code, image->header, nullptr, gprs);
    const size_t init = std::min<size_t>(SegmentWords(*image, kTailleInitOffset), kCodeSegmentWords);
    const size_t prog = std::min<size_t>(SegmentWords(*image, kTailleProgOffset), kCodeSegmentWords);
    writer.NextChild();
    unit.WriteString(kTraceInside, code, HexDWordsCompact(image->initialisation, init), "Init");
    writer.NextChild();
    unit.WriteString(kTraceInside, code, HexDWordsCompact(image->cyclic, prog), "Prog");
    writer.NextChild();
    WriteParam(unit, kTraceInside, code, CompilerBytes(&image->parameterCount),
               sizeof image->parameterCount + sizeof image->reserved + sizeof image->parameters);
}

void WriteParam(CInstruAcqUnit& unit, int kind, int code, const uint8_t* block, size_t size, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "PARAM");
    if (!writer.IsOpen() || !block || size < kParamHeaderBytes)
        return;
    // Number of entries that fit wholly in the block: size 40 gives (40 - 4) / 12 = 3, so a stored
    // count of 5 lists 3. The size check above keeps the subtraction from wrapping.
    const size_t room = (size - kParamHeaderBytes) / kDataDesBytes;
    const size_t count = std::min<size_t>(CompilerLoadU16(block), room);
    WriteCountedList(writer, "NbDataDes", count, "DATADES", block + kParamHeaderBytes, kDataDesBytes, kDataDesFields);
}

void WriteIS88(CInstruAcqUnit& unit, int kind, int code, const CompileResultRecord* record, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : "IS88");
    if (!writer.IsOpen() || !record)
        return;
    for (const PerfGroup& group : kPerfGroups) {
        writer.NextChild();
        WriteFieldElement(unit, kTraceInside, code, CompilerBytes(record) + group.offset, group.name, group.fields);
    }
    writer.NextChild();
    WriteField(unit, code, CompilerBytes(record), kIncrCycle);
}

// Stops at the first mismatch, when part of image may already be overwritten, so its content
// counts only after a true result.
bool ReadIS42Element(const pugi::xml_node& node, CodeImage& image)
{
    const std::vector<pugi::xml_node> children = ChildNodes(node);
    if (children.size() != 4 || !IsElementNamed(children[0], "CONFIGURATION") ||
        !ReadConfigurationElement(children[0], image.header))
        return false;
    // Both lengths come from the header bytes that ReadConfigurationElement has just filled, so
    // this cannot move above that call.
    const size_t init = SegmentWords(image, kTailleInitOffset);
    const size_t prog = SegmentWords(image, kTailleProgOffset);
    if (init > kCodeSegmentWords || prog > kCodeSegmentWords)
        return false;
    if (!IsElementNamed(children[1], "Init") || !ReadHexDWordsCompact(children[1], image.initialisation, init) ||
        !IsElementNamed(children[2], "Prog") || !ReadHexDWordsCompact(children[2], image.cyclic, prog))
        return false;
    return IsElementNamed(children[3], "PARAM") &&
           ReadParamElement(children[3], CompilerBytes(&image.parameterCount),
                            sizeof image.parameterCount + sizeof image.reserved + sizeof image.parameters);
}

bool ReadParamElement(const pugi::xml_node& node, uint8_t* block, size_t size)
{
    if (size < kParamHeaderBytes)
        return false;
    // The cap at 0xFFFF is the largest number the 16-bit count stored below can hold.
    const auto room = static_cast<uint32_t>(std::min<size_t>((size - kParamHeaderBytes) / kDataDesBytes, 0xFFFF));
    uint32_t count = 0;
    const bool read = ReadCountedList(node, "NbDataDes", room, "DATADES", [block](const pugi::xml_node& child, size_t i) {
        return ReadDataDesElement(child, block + kParamHeaderBytes + i * kDataDesBytes);
    }, count);
    // The count is stored only once the whole list has been read, and only bytes 0 and 1 of the
    // 4-byte header are touched. After a failure the old count stays, even if some entries were
    // overwritten.
    if (read) {
        const auto stored = static_cast<uint16_t>(count);
        std::memcpy(block, &stored, 2);
    }
    return read;
}

bool ReadDataDesElement(const pugi::xml_node& node, uint8_t* entry)
{
    return ReadFieldElement(node, entry, kDataDesFields);
}

bool ReadIS88Element(const pugi::xml_node& node, CompileResultRecord& record)
{
    const std::vector<pugi::xml_node> children = ChildNodes(node);
    // Six groups plus IncrCycle make seven children; IncrCycle is read last, at index 6.
    if (children.size() != std::size(kPerfGroups) + 1)
        return false;
    for (size_t i = 0; i < std::size(kPerfGroups); ++i) {
        const PerfGroup& group = kPerfGroups[i];
        if (!IsElementNamed(children[i], group.name) ||
            !ReadFieldElement(children[i], CompilerBytes(&record) + group.offset, group.fields))
            return false;
    }
    return ReadFields(children, std::size(kPerfGroups), CompilerBytes(&record), std::span(&kIncrCycle, 1));
}

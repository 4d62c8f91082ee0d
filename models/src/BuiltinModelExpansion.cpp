/*
 * Expands one table row into a record, group by group: inputs, outputs, PS, parameters, internal
 * variables, then the trailer. Each group's list is parsed by ExpandList, whose callback stores
 * the values and names the descriptor. The order matters in two places: PS numbering needs the
 * output count, and labels need the parameter count. The record must arrive zeroed, because text
 * is copied without a terminator and unused descriptors are not written.
 */
#include "BuiltinModelExpansion.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "ModelNotation.h"

namespace modlog {
namespace {

constexpr char kNotConnected[] = "NON_CONNECTEE";

// Copies a text into a zeroed, NUL-terminated field, cutting it to fit.
template <std::size_t N>
void SetText(char (&field)[N], std::string_view text)
{
    std::copy_n(text.data(), std::min(text.size(), N - 1), field);
}

// Names descriptor `number` (1-based): the next whole name of the group's list
// when the table gives one, else `format` with the number ("I%dL", "VI%d").
template <std::size_t N>
void SetName(char (&field)[N], NameList& names, const char* format, int number)
{
    // Once a list is given, the default numbering is off for the whole group. If the list runs out
    // early, the remaining descriptors keep an empty name.
    if (names.present()) {
        std::string_view name;
        if (names.Next(name))
            SetText(field, name);
        return;
    }
    char buffer[N] = {};
    std::snprintf(buffer, N, format, number);
    SetText(field, buffer);
}

void SetPin(BlockPinDescriptor& pin, const DescriptorSpec& spec)
{
    pin.kind = spec.kind;
    pin.defaultValue = spec.value;
}

// Outputs and internal variables also carry retention and a source input. SetPin ignores both, so
// such marks in a list of inputs, PS or parameters would have no effect.
template <typename Descriptor>
void SetValue(Descriptor& descriptor, const DescriptorSpec& spec)
{
    descriptor.kind = spec.kind;
    descriptor.initialValue = spec.value;
    descriptor.retentionParameter = spec.retention;
    descriptor.sourceInput = spec.sourceInput;
}

// Expands a descriptor list, at most `capacity` descriptors, calling
// fill(index, spec) for each; answers the count.
template <typename Fill>
int ExpandList(const char* text, int capacity, Fill fill)
{
    DescriptorList list(text);
    DescriptorSpec spec;
    int count = 0;
    while (count < capacity && list.Next(spec)) {
        // The capacity is checked inside a run too: "7x50" with room for 32 fills 32 descriptors
        // and stops, so fill never gets an index past the array.
        for (int i = 0; i < spec.repeat && count < capacity; ++i)
            fill(count++, spec);
    }
    return count;
}

// Renames parameter n to each labelled name "P<n>_...".
void SetLabelledParameters(BlockModelRecord& record, const char* labels)
{
    NameList names(labels);
    std::string_view name;
    while (names.Next(name)) {
        if (!name.starts_with('P'))
            continue;
        const char* last = name.data() + name.size();
        int number = 0;
        const auto [end, error] = std::from_chars(name.data() + 1, last, number);
        // A label needs digits and then an underscore: "P12_X" renames parameter 12, while "P12",
        // "P_X" and "P0_X" are skipped. The test for `end == last` must come before `*end`, since
        // the view need not have a character there.
        if (error != std::errc{} || end == last || *end != '_' || number < 1
            || number > record.parameterCount)
            continue;
        auto& field = record.parameters[number - 1].name;
        // SetText writes no terminator. Clearing first keeps the tail of a longer earlier name
        // from showing after a shorter one.
        std::fill(std::begin(field), std::end(field), '\0');
        SetText(field, name);
    }
}

} // namespace

void ExpandBuiltinModel(const BuiltinModel& model, const BuiltinModelNames* names,
                        BlockModelRecord& record)
{
    SetText(record.name, model.name);
    record.typeCode = model.type;
    record.immediateFlag = (model.marks & kImmediate) ? 1 : 0;

    NameList inputNames(names ? names->inputs : nullptr);
    record.inputCount = static_cast<std::uint8_t>(
        ExpandList(model.inputs, kBlockModelMaxInputs, [&](int i, const DescriptorSpec& spec) {
            SetPin(record.inputs[i], spec);
            SetName(record.inputs[i].name, inputNames, "I%dL", i + 1);
        }));

    NameList outputNames(names ? names->outputs : nullptr);
    record.outputCount = static_cast<std::uint8_t>(
        ExpandList(model.outputs, kBlockModelMaxOutputs, [&](int i, const DescriptorSpec& spec) {
            SetValue(record.outputs[i], spec);
            SetName(record.outputs[i].name, outputNames, "O%dR", i + 1);
        }));

    // PS continue the output numbers on side R.
    NameList psNames(names ? names->ps : nullptr);
    // Reads the output count stored just above: with two outputs, the first PS is named "O3R".
    record.psCount = static_cast<std::uint8_t>(
        ExpandList(model.ps, kBlockModelMaxPs, [&](int i, const DescriptorSpec& spec) {
            SetPin(record.ps[i], spec);
            SetName(record.ps[i].name, psNames, "O%dR", record.outputCount + i + 1);
        }));

    // Parameters first get "P1", "P2" and so on, even when the names table has labels, so those
    // without a label keep a usable name.
    NameList defaultParameterNames(nullptr);
    record.parameterCount = static_cast<std::uint16_t>(
        ExpandList(model.parameters, kBlockModelMaxParameters, [&](int i, const DescriptorSpec& spec) {
            SetPin(record.parameters[i], spec);
            SetName(record.parameters[i].name, defaultParameterNames, "P%d", i + 1);
        }));
    // Must follow the expansion, which would otherwise overwrite the labels, and whose count
    // limits the numbers accepted.
    if (names)
        SetLabelledParameters(record, names->labelledParameters);

    NameList variableNames(names ? names->internalVariables : nullptr);
    record.internalVariableCount = static_cast<std::uint8_t>(ExpandList(
        model.internalVariables, kBlockModelMaxInternalVariables, [&](int i, const DescriptorSpec& spec) {
            SetValue(record.internalVariables[i], spec);
            SetName(record.internalVariables[i].name, variableNames, "VI%d", i + 1);
        }));

    record.origin = kBlockModelOriginBuiltIn;
    record.versionMajor = (model.marks & kVersion1) ? 1 : 0;
    SetText(record.targetCode, model.target);
    SetText(record.physicalConnection, model.physical ? model.physical : kNotConnected);
    record.marker = (model.marks & kMarker) ? 1 : 0;
    record.instanceFlag = 1;
}

} // namespace modlog

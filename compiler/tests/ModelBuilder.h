// Synthetic block models for the generator's tests: types above 190 with the
// pin kinds, defaults, retention parameters and source inputs a case needs.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "K52Entries.h"

namespace compiler_test {

// An input, PS or parameter: kind and default (-1: none).
struct PinSpec {
    int kind;
    // Left out, this is 0, which is a real default; a case that wants no default has to pass -1.
    int value = 0;
    // Empty selects a name built from the pin's position. An input named with a leading "INV"
    // makes ProgramBuilder::Add keep a copy of the name in the block.
    std::string name = {};
};

// An output or internal variable: kind, initial value (-1: none), 1-based
// retention parameter and source input (0: none).
struct ValueSpec {
    int kind;
    int value = 0;
    int retention = 0;
    // Counts from 1 like the retention parameter, so 2 means the second entry of the inputs.
    int source = 0;
};

// Position in each vector decides the descriptor slot and the generated name, and the vector sizes
// become the record's counts.
struct ModelSpec {
    std::uint16_t type;
    std::vector<PinSpec> inputs = {};
    std::vector<ValueSpec> outputs = {};
    std::vector<PinSpec> ps = {};
    std::vector<PinSpec> parameters = {};
    std::vector<ValueSpec> internals = {};
    bool immediate = false;
};

// Null when `spec` holds more descriptors than a record has room for.
inline std::unique_ptr<BlockModelRecord> MakeModel(const ModelSpec& spec)
{
    // Has to come before the fill loops, which index the record's fixed arrays by vector position
    // without checking again.
    if (spec.inputs.size() > kBlockModelMaxInputs || spec.outputs.size() > kBlockModelMaxOutputs ||
        spec.ps.size() > kBlockModelMaxPs || spec.parameters.size() > kBlockModelMaxParameters ||
        spec.internals.size() > kBlockModelMaxInternalVariables)
        return nullptr;
    // Value-initialised, which the internal variable names below rely on for their terminator.
    auto model = std::make_unique<BlockModelRecord>();
    std::snprintf(model->name, sizeof model->name, "TEST_%u", spec.type);
    model->typeCode = spec.type;
    model->immediateFlag = spec.immediate ? 1 : 0;
    model->inputCount = static_cast<std::uint8_t>(spec.inputs.size());
    model->outputCount = static_cast<std::uint8_t>(spec.outputs.size());
    model->psCount = static_cast<std::uint8_t>(spec.ps.size());
    model->parameterCount = static_cast<std::uint16_t>(spec.parameters.size());
    model->internalVariableCount = static_cast<std::uint8_t>(spec.internals.size());
    // A name given in the spec wins over the positional one; snprintf cuts either to the
    // descriptor's field and terminates it.
    auto pin = [](BlockPinDescriptor& descriptor, const PinSpec& pin, const std::string& name) {
        std::snprintf(descriptor.name, sizeof descriptor.name, "%s", pin.name.empty() ? name.c_str() : pin.name.c_str());
        descriptor.kind = pin.kind;
        descriptor.defaultValue = pin.value;
    };
    for (std::size_t i = 0; i < spec.inputs.size(); ++i)
        pin(model->inputs[i], spec.inputs[i], "I" + std::to_string(i + 1) + "L");
    // PS share the outputs' numbering and continue after them: with two outputs, the first PS is
    // "O3R".
    for (std::size_t i = 0; i < spec.ps.size(); ++i)
        pin(model->ps[i], spec.ps[i], "O" + std::to_string(spec.outputs.size() + i + 1) + "R");
    for (std::size_t i = 0; i < spec.parameters.size(); ++i)
        pin(model->parameters[i], spec.parameters[i], "P" + std::to_string(i + 1));
    for (std::size_t i = 0; i < spec.outputs.size(); ++i) {
        BlockOutputDescriptor& output = model->outputs[i];
        std::snprintf(output.name, sizeof output.name, "O%zuR", i + 1);
        output.kind = spec.outputs[i].kind;
        output.initialValue = spec.outputs[i].value;
        // Stored as given, with no check that such a parameter exists in the spec.
        output.retentionParameter = static_cast<std::uint16_t>(spec.outputs[i].retention);
        output.sourceInput = static_cast<std::uint8_t>(spec.outputs[i].source);
    }
    for (std::size_t i = 0; i < spec.internals.size(); ++i) {
        BlockInternalVariableDescriptor& internal = model->internalVariables[i];
        const std::string name = "VI" + std::to_string(i + 1);
        // Copies the characters only, at most one less than the field holds, so the last byte
        // stays untouched.
        std::memcpy(internal.name, name.c_str(), std::min(name.size(), sizeof internal.name - 1));
        internal.kind = spec.internals[i].kind;
        internal.initialValue = spec.internals[i].value;
        internal.retentionParameter = static_cast<std::uint16_t>(spec.internals[i].retention);
        internal.sourceInput = static_cast<std::uint8_t>(spec.internals[i].source);
    }
    model->origin = kBlockModelOriginPlugin;
    // ProgramBuilder::Add copies this flag into the TypeDirective of a block made from the model.
    model->instanceFlag = 1;
    return model;
}

} // namespace compiler_test

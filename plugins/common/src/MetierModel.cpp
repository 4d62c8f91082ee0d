/*
 * Turns a block's shape into its model record and performance descriptor, and fills in the
 * record's names from a text file. BuildKeyedModel first writes numbers as names: "1" for the
 * block, 101 upwards for inputs, 201 upwards for outputs. ResolveModelNames then replaces them in
 * place, so it needs a model whose names are still keys; on a second call the texts themselves
 * would be looked up.
 */
#include "metier/MetierModel.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace metier {
namespace {

template <std::size_t N>
void SetName(char (&field)[N], const std::string& text)
{
    // Clearing the whole field first leaves no old bytes behind a shorter name, and copying at
    // most N - 1 bytes keeps a zero at the end.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

std::string KeyOf(int base, int i)
{
    return std::to_string(base + i);
}

// One name field: empty and "NULL" stay, a key becomes its text.
template <std::size_t N>
bool ResolveName(char (&field)[N], const MetierTextFile& texts)
{
    const std::string key(field, strnlen(field, N));
    if (key.empty() || key == "NULL")
        return true;
    // The keys are decimal digits, so widening them byte by byte is exact. When no text is found
    // the field keeps its key and the caller gets false.
    const std::optional<std::string> text = texts.FindBytes(std::u16string(key.begin(), key.end()));
    if (!text)
        return false;
    SetName(field, text->substr(0, std::min(text->size(), kMetierNameMax)));
    return true;
}

}  // namespace

k52::platform::ZeroedPagesPtr<BlockModelRecord> BuildKeyedModel(const MetierBlockShape& shape)
{
    auto model = k52::platform::MakeZeroedRecord<BlockModelRecord>();
    SetName(model->name, "1");
    model->typeCode = shape.type;
    model->inputCount = static_cast<std::uint8_t>(shape.inputKinds.size());
    model->outputCount = static_cast<std::uint8_t>(shape.outputKinds.size());
    model->parameterCount = static_cast<std::uint16_t>(shape.parameterKinds.size());
    model->internalVariableCount = static_cast<std::uint8_t>(shape.internalKinds.size());
    // The loops from here stop at the end of the shape's list or of the record's array, whichever
    // comes first.
    for (std::size_t i = 0; i < shape.internalKinds.size() && i < kBlockModelMaxInternalVariables; ++i)
        model->internalVariables[i].kind = shape.internalKinds[i];
    for (std::size_t i = 0; i < shape.parameterKinds.size() && i < kBlockModelMaxParameters; ++i)
        model->parameters[i].kind = shape.parameterKinds[i];
    for (std::size_t i = 0; i < shape.inputKinds.size() && i < kBlockModelMaxInputs; ++i) {
        SetName(model->inputs[i].name, KeyOf(101, static_cast<int>(i)));
        model->inputs[i].kind = shape.inputKinds[i];
    }
    // The enable input is marked as such by its flag word.
    if (!shape.inputKinds.empty())
        model->inputs[0].defaultValue = 1;
    for (std::size_t i = 0; i < shape.outputKinds.size() && i < kBlockModelMaxOutputs; ++i) {
        SetName(model->outputs[i].name, KeyOf(201, static_cast<int>(i)));
        model->outputs[i].kind = shape.outputKinds[i];
    }
    // These names are set however many parameters the shape has, and ResolveName passes "NULL"
    // through, so they need no entry in the text file.
    for (int i = 0; i < kMetierResolvedParameters; ++i)
        SetName(model->parameters[i].name, "NULL");
    model->origin = kBlockModelOriginPlugin;
    model->versionMajor = 1;
    model->versionMinor = shape.versionMinor;
    SetName(model->targetCode, "K5DC51");
    // Interface version 1, build 0, minor 0: what the workshop's simulator
    // interface accepts.
    model->option1 = 1;
    model->option2 = 0;
    model->option3 = 0;
    SetName(model->physicalConnection, "NON_CONNECTEE");
    model->instanceFlag = 1;
    return model;
}

bool ResolveModelNames(BlockModelRecord& model, const MetierTextFile& texts)
{
    bool resolved = ResolveName(model.name, texts);
    // The lookup stands left of && so that it still runs after an earlier failure; the other way
    // round, one missing text would leave the later names as keys. An empty name counts as
    // resolved.
    for (int i = 0; i < kBlockModelMaxInputs; ++i)
        resolved = ResolveName(model.inputs[i].name, texts) && resolved;
    for (int i = 0; i < kBlockModelMaxOutputs; ++i)
        resolved = ResolveName(model.outputs[i].name, texts) && resolved;
    for (int i = 0; i < kMetierResolvedParameters; ++i)
        resolved = ResolveName(model.parameters[i].name, texts) && resolved;
    return resolved;
}

MetierPerfDescriptor BuildDescriptor(const MetierBlockShape& shape)
{
    MetierPerfDescriptor descriptor{};
    descriptor.blockType = shape.type;
    descriptor.versionMajor = 1;
    descriptor.versionMinor = shape.versionMinor;
    SetName(descriptor.blockName, "K5DC51");
    descriptor.triple1 = 1;
    descriptor.triple2 = 0;
    descriptor.triple3 = 0;
    descriptor.pluginSlots = shape.controllerSlots;
    descriptor.executionTime = shape.value;
    return descriptor;
}

MetierPerfDescriptor ModelTailDescriptor(const BlockModelRecord& model)
{
    MetierPerfDescriptor descriptor{};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&model);
    // Copying the bytes out puts no alignment demand on the record's tail.
    std::memcpy(&descriptor, bytes + sizeof model - sizeof descriptor, sizeof descriptor);
    return descriptor;
}

}  // namespace metier

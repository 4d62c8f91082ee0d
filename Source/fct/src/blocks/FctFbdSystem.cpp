// Pages of the alternate and archive blocks; the "MESSAGE" block's model
// and stored section.
#include "fct/blocks/FctFbdSystem.h"

#include "FctLegacyDirectory.h"
#include "base/BaseBuffer.h"
#include "base/BaseUserInteraction.h"

#include <cstring>

namespace {

// Parameter pages.
constexpr std::string_view kPageArchiveS = "CIhmParamArchiveS";
constexpr std::string_view kPageBacklight = "CIhmParamFbdBacklight";

constexpr std::uint32_t kTextSeeDetails = 38206;

// Message entries of the earlier range: two strings, ten values, a byte.
constexpr int kLegacyEntryValues = 10;

// Clearing the whole field first and copying at most size - 1 characters keeps the name
// zero-terminated; a longer name is cut. The size must be at least 1.
void SetName(char* field, std::size_t size, const char* name)
{
    std::memset(field, 0, size);
    std::strncpy(field, name, size - 1);
}

// The record has static storage, so it starts zeroed and its address stays valid after the return.
// Fields not set here remain zero.
BlockModelRecord* BuildQu2ComModel()
{
    static BlockModelRecord record{};
    SetName(record.name, sizeof record.name, "MESSAGE");
    record.typeCode = 87;
    record.inputCount = 3;
    record.outputCount = 1;
    record.psCount = 0;
    record.parameterCount = 6;
    record.internalVariableCount = 1;
    const struct {
        const char* name;
        std::int32_t kind;
    } inputs[] = {{"I1L_DECLENCHEMENT", 2}, {"I2L_VAL_TOR", 2}, {"I3L_VAL_S16", 5}};
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        SetName(record.inputs[i].name, sizeof record.inputs[i].name, inputs[i].name);
        record.inputs[i].kind = inputs[i].kind;
    }
    SetName(record.outputs[0].name, sizeof record.outputs[0].name, "O1R_SORTIE");
    record.outputs[0].kind = 2;
    // The first six entries are the real parameters and must agree with parameterCount; the other
    // four mark unused slots with the name "NULL".
    const struct {
        const char* name;
        std::int32_t kind;
    } params[] = {{"P1_NUMERO", 7},    {"P2_CONDITION", 7}, {"P3_MODIF_I2L", 1},
                  {"P4_MODIF_I3L", 1}, {"P5_BORNE_SUP", 5}, {"P6_BORNE_INF", 5},
                  {"NULL", 0},         {"NULL", 0},         {"NULL", 0},
                  {"NULL", 0}};
    for (std::size_t i = 0; i < std::size(params); ++i) {
        SetName(record.parameters[i].name, sizeof record.parameters[i].name, params[i].name);
        record.parameters[i].kind = params[i].kind;
    }
    SetName(record.internalVariables[0].name, sizeof record.internalVariables[0].name, "VI1");
    record.internalVariables[0].kind = 2;
    record.internalVariables[0].sourceInput = 1;
    for (int i = 1; i < kBlockModelMaxInternalVariables; ++i)
        SetName(record.internalVariables[i].name, sizeof record.internalVariables[i].name, "NULL");
    record.origin = kBlockModelOriginBuiltIn;
    SetName(record.targetCode, sizeof record.targetCode, "Qu2DC51");
    SetName(record.physicalConnection, sizeof record.physicalConnection, "NON_CONNECTEE");
    record.instanceFlag = 1;
    return &record;
}

}  // namespace

const BlockModelRecord& Qu2ComModel()
{
    // The initialiser of a function static runs once, so later calls return the same filled record
    // without building it again.
    static const BlockModelRecord* record = BuildQu2ComModel();
    return *record;
}

void CFctFbdAlt::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageRemanence, {}}});
}

void CFctFbdArchiveS::ShowParamDialog(std::uint8_t index)
{
    FctPageSettings settings;
    settings.block = this;
    RunParamPages(index, {{kPageArchiveS, settings}});
}

void CFctFbdBackLight::ShowParamDialog(std::uint8_t index)
{
    RunParamPages(index, {{kPageBacklight, {}}});
}

QString CFctFbdQu2Com::GetParamSummary()
{
    return LoadResString(kTextSeeDetails);
}

int CFctFbdQu2Com::LoadModel()
{
    // The cast only fits the type of s_model. The record is shared with the callers of
    // Qu2ComModel, so it must not be changed or freed through this pointer.
    s_model = const_cast<BlockModelRecord*>(&Qu2ComModel());
    return 1;
}

void CFctFbdQu2Com::SerializeSpecific(CBaseBuffer& stream)
{
    // Storing writes a block without content: two empty strings, zero entries, an empty directory
    // and a closing zero byte. The order must mirror the reading branch below, or loading would
    // lose its place in the stream.
    if (stream.IsStoring()) {
        stream.WriteString(QString());
        stream.WriteString(QString());
        stream.WriteByte(0);
        fct_legacy::WriteEmptyRecipientDirectory(stream);
        stream.WriteByte(0);
        return;
    }
    // Loading keeps nothing: items are read only to move the stream past them, so that whatever
    // follows is read from the right place.
    QString text;
    stream.ReadString(text);
    stream.ReadString(text);
    std::uint8_t entries = 0;
    stream.ReadByte(entries);
    for (int e = 0; e < entries; ++e) {
        stream.ReadString(text);
        stream.ReadString(text);
        std::uint32_t value = 0;
        for (int v = 0; v < kLegacyEntryValues; ++v)
            stream.ReadDword(value);
        std::uint8_t flag = 0;
        stream.ReadByte(flag);
        // The check sits inside the loop so that a wrong count, up to 255, is noticed at the first
        // entry beyond the end and not after the last one.
        fct_legacy::RequireNotPastEnd(stream);
    }
    fct_legacy::SkipRecipientDirectory(stream);
    std::uint8_t last = 0;
    stream.ReadByte(last);
    fct_legacy::RequireNotPastEnd(stream);
}

// The shared record headers put every field at its byte: fields written
// through the structs are read back as raw little-endian bytes.
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "K52Entries.h"

namespace {

template <typename Record>
std::vector<unsigned char> Bytes(const Record& record)
{
    std::vector<unsigned char> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

std::uint32_t ReadLE(const std::vector<unsigned char>& bytes, std::size_t offset, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes.at(offset + static_cast<std::size_t>(i));
    return value;
}

struct Field {
    const char* what;
    std::size_t offset;
    int width;
    std::uint32_t value;
};

void ExpectFields(const std::vector<unsigned char>& bytes, std::initializer_list<Field> fields)
{
    for (const Field& field : fields)
        EXPECT_EQ(ReadLE(bytes, field.offset, field.width), field.value) << field.what;
}

TEST(RecordLayoutTest, BlockModelRecord)
{
    auto record = std::make_unique<BlockModelRecord>();
    std::strcpy(record->name, "AB");
    record->typeCode = 0xFB81;
    record->immediateFlag = 1;
    record->inputCount = 2;
    record->outputCount = 3;
    record->psCount = 4;
    record->parameterCount = 0x0800;
    record->internalVariableCount = 10;
    record->inputs[1].kind = 5;
    record->inputs[1].defaultValue = -1;
    record->outputs[2].initialValue = 0x01020304;
    record->outputs[2].retentionParameter = 0x0203;
    record->outputs[2].sourceInput = 7;
    record->ps[0].kind = 14;
    record->parameters[2047].precision = 3;
    record->parameters[2047].defaultValue = 32767;
    std::strcpy(record->internalVariables[9].name, "VI");
    record->internalVariables[9].kind = 9;
    record->internalVariables[9].initialValue = 6;
    record->internalVariables[9].retentionParameter = 2;
    record->internalVariables[9].sourceInput = 1;
    record->origin = 2;
    record->versionMajor = 1;
    record->versionMinor = 4;
    std::strcpy(record->targetCode, "K5DC51");
    record->option1 = 1;
    record->option2 = 2;
    record->option3 = 3;
    std::strcpy(record->physicalConnection, "TOR");
    record->marker = 1;
    record->instanceFlag = 0x11223344;

    const auto bytes = Bytes(*record);
    ExpectFields(bytes, {
        {"name", 0, 2, 'A' | ('B' << 8)},
        {"type code", 48, 2, 0xFB81},
        {"immediate flag", 50, 1, 1},
        {"counts", 51, 3, 0x040302},
        {"parameter count", 54, 2, 0x0800},
        {"variable count", 56, 1, 10},
        {"input 2 kind", 60 + 60 + 48, 4, 5},
        {"input 2 default", 60 + 60 + 56, 4, 0xFFFFFFFF},
        {"output 3 initial", 1260 + 128 + 56, 4, 0x01020304},
        {"output 3 retention", 1260 + 128 + 60, 2, 0x0203},
        {"output 3 source", 1260 + 128 + 62, 1, 7},
        {"PS 1 kind", 2540 + 48, 4, 14},
        {"parameter 2048 precision", 3740 + 2047 * 60 + 52, 1, 3},
        {"parameter 2048 default", 3740 + 2047 * 60 + 56, 4, 32767},
        {"variable 10 name", 126620 + 9 * 28, 2, 'V' | ('I' << 8)},
        {"variable 10 kind", 126620 + 9 * 28 + 12, 4, 9},
        {"variable 10 initial", 126620 + 9 * 28 + 20, 4, 6},
        {"variable 10 retention", 126620 + 9 * 28 + 24, 2, 2},
        {"variable 10 source", 126620 + 9 * 28 + 26, 1, 1},
        {"origin", 126900, 1, 2},
        {"version", 126901, 2, 0x0401},
        {"target", 126903, 2, 'K' | ('5' << 8)},
        {"options", 126935, 3, 0x030201},
        {"physical", 126938, 3, 'T' | ('O' << 8) | ('R' << 16)},
        {"marker", 126970, 1, 1},
        {"instance flag", 126972, 4, 0x11223344},
    });
}

TEST(RecordLayoutTest, ControllerRecord)
{
    auto record = std::make_unique<DES_K7>();
    record->Compat = 0x00012345;
    std::memcpy(record->RefCtlg, "REF45678", 8);
    record->HardwareCode = 9;
    record->Nb_e = 20;
    record->InputConnectionKind = 1;
    record->Nb_s = 19;
    record->OutputConnectionKind = 1;
    record->TabEK7[1].NbTypes = 2;
    std::strcpy(record->TabSK7[19].NomType[7], "S16");
    record->ParallelExtensions = 2;
    record->VersBootLoad = 5;
    std::strcpy(record->ModeName, "M");
    record->RelFW = 8;
    record->TypeFille = 4;
    record->VersFWFille = 6;
    record->ParticulariteFille[49] = 0x7F;
    record->Memoire.TailleZoneParam = 0x1000;
    record->Memoire.TailleZoneProg = 0x20000;
    record->Memoire.NbSlots = 3;
    record->Memoire.Endian = 1;
    record->Temps.IncrementCycleBaseK7 = 10;
    record->Temps.RatioDefCycle = 5;
    record->Temps.TpsNonDispoApp = 1500;
    record->Temps.CategPerfK7 = 2;

    const auto bytes = Bytes(*record);
    ExpectFields(bytes, {
        {"Compat", 256, 4, 0x00012345},
        {"RefCtlg", 260, 2, 'R' | ('E' << 8)},
        {"RefCtlg end", 267, 1, '8'},
        {"hardware code", 268, 1, 9},
        {"Nb_e", 269, 1, 20},
        {"input connection", 272, 4, 1},
        {"Nb_s", 276, 1, 19},
        {"output connection", 280, 4, 1},
        {"input 2 NbTypes", 286 + 289 + 32, 1, 2},
        {"output 20 word 8", 6066 + 19 * 289 + 33 + 7 * 32, 3, 'S' | ('1' << 8) | ('6' << 16)},
        {"parallel extensions", 22407, 1, 2},
        {"VersBootLoad", 22414, 1, 5},
        {"mode name", 22417, 1, 'M'},
        {"RelFW", 22451, 1, 8},
        {"TypeFille", 22452, 1, 4},
        {"VersFWFille", 22462, 1, 6},
        {"particularity end", 22514, 1, 0x7F},
        {"TailleZoneParam", 22516, 4, 0x1000},
        {"TailleZoneProg", 22516 + 40, 4, 0x20000},
        {"NbSlots", 22516 + 52, 2, 3},
        {"Endian", 22516 + 56, 4, 1},
        {"IncrementCycleBaseK7", 22576, 4, 10},
        {"RatioDefCycle", 22582, 1, 5},
        {"TpsNonDispoApp", 22584, 4, 1500},
        {"CategPerfK7", 22588, 1, 2},
    });
}

TEST(RecordLayoutTest, ExtensionRecordAndExecutionTimes)
{
    auto record = std::make_unique<DES_X_K5>();
    record->TypeX = 2;
    record->NumX = 17;
    record->NumGene = 0xAB12;
    std::memcpy(record->Reference, "XREF0001", 8);
    record->Nb_e = 4;
    record->OutputConnectionKind = 1;
    record->TabE[0].NbTypes = 1;
    record->TabS[2].NbTypes = 3;
    record->HardwareVersion[2] = 1;
    record->SoftwareVersion[0] = 2;
    record->ThirdVersion[1] = 3;
    record->TpsNonDispoApp = 0x01020304;

    const auto bytes = Bytes(*record);
    ExpectFields(bytes, {
        {"TypeX", 256, 4, 2},
        {"NumX", 260, 1, 17},
        {"NumGene", 262, 2, 0xAB12},
        {"reference", 264, 1, 'X'},
        {"reference end", 271, 1, '1'},
        {"Nb_e", 272, 1, 4},
        {"output connection", 284, 4, 1},
        {"input 1 NbTypes", 288 + 32, 1, 1},
        {"output 3 NbTypes", 6068 + 2 * 289 + 32, 1, 3},
        {"hardware release", 11850, 1, 1},
        {"software version", 11851, 1, 2},
        {"third index", 11855, 1, 3},
        {"TpsNonDispoApp", 11860, 4, 0x01020304},
    });

    auto table = std::make_unique<ExecutionTimeTable>();
    table->category = 3;
    table->entryCount = 256;
    table->entries[1].blockType = 0x0190;
    table->entries[1].versionMinor = 7;
    table->entries[1].triple2 = 9;
    table->entries[1].pluginSlots = 2;
    table->entries[1].executionTime = 0xA0B0C0D0;
    const auto tableBytes = Bytes(*table);
    ExpectFields(tableBytes, {
        {"category", 0, 1, 3},
        {"entry count", 4, 4, 256},
        {"entry 2 type", 8 + 44, 2, 0x0190},
        {"entry 2 minor", 8 + 44 + 3, 1, 7},
        {"entry 2 second triple number", 8 + 44 + 38, 1, 9},
        {"entry 2 slots", 8 + 44 + 39, 1, 2},
        {"entry 2 time", 8 + 44 + 40, 4, 0xA0B0C0D0},
    });
}

} // namespace

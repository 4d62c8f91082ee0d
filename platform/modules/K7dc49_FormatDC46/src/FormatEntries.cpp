// The two entries of K7dc49_FormatDC46.
#include "FormatEntries.h"

#include "Converter.h"
#include "K52Entries.h"

namespace {
// The converter's own identity, answered to order 68.
constexpr std::uint32_t kIdentityOrder = 68;
constexpr std::uint16_t kComponent = 49;
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kIndex = 0;
} // namespace

K52_ENTRY std::int32_t TRAITE_BINAIRE_TO_DC46(
    DllIdentity* identity, void* exchangeArea, const void* linkParameters, std::uint8_t* request,
    std::uint32_t* requestLength, std::uint32_t order, const void* pluginTable, const std::uint8_t* data,
    std::uint32_t dataLength, const DES_K7* controller, const void* programImage, std::uint32_t destination,
    void* daughterBoard, void* labelTable, void* targetData, void* clock, void* parameterTable,
    const void* binaryImage, void* modelLibrary)
{
    if (order == kIdentityOrder) {
        FillDllIdentity(identity, kComponent, kVersion, kIndex);
        return kDc49Ok;
    }
    if (!exchangeArea)
        return kDc49BadArgument;
    dc49::EncodeInputs inputs;
    inputs.metierTable = pluginTable;
    inputs.data = data;
    inputs.dataLength = dataLength;
    inputs.device = controller;
    inputs.programImage = static_cast<const std::uint8_t*>(programImage);
    inputs.carteFille = static_cast<const CarteFilleData*>(daughterBoard);
    inputs.labelTable = static_cast<const std::uint8_t*>(labelTable);
    inputs.targetData = static_cast<const std::uint8_t*>(targetData);
    inputs.clock = static_cast<const std::uint8_t*>(clock);
    inputs.parameters = static_cast<const std::uint8_t*>(parameterTable);
    inputs.binary = static_cast<const LoaderBinaryImage*>(binaryImage);
    inputs.modelLibrary = modelLibrary;
    return dc49::EncodeRequest(*static_cast<LoaderExchangeArea*>(exchangeArea),
                               static_cast<const CommLinkContext*>(linkParameters), order, destination, inputs,
                               request, requestLength);
}

K52_ENTRY std::int32_t TRAITE_BINAIRE_FROM_DC46(
    void* exchangeArea, std::uint32_t order, const std::uint8_t* response, std::uint32_t responseLength,
    void* programImage, void* pluginList, void* targetData, void* daughterBoard, void* labelTable,
    std::uint32_t destination, void* screen, void* clock, std::int32_t addressOffset, void* modelLibrary)
{
    if (!exchangeArea)
        return kDc49BadArgument;
    dc49::DecodeOutputs outputs;
    outputs.programImage = static_cast<std::uint8_t*>(programImage);
    outputs.metierList = static_cast<std::uint8_t*>(pluginList);
    outputs.targetData = static_cast<std::uint8_t*>(targetData);
    outputs.carteFille = static_cast<CarteFilleData*>(daughterBoard);
    outputs.labelTable = static_cast<std::uint8_t*>(labelTable);
    outputs.screen = static_cast<std::uint8_t*>(screen);
    outputs.clock = static_cast<std::uint8_t*>(clock);
    outputs.addressOffset = addressOffset;
    outputs.modelLibrary = modelLibrary;
    return dc49::DecodeResponse(*static_cast<LoaderExchangeArea*>(exchangeArea), order, destination, response,
                                responseLength, outputs);
}

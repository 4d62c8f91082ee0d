// The two entries of K7dc49_FormatDC46.
#include "FormatEntries.h"

#include "Converter.h"

#include "K52Entries.h"

namespace {
// Identity of the converter, answered to order 68.
constexpr std::uint16_t kComponent = 49;
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kIndex = 0;
} // namespace

// Packs the flat argument list into EncodeInputs and leaves the work to EncodeRequest.
// requestLength goes both ways: on entry the room in request, on success the bytes written.
K52_ENTRY std::int32_t TRAITE_BINAIRE_TO_DC46(
    DllIdentity* identity, LoaderExchangeArea* area, const CommLinkContext* link,
    std::uint8_t* request, std::uint32_t* requestLength, std::uint32_t order,
    const void* metierTable, const std::uint8_t* data, std::uint32_t dataLength,
    const DES_K7* device, const std::uint8_t* programImage, std::uint32_t destination,
    const CarteFilleData* carteFille, const std::uint8_t* labelTable,
    const std::uint8_t* targetData, const std::uint8_t* clock, const std::uint8_t* parameters,
    const LoaderBinaryImage* binary, void* modelLibrary)
{
    // Answered before the area is looked at, so the identity can be asked for with a null area.
    if (order == kDc49IdentityOrder) {
        FillDllIdentity(identity, kComponent, kVersion, kIndex);
        return kDc49Ok;
    }
    // EncodeRequest takes the area by reference, so a null pointer has to stop here.
    if (!area)
        return kDc49BadArgument;
    dc49::EncodeInputs inputs;
    inputs.metierTable = metierTable;
    inputs.data = data;
    // Not always a length: for order 11 it is a plug-in number, which EncodeRequest turns into a
    // slot offset, so a number found at slot 3 gives 3 * 256 = 768.
    inputs.dataLength = dataLength;
    inputs.device = device;
    inputs.programImage = programImage;
    inputs.carteFille = carteFille;
    inputs.labelTable = labelTable;
    inputs.targetData = targetData;
    inputs.clock = clock;
    inputs.parameters = parameters;
    inputs.binary = binary;
    inputs.modelLibrary = modelLibrary;
    return dc49::EncodeRequest(*area, link, order, destination, inputs, request, requestLength);
}

// The way back has no identity order: whatever the order, a non-null area leads to DecodeResponse.
// The output pointers are handed on unchecked.
K52_ENTRY std::int32_t TRAITE_BINAIRE_FROM_DC46(
    LoaderExchangeArea* area, std::uint32_t order, const std::uint8_t* response,
    std::uint32_t responseLength, std::uint8_t* programImage, std::uint8_t* metierList,
    std::uint8_t* targetData, CarteFilleData* carteFille, std::uint8_t* labelTable,
    std::uint32_t destination, std::uint8_t* screen, std::uint8_t* clock,
    std::int32_t addressOffset, void* modelLibrary)
{
    if (!area)
        return kDc49BadArgument;
    dc49::DecodeOutputs outputs;
    outputs.programImage = programImage;
    outputs.metierList = metierList;
    outputs.targetData = targetData;
    outputs.carteFille = carteFille;
    outputs.labelTable = labelTable;
    outputs.screen = screen;
    outputs.clock = clock;
    outputs.addressOffset = addressOffset;
    outputs.modelLibrary = modelLibrary;
    return dc49::DecodeResponse(*area, order, destination, response, responseLength, outputs);
}

// Entries of the format converter K7dc49_FormatDC46: the loader bridge builds
// every loader request and spreads every loader response through them.
#pragma once

#include <cstdint>

#include "CommLinkContext.h"
#include "DeviceRecords.h"
#include "DllIdentity.h"
#include "LoaderExchangeArea.h"

inline constexpr char kDc49ModuleFile[] = "K7dc49_FormatDC46.so";
inline constexpr std::uint32_t kDc49IdentityOrder = 68;

// A firmware or boot-loader image as the converter sends it: a byte count,
// then the bytes.
struct LoaderBinaryImage {
    std::uint32_t byteCount;
    const std::uint8_t* bytes;
};

// Results of the converter besides the loader's own codes.
enum Dc49Result : std::int32_t {
    kDc49Ok = 0,
    kDc49BadArgument = 15,    // a missing input, or a request longer than its buffer
    kDc49NoModels = 16,       // the block-model library is missing
    kDc49SameProgram = 40,
    kDc49OtherParameters = 41,
    kDc49OtherProgram = 42,
    kDc49UnknownMetier = 53,  // a program read holds a plug-in type the block models lack
    kDc49Undecodable = 96,
};

extern "C" {

// Builds the serialised RequestChargeur of `order` for `destination` into
// `request`, whose capacity `*requestLength` gives on entry; the length on
// return. Order 68 only fills `identity`. Inputs are null when not used;
// `carteFille` is the flat image of a daughter-board configuration, the
// controller's link parameters are the leading fields of the session's.
std::int32_t TRAITE_BINAIRE_TO_DC46(DllIdentity* identity, LoaderExchangeArea* area,
                                    const CommLinkContext* link, std::uint8_t* request,
                                    std::uint32_t* requestLength, std::uint32_t order,
                                    const void* metierTable, const std::uint8_t* data,
                                    std::uint32_t dataLength, const DES_K7* device,
                                    const std::uint8_t* programImage, std::uint32_t destination,
                                    const CarteFilleData* carteFille,
                                    const std::uint8_t* labelTable,
                                    const std::uint8_t* targetData, const std::uint8_t* clock,
                                    const std::uint8_t* parameters,
                                    const LoaderBinaryImage* binary, void* modelLibrary);
using TraiteBinaireToDc46Entry = decltype(&TRAITE_BINAIRE_TO_DC46);

// Spreads the serialised RespChargeur of `order` (at most `responseLength`
// bytes; none for the comparison order 7) over the area and the given
// outputs; answers the response's CR or the code the order expects.
std::int32_t TRAITE_BINAIRE_FROM_DC46(LoaderExchangeArea* area, std::uint32_t order,
                                      const std::uint8_t* response, std::uint32_t responseLength,
                                      std::uint8_t* programImage, std::uint8_t* metierList,
                                      std::uint8_t* targetData, CarteFilleData* carteFille,
                                      std::uint8_t* labelTable, std::uint32_t destination,
                                      std::uint8_t* screen, std::uint8_t* clock,
                                      std::int32_t addressOffset, void* modelLibrary);
using TraiteBinaireFromDc46Entry = decltype(&TRAITE_BINAIRE_FROM_DC46);

} // extern "C"

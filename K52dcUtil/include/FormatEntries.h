// Entries of the format converter K7dc49_FormatDC46: the loader bridge builds
// every loader request and spreads every loader response through them.
#pragma once

#include <cstdint>

#include "CommLinkContext.h"
#include "DeviceRecords.h"
#include "DllIdentity.h"
#include "K52Entries.h"
#include "LoaderExchangeArea.h"

inline constexpr char kDc49ModuleFile[] = "K7dc49_FormatDC46.so";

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
    kDc49WholeTarget = 90,    // the target data holds the values and all the parameters read
    kDc49Undecodable = 96,
    kDc49ParamsChanged = 100, // the controller's parameters differ from those last read whole
};

// The two entries, as every caller declares them: pointers are null when the
// order does not use them. The exchange area is a LoaderExchangeArea, the
// link parameters start with a CommLinkContext, the daughter-board is a
// CarteFilleData, the label table its 53282-byte image, the binary image a
// LoaderBinaryImage.
//
// TO: builds the serialised RequestChargeur of `order` for `destination` into
// `request`, whose capacity `*requestLength` gives on entry; the length on
// return. Order 68 only fills `identity`.
// FROM: spreads the serialised RespChargeur of `order` (at most
// `responseLength` bytes; none for the comparison order 7) over the area and
// the given outputs; answers the response's CR or the code the order expects.
// The prototypes themselves are declared once, with every library entry, in K52Entries.h.

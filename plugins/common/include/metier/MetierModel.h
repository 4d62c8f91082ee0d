// The block model and performance descriptor of a plug-in block: built with
// text keys for its names, resolved against a text file at initialisation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "MetierEntries.h"
#include "metier/MetierTexts.h"
#include "platform/ZeroedPages.h"

namespace metier {

// What differs between the libraries' models and descriptors.
struct MetierBlockShape {
    std::uint16_t type = 0;
    std::uint8_t versionMinor = 0;           // the model's and the descriptor's minor
    std::vector<std::int32_t> inputKinds;    // kKindBit or kKindWord, one per input
    std::vector<std::int32_t> outputKinds;
    // Storage kinds the compiler lays the block's values out by: internal
    // variables in the order the routine reads them, parameters as one
    // contiguous record.
    std::vector<std::int32_t> internalKinds;
    std::vector<std::int32_t> parameterKinds;
    std::uint8_t controllerSlots = 0;                // controller slots of descriptor 1
    std::uint32_t value = 0;                 // execution time of descriptor 1
};

// Names that are never text keys.
inline constexpr int kMetierResolvedParameters = 20;
// A name is cut to this many bytes (its field keeps a terminating zero).
inline constexpr std::size_t kMetierNameMax = 47;

// The model with its names as keys: block "1", inputs "101".., outputs
// "201".., the first 20 parameters "NULL".
// In zeroed pages: only the pages its fields take are touched.
k52::platform::ZeroedPagesPtr<BlockModelRecord> BuildKeyedModel(const MetierBlockShape& shape);

// Replaces every name that is a key by its text (cut to 47 bytes); empty
// and "NULL" names are kept. False when a text is missing: the model is then
// partly resolved.
bool ResolveModelNames(BlockModelRecord& model, const MetierTextFile& texts);

// Descriptor 1: the block's own, "K5DC51", digits 1.0.0.
MetierPerfDescriptor BuildDescriptor(const MetierBlockShape& shape);
// Descriptor 0: the last 44 bytes of the model.
MetierPerfDescriptor ModelTailDescriptor(const BlockModelRecord& model);

}  // namespace metier

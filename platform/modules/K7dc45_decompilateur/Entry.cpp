// The one entry of K7dc45_decompilateur.
#include <dlfcn.h>

#include "Decompiler.h"

namespace {

constexpr std::uint16_t kComponent = 45;
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kIndex = 0;
constexpr std::int32_t kNoModelLibrary = 10;

}  // namespace

K52_ENTRY std::int32_t K5DC45_DECOMPILATEUR(std::uint32_t command, DllIdentity* identity, void* program,
                                            const void* binary, void* modelLibrary, std::uint16_t* detail,
                                            Dc45AllocateFn allocate, Dc45ReleaseFn release)
{
    switch (command) {
    case kDc45Identity:
        if (!identity)
            return decompiler::kInternal;
        FillDllIdentity(identity, kComponent, kVersion, kIndex);
        return decompiler::kOk;
    case kDc45Init:
        return decompiler::kOk;
    case kDc45Decompile: {
        std::uint16_t localDetail = 0;
        // The caller may pass no detail word; a local one then takes the value, and the code below
        // needs no further test.
        std::uint16_t& detailWord = detail ? *detail : localDetail;
        detailWord = 0;
        if (!program || !binary || !allocate || !release)
            return decompiler::kUnreadable;
        // dlsym gives null when the library lacks the symbol, so that case and an absent library
        // end in the same result.
        auto models = modelLibrary ? reinterpret_cast<K5DC41_MODELE_LOGIQUE_FN>(
                                         dlsym(modelLibrary, "K5DC41_MODELE_LOGIQUE"))
                                   : nullptr;
        if (!models)
            return kNoModelLibrary;
        return decompiler::Decompile(*static_cast<ProgramTable*>(program), static_cast<const std::uint8_t*>(binary),
                                     models, detailWord, {allocate, release});
    }
    default:
        return decompiler::kUnknownCommand;
    }
}

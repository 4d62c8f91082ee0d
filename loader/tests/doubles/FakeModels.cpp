// The two block-model entries the loader asks for; it never calls them.
#include <cstdint>

#define EXPORTED extern "C" __attribute__((visibility("default")))

EXPORTED std::int32_t K5DC41_MODELE_LOGIQUE(std::uint32_t) { return 0; }
#ifndef WITHOUT_MODELE_X
EXPORTED std::int32_t K5DC41_MODELE_X(std::uint32_t) { return 0; }
#endif

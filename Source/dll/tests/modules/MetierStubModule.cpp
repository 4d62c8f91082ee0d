// A plug-in library without Qt for the manager's tests: its block type,
// model version, initialisation answer, simulation routine, descriptor,
// variables and parameter description are chosen when it is built.
#include <cstring>
#include <memory>

#include "MetierEntries.h"
#include "platform/Picture.h"

#ifndef STUB_TYPE
#define STUB_TYPE 50001
#endif
#ifndef STUB_INTERFACE_MAJOR
#define STUB_INTERFACE_MAJOR 1
#endif
#ifndef STUB_INTERFACE_MINOR
#define STUB_INTERFACE_MINOR 0
#endif
#ifndef STUB_INIT_RESULT
#define STUB_INIT_RESULT 0
#endif
#ifndef STUB_DESCRIPTOR_MINOR
#define STUB_DESCRIPTOR_MINOR 2
#endif
#ifndef STUB_VARIABLES
#define STUB_VARIABLES 0
#endif

// C linkage keeps the entry names unmangled and default visibility keeps them in the dynamic
// symbol table, so they can be looked up by name even if the build hides symbols.
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class StubPicture : public k52::platform::IPictureData {
public:
    int Width() const override { return 32; }
    int Height() const override { return 32; }
};

std::uint32_t g_lastExchange[8] = {};

// Held in the library's own storage: a record on the heap would stay behind,
// unreachable, once the manager unloads the library.
const BlockModelRecord& Model()
{
    // Built once, on the first call, and guarded by the language against concurrent first calls.
    // Starting from an empty record leaves every field not set below at zero.
    static const BlockModelRecord model = [] {
        BlockModelRecord record{};
        // STUB_NAME has no default, so the build must define it as a string literal. The two
        // literals are joined at compile time and, with their terminator, must fit the name field.
        std::strcpy(record.name, "STUB " STUB_NAME);
        record.typeCode = STUB_TYPE;
        record.origin = kBlockModelOriginPlugin;
        record.option1 = STUB_INTERFACE_MAJOR;
        record.option2 = 0;
        record.option3 = STUB_INTERFACE_MINOR;
        record.instanceFlag = 1;
        return record;
    }();
    return model;
}

}  // namespace

// This declaration gives the definition below its linkage and visibility. With STUB_NO_SIMU it
// stays a mere declaration and the library does not export the routine.
STUB_EXPORT void K5DC1A_SIMU(void);

#ifndef STUB_NO_SIMU
void K5DC1A_SIMU(void) {}
#endif

STUB_EXPORT int K52DC1A_METIER(MetierArgs args)
{
    switch (args.command) {
    case kMetierIdentity:
        FillDllIdentity(args.identity, kMetierComponent, 1, 7);
        return 0;
    case kMetierInitialise:
        return STUB_INIT_RESULT;
    case kMetierModel:
        std::memcpy(args.model, &Model(), sizeof(BlockModelRecord));
        return 0;
    case kMetierDescriptor: {
        // Only the low byte counts: an index of 256 is read as 0 and 257 as 1.
        const std::uint8_t index = static_cast<std::uint8_t>(args.descriptorIndex);
#ifdef STUB_NO_DESCRIPTOR
        if (index == 1)
            return kMetierNoDescriptor;
#endif
        // Indexes 0 and 1 get the same descriptor; with STUB_NO_DESCRIPTOR only 0 does.
        if (index > 1)
            return kMetierNoDescriptor;
        std::memset(args.descriptor, 0, sizeof *args.descriptor);
        args.descriptor->blockType = STUB_TYPE;
        args.descriptor->versionMajor = 1;
        args.descriptor->versionMinor = STUB_DESCRIPTOR_MINOR;
        return 0;
    }
    case kMetierPictures:
        // The picture's virtual functions live in this library, so the handle has to be released
        // before the library is unloaded.
        args.pictures[0] = k52::platform::PictureHandle(std::make_shared<StubPicture>());
        return 0;
#ifdef STUB_INFOS
    // No page of its own: one choice entry of two options on parameter 1.
    case kMetierInfos:
        if (!args.infos)
            return kMetierNullPointer;
        // The size is in bytes, and the caller's buffer must hold all of it. Clearing it first
        // also ends the texts copied below.
        std::memset(args.infos, 0, 17368);
        args.infos[2] = 1;
        std::strcpy(reinterpret_cast<char*>(args.infos + 8), "Mode");
        args.infos[8 + 36] = 1;
        // Each option takes 33 places, its value first and then its text: the first has them at 49
        // and 50, the second at 82 and 83.
        args.infos[8 + 40] = 2;
        args.infos[8 + 41] = 0;
        std::strcpy(reinterpret_cast<char*>(args.infos + 8 + 42), "Arr\xEAt");
        args.infos[8 + 41 + 33] = 1;
        std::strcpy(reinterpret_cast<char*>(args.infos + 8 + 42 + 33), "Marche");
        return 0;
    case kMetierSimulation:
        *args.infoWords = MetierInfoWords{0, 0, 0, 0, STUB_VARIABLES};
        *args.simuRecord = MetierSimuRecord{5, 100, 1, 0};
        return 0;
#else
    case kMetierSimulation:
        *args.infoWords = MetierInfoWords{0, 1, 1, 0, STUB_VARIABLES};
        *args.simuRecord = MetierSimuRecord{5, 100, 1, 0};
        return 0;
#endif
    case kMetierVariableTable:
        if (!args.variables)
            return kMetierUnknownCommand;
        // With STUB_VARIABLES at 3 the ids are 100, 101, 102 and the counts 1, 2, 3. At 0 the
        // table is left untouched.
        for (int i = 0; i < STUB_VARIABLES; ++i) {
            args.variables->ids[i] = static_cast<std::uint32_t>(100 + i);
            args.variables->counts[i] = static_cast<std::uint32_t>(i + 1);
        }
        return 0;
    case kMetierWriteVariables:
        // Six words, 24 bytes, are copied, so the caller's buffer must hold that many; the last
        // two words of g_lastExchange stay zero.
        std::memcpy(g_lastExchange, args.exchange, sizeof g_lastExchange[0] * (3 + 3));
        return 0;
    case kMetierReadVariables:
        // Words 0 and 1 are left as the caller passed them.
        args.exchange[2] = 0x2;
        args.exchange[3] = 10;
        args.exchange[4] = 20;
        args.exchange[5] = 21;
        return 0;
    case kMetierClose:
    case kMetierExchangeVariables:
        return 0;
    default:
        return kMetierUnknownCommand;
    }
}

// The last exchange buffer of command 14, for the tests.
STUB_EXPORT const std::uint32_t* Stub_LastExchange()
{
    return g_lastExchange;
}

// The exported entry of K7dc42_Compilateur: argument checks, the entries of
// the block-model library, and the passes each command runs.
#include <dlfcn.h>

#include <bit>
#include <cstring>

#include "Capacities.h"
#include "CodeImage.h"
#include "EncodedSize.h"
#include "Generation.h"
#include "K52Entries.h"
#include "Passes.h"

namespace {

using namespace compiler;

// The caller passes both areas as plain pointers that are cast to these types, and Check clears
// them by the constants, so the sizes must agree exactly.
static_assert(sizeof(CodeImage) == kDc42WorkAreaSize && sizeof(CompileResultRecord) == kDc42ResultSize);
static_assert(std::endian::native == std::endian::little, "the image is written in the host's byte order");

// One compilation per process at a time: the working state is static.
CompilationState g_state;
// Outlives a call like the other working state, which is why Generate resets it before measuring.
ModelShapes g_shapes;

// Made at the first generation: its arrays, megabytes with fields that
// start non-zero, are not written at load in a process that never compiles.
GenerationState& Generation()
{
    // Being local to the function, it is constructed on the first call, and later calls get the
    // same object with the previous contents. GenerateCode clears those through Reset.
    static GenerationState state;
    return state;
}

struct ModelEntries {
    K5DC41_MODELE_LOGIQUE_FN logique = nullptr;
    K5DC41_MODELE_K5_FN k5 = nullptr;
    K5DC41_MODELE_X_FN x = nullptr;
    K5DC41_MODELE_PERF_FN perf = nullptr;
};

// dlsym answers null for a name the library does not export, and the callers turn that into the
// code for the missing entry.
template <typename Fn>
Fn Resolve(void* module, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(module, name));
}

// The checks need the model entry only; generation needs all four.
int ResolveModelEntries(void* module, bool allEntries, ModelEntries& entries)
{
    // The module is tested before the lookup because a null handle can mean the default search
    // scope to dlsym, which could then find the name in some other loaded library.
    if (!module || !(entries.logique = Resolve<K5DC41_MODELE_LOGIQUE_FN>(module, "K5DC41_MODELE_LOGIQUE")))
        return kDc42NoModelEntry;
    if (!allEntries)
        return kDc42Ok;
    if (!(entries.k5 = Resolve<K5DC41_MODELE_K5_FN>(module, "K5DC41_MODELE_K5")))
        return kDc42NoK5Entry;
    if (!(entries.x = Resolve<K5DC41_MODELE_X_FN>(module, "K5DC41_MODELE_X")))
        return kDc42NoXEntry;
    if (!(entries.perf = Resolve<K5DC41_MODELE_PERF_FN>(module, "K5DC41_MODELE_PERF")))
        return kDc42NoPerfEntry;
    return kDc42Ok;
}

// Codes 1 to 69 and from 80 upwards stop a command. 0 and 70 to 79 let it go on, so 75 is carried
// along as a warning while 80 ends the compilation.
bool IsFatal(int result)
{
    return (result >= 1 && result <= 69) || result >= 80;
}

// Order, optional removal of the template blocks, renumbering and SFC checks.
// Answers the code that stops the command, or 0 / a warning.
int OrderAndCheck(ProgramTable& table, bool accelerated, bool removeTemplates, WalkControl& control)
{
    int result = accelerated ? RunAcceleratedOrder(g_state, control) : RunStandardOrder(g_state, control);
    // An empty program is no error: it skips the removal, the renumbering and the SFC checks, and
    // the command goes on with 0.
    if (result == kEmptyProgram)
        return kDc42Ok;
    if (result != kDc42Ok)
        return result;
    // The removal comes before the renumbering, so that the numbers are given to the index as the
    // removal leaves it.
    if (removeTemplates) {
        if ((result = RemovePassThroughBlocks(table, g_state)) != kDc42Ok)
            return result;
    }
    Renumber(g_state.index);
    return RunSfcChecks(table, g_state);
}

struct Arguments {
    ProgramTable* table;
    const DES_K7* controller;
    const DES_X_K5* extensions[3];
    void* workArea;
    void* result;
    void* modelLibrary;
};

// Runs the same link, order and check passes as a compilation but keeps the template blocks and
// generates nothing. On a fatal code it returns before the clearing, so both areas then keep what
// they held.
int Check(const Arguments& args, bool accelerated, WalkControl& control)
{
    ModelEntries entries;
    if (const int resolved = ResolveModelEntries(args.modelLibrary, false, entries))
        return resolved;
    RunLinkPass(*args.table, g_state);
    const int checked = OrderAndCheck(*args.table, accelerated, false, control);
    if (IsFatal(checked))
        return checked;
    // A check leaves no code behind.
    auto* image = static_cast<unsigned char*>(args.workArea);
    // The header at the start of the work area is left as it was; only the code behind it is
    // cleared.
    std::memset(image + kCodeImageHeaderSize, 0, kDc42WorkAreaSize - kCodeImageHeaderSize);
    std::memset(args.result, 0, kDc42ResultSize);
    return checked;
}

// Generation, then, for a controller with a key, the encoded sizes and the
// capacities. A warning of the checks is answered when nothing else failed.
int Generate(const Arguments& args, const ModelEntries& entries, int warning)
{
    auto& image = *static_cast<CodeImage*>(args.workArea);
    const DES_K7* controller = args.controller;
    // Only the low 16 bits of the page size are used: 0x10100 gives 0x0100, or 256. Without a
    // controller the size is 0, which means no alignment of the parameter area.
    const auto pageSize = static_cast<std::uint16_t>(controller ? controller->Memoire.TaillePageFlash & 0xFFFF : 0);
    const GenerationContext generation{*args.table, g_state.index, image, entries.logique, pageSize};
    if (const int failed = GenerateCode(generation, Generation()))
        return failed;
    // The image is complete at this point. Without a controller, or with a Compat of 0, the
    // encoded sizes and the capacities are skipped.
    if (!controller || controller->Compat == 0)
        return warning;

    // The shapes were read through the model library of an earlier call. This call may bring
    // another library, in which the same type number has a different model.
    g_shapes.Reset();
    ProgramFigures figures;
    // The counters and word counts are those GenerateCode has just left in the state, so this must
    // follow a successful generation.
    figures.counters = Generation().counters;
    figures.encodedCyclic = EncodedSegmentSize(image, CodeSegment::Cyclic, Generation().cyclicWords,
                                               controller->Memoire, g_shapes, entries.logique);
    figures.encodedInitialisation = EncodedSegmentSize(image, CodeSegment::Initialisation,
                                                       Generation().initialisationWords, controller->Memoire,
                                                       g_shapes, entries.logique);
    const CapacityContext capacities{*args.table,
                                     g_state.index,
                                     *controller,
                                     {args.extensions[0], args.extensions[1], args.extensions[2]},
                                     entries.perf,
                                     image,
                                     *static_cast<CompileResultRecord*>(args.result)};
    // A code from the measurement takes the place of the warning, which is then not reported.
    if (const int measured = MeasureCapacities(capacities, figures))
        return measured;
    return warning;
}

// Resolves all four model entries before the link pass, so an incomplete library is refused before
// that pass works on the table.
int Compile(const Arguments& args, std::uint32_t command, WalkControl& control)
{
    ModelEntries entries;
    if (const int resolved = ResolveModelEntries(args.modelLibrary, true, entries))
        return resolved;
    RunLinkPass(*args.table, g_state);
    int checked = kDc42Ok;
    // This command skips ordering and checks, and generation then relies on the order numbers
    // already in the table.
    if (command != kDc42CompileOrdered) {
        const bool accelerated = command == kDc42CompileAccelerated;
        // Both the removing and the accelerated command take the template blocks out; the plain
        // one keeps them, and GenerateCode refuses a template block that has an order number.
        const bool removeTemplates = command != kDc42Compile;
        checked = OrderAndCheck(*args.table, accelerated, removeTemplates, control);
        if (IsFatal(checked))
            return checked;
    }
    return Generate(args, entries, checked);
}

} // namespace

K52_ENTRY int K5DC42_COMPILATEUR(std::uint32_t command, DllIdentity* identity, ProgramTable* table,
                                 const DES_K7* controller, const DES_X_K5* extension1,
                                 const DES_X_K5* extension2, const DES_X_K5* extension3,
                                 void* workArea, void* result, std::int32_t walkLimit,
                                 void (*callback)(void), int* stopFlag, void* modelLibrary)
{
    // The first two commands are answered before the pointers are tested, so they work without a
    // table or areas.
    switch (command) {
    case kDc42Identity:
        FillDllIdentity(identity, kDc42Component, kDc42Version, kDc42Index);
        return kDc42Ok;
    case kDc42Nothing:
        return kDc42Ok;
    case kDc42Compile:
    case kDc42CompileRemoving:
    case kDc42Check:
    case kDc42CompileAccelerated:
    case kDc42CheckAccelerated:
    case kDc42CompileOrdered:
        break;
    default:
        return kDc42UnknownCommand;
    }
    // The controller may be null, which Generate handles, and the model library is tested when its
    // entries are resolved.
    if (!table || !workArea || !result)
        return kDc42BadArgument;

    // The state is static, so without this the passes would start from the links and order of the
    // previous call.
    g_state = CompilationState{};
    WalkControl control(walkLimit, callback, stopFlag);
    const Arguments args{table, controller, {extension1, extension2, extension3}, workArea, result, modelLibrary};
    if (command == kDc42Check || command == kDc42CheckAccelerated)
        return Check(args, command == kDc42CheckAccelerated, control);
    return Compile(args, command, control);
}

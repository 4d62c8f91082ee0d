// The exported entry of K7dc42_Compilateur: argument checks, the entries of
// the block-model library, and the passes each command runs.
#include <dlfcn.h>

#include <cstring>

#include "K52Entries.h"
#include "Passes.h"

namespace {

using namespace compiler;

// Offsets in the code image: the header copied from the program table, then
// the two code segments, the parameter-table count and the parameter table.
constexpr std::size_t kImageSegmentsOffset = 848;

// One compilation per process at a time: the working state is static.
CompilationState g_state;

struct ModelEntries {
    K5DC41_MODELE_LOGIQUE_FN logique = nullptr;
    K5DC41_MODELE_K5_FN k5 = nullptr;
    K5DC41_MODELE_X_FN x = nullptr;
    K5DC41_MODELE_PERF_FN perf = nullptr;
};

template <typename Fn>
Fn Resolve(void* module, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(module, name));
}

// The checks need the model entry only; generation needs all four.
int ResolveModelEntries(void* module, bool allEntries, ModelEntries& entries)
{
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

bool IsFatal(int result)
{
    return (result >= 1 && result <= 69) || result >= 80;
}

// Order, optional removal of the template blocks, renumbering and SFC checks.
// Answers the code that stops the command, or 0 / a warning.
int OrderAndCheck(ProgramTable& table, bool accelerated, bool removeTemplates, WalkControl& control)
{
    int result = accelerated ? RunAcceleratedOrder(g_state, control) : RunStandardOrder(g_state, control);
    if (result == kEmptyProgram)
        return kDc42Ok;
    if (result != kDc42Ok)
        return result;
    if (removeTemplates) {
        if ((result = RemovePassThroughBlocks(table, g_state)) != kDc42Ok)
            return result;
    }
    Renumber(g_state.index);
    return RunSfcChecks(table, g_state);
}

struct Arguments {
    ProgramTable* table;
    void* workArea;
    void* result;
    void* modelLibrary;
};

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
    std::memset(image + kImageSegmentsOffset, 0, kDc42WorkAreaSize - kImageSegmentsOffset);
    std::memset(args.result, 0, kDc42ResultSize);
    return checked;
}

int Compile(const Arguments& args, std::uint32_t command, WalkControl& control)
{
    ModelEntries entries;
    if (const int resolved = ResolveModelEntries(args.modelLibrary, true, entries))
        return resolved;
    RunLinkPass(*args.table, g_state);
    if (command != kDc42CompileOrdered) {
        const bool accelerated = command == kDc42CompileAccelerated;
        const bool removeTemplates = command != kDc42Compile;
        const int checked = OrderAndCheck(*args.table, accelerated, removeTemplates, control);
        if (IsFatal(checked))
            return checked;
    }
    // The code generator and the capacity step are not part of this build.
    return kDc42NotGenerated;
}

} // namespace

K52_ENTRY int K5DC42_COMPILATEUR(std::uint32_t command, DllIdentity* identity, ProgramTable* table,
                                 const DES_K7* /*controller*/, const DES_X_K5* /*extension1*/,
                                 const DES_X_K5* /*extension2*/, const DES_X_K5* /*extension3*/,
                                 void* workArea, void* result, std::int32_t walkLimit,
                                 void (*callback)(void), int* stopFlag, void* modelLibrary)
{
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
    if (!table || !workArea || !result)
        return kDc42BadArgument;

    g_state = CompilationState{};
    WalkControl control(walkLimit, callback, stopFlag);
    const Arguments args{table, workArea, result, modelLibrary};
    if (command == kDc42Check || command == kDc42CheckAccelerated)
        return Check(args, command == kDc42CheckAccelerated, control);
    return Compile(args, command, control);
}

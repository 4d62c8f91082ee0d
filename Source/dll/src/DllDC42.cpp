/*
 * Runs the FBD compiler library on worker threads and reports its result codes. StartCompile
 * clears the stop flag, gathers the arguments and hands a copy to a worker; RunCompile then
 * prepares the buffers, writes the inputs to the trace, calls the library and publishes the result
 * before setting the done event. One lock lets a single compilation of this bridge into the
 * library at a time. RequestStop acts through an integer whose address the library receives, and
 * unloading waits for the workers first.
 */
#include "dll/DllDC42.h"

#include <cstring>
#include <system_error>

#include "dll/DllDC41.h"
#include "dll/DllProgramTable.h"
#include "dll/DllTexts.h"
#include "dll/DllTrace.h"
#include "platform/MessageBox.h"

using namespace k52::platform;

namespace {

constexpr std::uint32_t kUnknownEntryText = 37021;  // "Erreur fonction compilateur inconnue."
constexpr std::uint32_t kErrorFormat = 37022;       // "%s\n(erreur n° DC42_%d)"
// The result of a compilation run without a loaded compiler (a code that no
// compiler answers; its text is "Erreur inconnue").
constexpr int kNoCompilerResult = -1;

struct CodeText {
    int first;
    int last;
    std::uint32_t text;
};

// Ranges are inclusive at both ends: 72 falls in 70 to 74 and gives text 37030, while 62 is in no
// range and gets the unknown error text.
constexpr CodeText kCodeTexts[] = {
    {1, 1, 37023},   {10, 10, 37024}, {20, 20, 37025}, {30, 30, 37026}, {40, 40, 37027},
    {50, 50, 37028}, {52, 52, 37210}, {53, 53, 37702}, {60, 61, 37029}, {70, 74, 37030},
    {80, 80, 37032}, {81, 81, 37033}, {82, 82, 37097}, {83, 83, 37034}, {84, 84, 37035},
    {90, 90, 37036}, {92, 92, 37152},
};

// Indexed by command number, so the order matters: command 2 is RUN_COMPIL_FBD. A new name goes at
// the place of its number.
constexpr const char* kCommandNames[] = {
    "COMPIL_ID",
    "COMPIL_INIT",
    "RUN_COMPIL_FBD",
    "RUN_ORDONNANCEMENT_MACRO_FBD",
    "RUN_ORDONNANCEMENT_FBD_AVEC_INSTANCE_MACRO_SANS_GENERER_BINAIRE",
    "RUN_SPEED_ORDONNANCEMENT_MACRO_FBD",
    "RUN_SPEED_ORDONNANCEMENT_FBD_AVEC_INSTANCE_MACRO_SANS_GENERER_BINAIRE",
    "RUN_GENERATION_BINAIRE_FBD_SANS_REORDONNANCEMENT",
};

// Shared by all bridges and atomic because it can be replaced while another thread starts a
// compilation. A run takes the value found at its start and keeps it to the end.
std::atomic<void (*)(void)> g_progress{nullptr};

void* ModelHandle(const CDllDC41* models)
{
    return models ? models->GetModuleHandle() : nullptr;
}

}  // namespace

CDllDC42::CDllDC42(const CDllDC41* models) : m_models(models) {}

CDllDC42::~CDllDC42()
{
    // The workers use this object, so they must have finished before its members are destroyed.
    m_workers.WaitAll();
    Unload();
}

int CDllDC42::Load(const QString& path)
{
    if (!LoadDll(path))
        return 0;
    m_entry = ResolveEntryAs<K5DC42_COMPILATEUR_FN>("K5DC42_COMPILATEUR", kUnknownEntryText);
    return m_entry ? 1 : 0;
}

void CDllDC42::Unload()
{
    // A compilation still running keeps the library it is in.
    m_workers.WaitAll();
    // Cleared after the wait because RunCompile reads it on a worker thread, and Unload does not
    // take the compile lock.
    m_entry = nullptr;
    CDllBase::Unload();
}

int CDllDC42::Init(DllIdentity* identity)
{
    if (!CheckEntry(reinterpret_cast<const void*>(m_entry), kUnknownEntryText))
        return 0;
    const int result = m_entry(kDc42Identity, identity, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, 0, nullptr, nullptr, ModelHandle(m_models));
    if (result != 0) {
        ReportError(result);
        return 0;
    }
    SetVersion(identity);
    return 1;
}

void CDllDC42::GetErrorText(int code, QString& text)
{
    for (const CodeText& entry : kCodeTexts) {
        if (code >= entry.first && code <= entry.last) {
            text = DllText(entry.text);
            return;
        }
    }
    text = DllText(dlltext::kUnknownError);
}

int CDllDC42::IsFatalError(int code)
{
    // Returns 0 for success, for 70 to 74 and for 90, and 1 for the rest, including 92 and the -1
    // of a run without a compiler.
    return code == 0 || (code >= 70 && code <= 74) || code == 90 ? 0 : 1;
}

const char* CDllDC42::GetCommandName(std::uint32_t command)
{
    return command < std::size(kCommandNames) ? kCommandNames[command] : nullptr;
}

int CDllDC42::ReportError(int code, std::uint32_t extraText)
{
    if (!GetErrorDisplay())
        return 0;
    QString text;
    GetErrorText(code, text);
    // The continue question needs Yes and No buttons, and the answer goes back to the caller
    // through the return value. With other extra texts the box only informs.
    const std::uint32_t box = extraText == dlltext::kContinueQuestion ? kMbYesNo | kMbIconQuestion
                                                                       : kMbOk | kMbIconStop;
    return ShowError(kErrorFormat, text, code, extraText, box);
}

void CDllDC42::SetProgressFunction(void (*progress)(void))
{
    g_progress.store(progress);
}

void CDllDC42::RequestStop()
{
    // The flag is a plain int because the library takes its address; atomic_ref makes the store
    // atomic without changing that type.
    std::atomic_ref<int>(m_stop).store(1);
}

int CDllDC42::StartCompile(std::uint32_t command, ProgramTable* program, const DES_K7* controller,
                           const DES_X_K5* extension1, const DES_X_K5* extension2,
                           const DES_X_K5* extension3, void* output, void* performance, int* result,
                           Event* done, bool progressWanted)
{
    // A stop asked for before this point is dropped, so a request left from an earlier run does
    // not end the new one at once.
    std::atomic_ref<int>(m_stop).store(0);
    if (!CheckEntry(reinterpret_cast<const void*>(m_entry), kUnknownEntryText))
        return 0;

    // The copy holds pointers, not the objects behind them. The program, the controller, the
    // extensions, the output buffers, the result and the event must stay alive until the worker
    // has finished with them.
    CompileParams params;
    params.command = command;
    params.program = program;
    params.controller = controller;
    params.extensions = {extension1, extension2, extension3};
    params.output = output;
    params.performance = performance;
    params.modelLibrary = ModelHandle(m_models);
    params.done = done;
    params.result = result;
    params.progress = progressWanted ? g_progress.load() : nullptr;

    // The worker owns its copy of the arguments.
    return m_workers.Start([this, params] { RunCompile(params); }) ? 1 : 0;
}

int CDllDC42::RunCompile(const CompileParams& params)
{
    // The caller's buffer must hold at least kDc42WorkAreaSize bytes. Clearing it keeps results of
    // an earlier compilation from being read as those of this one.
    if (params.output)
        std::memset(params.output, 0, kDc42WorkAreaSize);
    // Works on the caller's own table and comes before the trace, which therefore records the
    // program as the compiler receives it.
    SortInstancesByNumber(params.program);

    IDllTraceSession* session = GetDllTraceSession();
    IDllTraceUnit* unit = session ? session->OpenUnit(dlltrace::kCompilerUnit) : nullptr;
    const int command = static_cast<int>(params.command);
    if (unit) {
        // Each input in a section of its own, as a replay reads them; an
        // absent controller is left out. The three extension slots are
        // written in order, an empty one as an empty element: the slot an
        // extension fills is its place, which its family does not always name.
        unit->WriteIS41(dlltrace::kCompilerUnit, command, params.program);
        if (params.controller)
            unit->WriteDesK7(dlltrace::kInputs, command, params.controller);
        for (const DES_X_K5* extension : params.extensions)
            unit->WriteDesXK5(dlltrace::kInputs, command, extension);
        unit->WriteUInt(dlltrace::kInputs, command, kLoopLimit, "NB_BOUCLE_COMP");
    }

    int result;
    {
        // Covers just the library call; clearing the output and writing the trace may overlap with
        // another run.
        std::lock_guard lock(m_compileLock);
        // Tested again here because StartCompile made its check on another thread, before this
        // worker ran.
        result = m_entry ? m_entry(params.command, nullptr, params.program, params.controller,
                                   params.extensions[0], params.extensions[1], params.extensions[2],
                                   params.output, params.performance, kLoopLimit, params.progress, &m_stop,
                                   params.modelLibrary)
                         : kNoCompilerResult;
    }
    // Written before the event is set, so a thread woken by the event finds the final code.
    if (params.result)
        *params.result = result;

    if (unit) {
        unit->WriteIS42(dlltrace::kResult, result, params.output);
        if (result != 0) {
            QString text;
            GetErrorText(result, text);
            unit->WriteString(dlltrace::kError, result, text, "ERREUR");
        }
        unit->WriteIS88(dlltrace::kOutputs, result, params.performance);
        session->CloseUnit(unit);
    }
    // Comes last: once woken, the caller may free the buffers, which the trace above still reads.
    if (params.done)
        params.done->Set();
    return result;
}


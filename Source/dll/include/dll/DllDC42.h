// The bridge to the compiler K7dc42_Compilateur. Each compilation runs on a
// worker thread of its own with its own copy of the arguments; the caller
// waits for the completion event and may ask the compilation to stop.
#pragma once

#include "dll/DllWorkerThreads.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "K52Entries.h"
#include "dll/DllBase.h"
#include "platform/Sync.h"

class CDllDC41;

// One compilation's arguments.
struct CompileParams {
    std::uint32_t command = 0;
    ProgramTable* program = nullptr;
    const DES_K7* controller = nullptr;
    std::array<const DES_X_K5*, 3> extensions{};  // null for an absent extension
    void* output = nullptr;                        // kDc42WorkAreaSize bytes, zeroed first
    void* performance = nullptr;                   // the performance record
    void* modelLibrary = nullptr;                  // handle of K7dc41_ModLog
    k52::platform::Event* done = nullptr;          // set when the compilation has ended
    int* result = nullptr;                         // the compiler's code
    void (*progress)(void) = nullptr;              // null when no progress is wanted
};

class CDllDC42 : public CDllBase {
public:
    // The loop limit handed to the compiler.
    static constexpr std::int32_t kLoopLimit = 25000;
    static constexpr int kStoppedCode = 53;

    // `models` is the bridge whose module handle every call passes on.
    explicit CDllDC42(const CDllDC41* models = nullptr);
    // Waits for the compilations still running.
    ~CDllDC42() override;

    void SetModelBridge(const CDllDC41* models) { m_models = models; }

    int Load(const QString& path) override;
    void Unload() override;
    // Command 0 with the identity, ten nulls and the block-model handle.
    int Init(DllIdentity* identity) override;

    // The text of `code` (plus the extra text) in format 37022 (37697 for 84);
    // a Yes/No question when the extra text is 38021. The answer; 0 with the
    // display off.
    virtual int ReportError(int code, std::uint32_t extraText = 0);

    // Starts one compilation on a worker thread; 1 when the thread runs (then
    // `done` will be set), 0 when the entry is missing or no thread could be
    // made. `progressWanted` passes the installed progress function.
    int StartCompile(std::uint32_t command, ProgramTable* program, const DES_K7* controller,
                     const DES_X_K5* extension1, const DES_X_K5* extension2, const DES_X_K5* extension3,
                     void* output, void* performance, int* result, k52::platform::Event* done,
                     bool progressWanted);
    // The running compilation returns 53 as soon as it sees the request.
    void RequestStop();

    // The worker's routine, also run synchronously by the command layer:
    // zeroes the output, sorts the instances, traces, calls the compiler,
    // stores and traces the result, sets the event. The compiler's code.
    int RunCompile(const CompileParams& params);

    static void GetErrorText(int code, QString& text);
    static int IsFatalError(int code);
    // The command's name in the trace ("COMPIL_ID" ...); null for another code.
    static const char* GetCommandName(std::uint32_t command);

    // Waits until every compilation started here has ended.
    void WaitForCompilations() { m_workers.WaitAll(); }

    // The progress function of the compile animation (null: none).
    static void SetProgressFunction(void (*progress)(void));

private:

    const CDllDC41* m_models;
    K5DC42_COMPILATEUR_FN m_entry = nullptr;
    // Written here and read by the compiler, both through std::atomic_ref.
    alignas(std::atomic_ref<int>::required_alignment) int m_stop = 0;
    // The compiler keeps one compilation's state: calls go one at a time.
    std::mutex m_compileLock;
    CDllWorkerThreads m_workers;
};

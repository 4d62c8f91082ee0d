// CFctMacroDef::CheckByCompiling: a definition compiled on its own, with a
// temporary consumer on each exposed output so that the compiler keeps it,
// and every trace of the consumers removed afterwards.
#include "fct/FctMacroDef.h"

#include "fct/FctBaseFonction.h"
#include "fct/FctCompileServices.h"
#include "fct/FctGraphe.h"
#include "fct/FctLien.h"
#include "fct/FctMacro.h"
#include "fct/FctModelBlock.h"

#include "base/BaseUserInteraction.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// None of these three pointers is deleted here, so a registered object must stay alive until
// another pointer or null replaces it. Without a compiler the check fails at once, without a wait
// UI it blocks silently, and without a host it uses a default one.
IFctCompilerBridge* g_compiler = nullptr;
IFctWaitUi* g_waitUi = nullptr;
IFctCompileHost* g_compileHost = nullptr;

constexpr std::uint32_t kTextCheckingMacro = 41645;  // "Vérification de la macro %s"
constexpr std::uint16_t kConsumerTypeBit = 0xFB80;
constexpr std::uint16_t kConsumerTypeWord = 0xFB81;
constexpr std::uint16_t kConsumerTypeLong = 0xFB82;
constexpr std::chrono::milliseconds kFirstWait{100};

// Kinds other than 5 and 6 fall back to the bit consumer, so a further word or long kind needs its
// own case.
std::uint16_t ConsumerType(std::int32_t kind)
{
    switch (kind) {
    case 5:
        return kConsumerTypeWord;
    case 6:
        return kConsumerTypeLong;
    default:
        return kConsumerTypeBit;
    }
}

// One consumer and the record it was added to.
struct Consumer {
    std::unique_ptr<CFctModelBlock> block;  // takes one exposed output while the definition compiles
    // Points at the counter inside the output's own record, as destinations points at its array:
    // writing through them changes the definition itself.
    std::uint8_t* count = nullptr;
    E_CNX** destinations = nullptr;
    bool added = false;
};

// Removes exactly the consumer's cell from a destination list.
void RemoveConsumerCell(Consumer& consumer)
{
    if (!consumer.added)
        return;
    E_CNX* cell = consumer.block->GetInputCell(0);
    // The stored count is capped at the array size so that the search cannot run past the end.
    const int count = std::min<int>(*consumer.count, kInstanceMaxDestinations);
    E_CNX** end = consumer.destinations + count;
    E_CNX** found = std::find(consumer.destinations, end, cell);
    if (found == end)
        return;
    // Closes the gap and keeps the order of the others: [A, consumer, B] with count 3 becomes [A,
    // B, null] with count 2.
    std::copy(found + 1, end, found);
    *(end - 1) = nullptr;
    --*consumer.count;
}

int CompileCommand(int option)
{
    return option == 2 ? 5 : 3;
}

bool IsReportedOnView(int result)
{
    return result == 52 || result == 60 || result == 61 || (result >= 70 && result <= 74);
}

}  // namespace

void SetFctCompilerBridge(IFctCompilerBridge* bridge)
{
    g_compiler = bridge;
}
IFctCompilerBridge* GetFctCompilerBridge()
{
    return g_compiler;
}
void SetFctWaitUi(IFctWaitUi* ui)
{
    g_waitUi = ui;
}
IFctWaitUi* GetFctWaitUi()
{
    return g_waitUi;
}
void SetFctCompileHost(IFctCompileHost* host)
{
    g_compileHost = host;
}
IFctCompileHost* GetFctCompileHost()
{
    return g_compileHost;
}

// Returns true only if the compile started, was not cancelled and gave no fatal error. The result
// code is handed out even after a cancel or a fatal error, but not when there is no compiler or no
// program table.
bool CFctMacroDef::CheckByCompiling(int* compilerResult)
{
    IFctCompilerBridge* compiler = g_compiler;
    if (!compiler)
        return false;
    IFctCompileHost fallback;
    IFctCompileHost* host = g_compileHost ? g_compileHost : &fallback;
    // A table created here is freed at the end; one that existed before is kept and rebuilt
    // instead, once the consumers are gone.
    const bool ownTable = !GetProgramTable();
    if (ownTable) {
        if (!CreateProgramTable())
            return false;
        RebuildInstanceTable();
    }

    // 1. Consumers on the outputs, no source on the inputs.
    std::vector<Consumer> consumers;
    for (CFctLienExterne* pin : Pins()) {
        CFctBase* block = FindPinBlock(*pin);
        if (!block)
            continue;
        if (pin->m_pinGroup == kPinGroupInput) {
            // An exposed input is fed from outside the macro, so both source pointers are cleared
            // and it compiles as unconnected.
            if (E_CNX* cell = block->GetInputCell(pin->m_innerPin)) {
                cell->SourceS = nullptr;
                cell->SourcePs = nullptr;
            }
            continue;
        }
        const bool isPs = pin->m_pinGroup == kPinGroupPs;
        S_CNX* output = isPs ? nullptr : block->GetOutputRecord(pin->m_innerPin);
        PS_CNX* ps = isPs ? block->GetPsRecord(pin->m_innerPin) : nullptr;
        if (!output && !ps)
            continue;
        const std::int32_t kind = isPs ? block->GetPsKind(pin->m_innerPin) : block->GetOutputKind(pin->m_innerPin);
        Consumer consumer;
        consumer.block = std::make_unique<CFctModelBlock>(ConsumerType(kind));
        // Nothing refers to the consumer yet, so skipping the pin simply destroys it.
        if (!consumer.block->LoadModel() || !consumer.block->TryCreateInstance())
            continue;
        E_CNX* cell = consumer.block->GetInputCell(0);
        if (!cell)
            continue;
        if (output) {
            cell->SourceS = output;
            consumer.count = &output->Nb_e;
            consumer.destinations = output->Dest;
        } else {
            cell->SourcePs = ps;
            consumer.count = &ps->Nb_e;
            consumer.destinations = ps->Dest;
        }
        // When the destination list is full the consumer stays out of it, and added remains false
        // so that the cleanup leaves the list alone. Its instance is still registered and later
        // removed.
        if (*consumer.count < kInstanceMaxDestinations) {
            consumer.destinations[(*consumer.count)++] = cell;
            consumer.added = true;
        }
        AddInstance(consumer.block->GetInstance());
        // Moving the Consumer moves only the owning pointer, so the cell and instance addresses
        // already stored elsewhere stay valid.
        consumers.push_back(std::move(consumer));
    }

    // 2. and 3. Compile, waiting 100 ms before the wait dialog.
    const int option = host->GetCompileOption();
    std::vector<std::uint8_t> output(kCompileOutputSize);
    std::vector<std::uint8_t> record(kCompileResultRecordSize);
    int result = 0;
    // Manual reset matters: the zero-length polls below may see the event set, and the last Wait
    // must still find it set instead of blocking forever.
    k52::platform::Event done(k52::platform::Event::ResetMode::Manual);
    // Only a return of 1 counts as started. The buffers, the result and the event are locals
    // handed to the worker, so this function must not return while it runs.
    bool ok = compiler->StartCompile(static_cast<std::uint32_t>(CompileCommand(option)), GetProgramTable(),
                                     host->GetControllerDescription(), host->GetExtension(2), host->GetExtension(3),
                                     host->GetDevice(3), output.data(), record.data(), &result, &done,
                                     option == 0) == 1;
    if (ok && !done.Wait(kFirstWait)) {
        const QString name = m_name.isEmpty() ? m_identifier : m_name;
        const QString text = FormatText(LoadResString(kTextCheckingMacro), {name});
        // Without a wait UI this blocks until the worker ends and counts as finished, so no cancel
        // is possible.
        const bool finished = g_waitUi ? g_waitUi->RunUntil(text, [&done] { return done.Wait(std::chrono::milliseconds(0)); })
                                       : (done.Wait(), true);
        if (!finished) {
            compiler->RequestStop();
            host->PostPendingCommand();
            ok = false;
        }
        // The worker reads the table and the consumers: they stay until it ends.
        done.Wait();
    }

    if (ok) {
        const std::vector<CFctMacro*> macros = CollectMacroInstances();
        // These codes bring up the first macro's view and mark the flagged block, whether or not
        // the code is then judged fatal.
        if (IsReportedOnView(result) && !macros.empty()) {
            host->ShowMacroView(macros.front());
            host->HighlightFlaggedBlock(this, compiler->GetFlaggedBlock(record.data()));
        }
        if (compiler->IsFatalError(result)) {
            compiler->ReportError(result);
            ok = false;
        } else {
            for (CFctMacro* macro : macros)
                macro->CopyExecutionOrder();
        }
    }
    if (compilerResult)
        *compilerResult = result;

    // 6. No consumer stays referenced.
    for (Consumer& consumer : consumers) {
        // The cell and the instance are withdrawn while the block still exists; clearing the
        // vector first would leave dangling pointers in the output's list and the table.
        RemoveConsumerCell(consumer);
        RemoveInstance(consumer.block->GetInstance());
    }
    consumers.clear();
    if (ownTable)
        FreeProgramTable();
    else
        RebuildInstanceTable();
    return ok;
}

// One load: the worker of the loader bridge runs the order while the
// progress dialog shows; a failure is told once.
#include "base/BaseUserInteraction.h"
#include "dll/DllLoaderWorkers.h"
#include "firmware/FirmwareUpdater.h"

namespace {
constexpr std::uint32_t kTextLoadFailed = 38230;
constexpr std::uint32_t kShowDialogAfterMs = 100;
// The code a load starts from. Only 0 means success, so a load whose worker never started counts
// as failed.
constexpr std::int32_t kNothingRun = 96;
constexpr std::uint8_t kKeepApplication = 1;

// Target passed last to the loader workers; the extensions use 2 to 5 in the same place.
constexpr std::uint8_t kBase = 0;
constexpr std::uint8_t kDaughter = 1;
}  // namespace

bool CFirmwareUpdater::Silent() const
{
    return BaseIsSilentMode() != 0;
}

// Shared by all loads: `start` hands the block to a bridge worker and returns nonzero once it
// runs, the worker stores its code in `result` and sets `done`, and this thread shows the dialog
// meanwhile. Returns 1 only for code 0.
int CFirmwareUpdater::RunLoad(const Starter& start, const FirmwarePart& part, IFirmwareTrace* trace)
{
    // Must be manual reset: the wait or RunUntil below may already have seen the event, and the
    // final Wait has to pass again. An auto-reset event could block there for good.
    k52::platform::Event done(k52::platform::Event::ResetMode::Manual);
    std::int32_t result = kNothingRun;
    // The worker receives addresses of locals and of the part's block, so this function may not
    // return before `done` is set. When nothing starts, the waits are skipped, as nobody would set
    // the event.
    if (start(part.block.data(), &result, &done)) {
        if (!m_env.clock.WaitEvent(done, kShowDialogAfterMs))
            m_env.ui.RunUntil(done);
        // The worker has stored its code before it set the event.
        done.Wait();
    }
    if (result == 0)
        return 1;
    // In silent mode the failure goes to the trace, if there is one, and no box is opened.
    if (Silent()) {
        if (trace)
            trace->Error(LoadResString(kTextLoadFailed));
    } else {
        MessageBoxId(kTextLoadFailed, kBaseMbOk | kBaseMbIconError);
    }
    return 0;
}

// Sections 1 and 3 go through StartBootloaderAsync here; the two Ethernet variants send the same
// sections through StartImageLoadAsync.
int CFirmwareUpdater::RunBootloaderBaseLoad(const FirmwarePart& part, IFirmwareTrace* trace)
{
    return RunLoad([this](const std::uint8_t* block, std::int32_t* result, k52::platform::Event* done) {
        return m_env.bridge.Workers().StartBootloaderAsync(block, 0, result, done, kBase);
    }, part, trace);
}

int CFirmwareUpdater::RunBootloaderDaughterLoad(const FirmwarePart& part, IFirmwareTrace* trace)
{
    return RunLoad([this](const std::uint8_t* block, std::int32_t* result, k52::platform::Event* done) {
        return m_env.bridge.Workers().StartBootloaderAsync(block, 0, result, done, kDaughter);
    }, part, trace);
}

// Differs from RunBootloaderBaseLoad only in the worker order it starts; waiting and failure
// handling are the same.
int CFirmwareUpdater::RunBootloaderBaseLoadEth(const FirmwarePart& part, IFirmwareTrace* trace)
{
    return RunLoad([this](const std::uint8_t* block, std::int32_t* result, k52::platform::Event* done) {
        return m_env.bridge.Workers().StartImageLoadAsync(block, 0, result, done, kBase);
    }, part, trace);
}

int CFirmwareUpdater::RunBootloaderDaughterLoadEth(const FirmwarePart& part, IFirmwareTrace* trace)
{
    return RunLoad([this](const std::uint8_t* block, std::int32_t* result, k52::platform::Event* done) {
        return m_env.bridge.Workers().StartImageLoadAsync(block, 0, result, done, kDaughter);
    }, part, trace);
}

int CFirmwareUpdater::RunFirmwareBaseLoad(const FirmwarePart& part, IFirmwareTrace* trace)
{
    const int loaded = RunLoad([this](const std::uint8_t* block, std::int32_t* result, k52::platform::Event* done) {
        return m_env.bridge.Workers().StartFirmwareAsync(block, 0, kKeepApplication, result, done, kBase);
    }, part, trace);
    if (loaded) {
        // The new software starts in the workshop's language.
        std::int32_t result = kNothingRun;
        // The outcome is not looked at: a language that cannot be set does not turn a finished
        // load into a failure. It is sent only after a successful load.
        m_env.bridge.ModifierLangue(static_cast<std::uint8_t>(m_env.languageIndex), &result);
    }
    return loaded;
}

// Unlike the base load, no language is set afterwards.
int CFirmwareUpdater::RunFirmwareDaughterLoad(const FirmwarePart& part, IFirmwareTrace* trace)
{
    return RunLoad([this](const std::uint8_t* block, std::int32_t* result, k52::platform::Event* done) {
        return m_env.bridge.Workers().StartFirmwareAsync(block, 0, kKeepApplication, result, done, kDaughter);
    }, part, trace);
}

int CFirmwareUpdater::RunExtensionFirmwareLoad(const FirmwarePart& part, int number, bool earlierModel,
                                               IFirmwareTrace* trace)
{
    // Kinds 2 and 3, or 4 and 5 for the earlier models' order.
    const auto kind = static_cast<std::uint8_t>(number + (earlierModel ? 2 : 0));
    // Extension 3 is sent as kind 3, or as 5 for an earlier model. The third argument is 0 here,
    // where the base and daughter loads pass kKeepApplication.
    return RunLoad([this, kind](const std::uint8_t* block, std::int32_t* result, k52::platform::Event* done) {
        return m_env.bridge.Workers().StartFirmwareAsync(block, 0, 0, result, done, kind);
    }, part, trace);
}

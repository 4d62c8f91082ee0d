/*
 * Runs loader operations on background threads and reports each outcome through a result pointer
 * and an optional event. The public starters pack their arguments into a job and hand it to Start,
 * which stores the code, signals the event and, for transfers with progress, completes the
 * display, in that order. Arguments are captured as pointers, so buffers, results and events must
 * stay valid until the job ends. Destruction waits for the running jobs, since they use this
 * object.
 */
#include "dll/DllLoaderWorkers.h"

#include <system_error>

#include "LoaderOrderZones.h"
#include "dll/DllProgress.h"

// The progress function has a default from the start, so jobs can report without further setup.
CDllLoaderWorkers::CDllLoaderWorkers(IDllLoaderOperations& operations)
    : m_operations(operations), m_progress(&LoaderProgressCallback)
{
}

CDllLoaderWorkers::~CDllLoaderWorkers()
{
    // Jobs hold a bare pointer to this object and use its operations and progress function; they
    // must finish before the members go.
    WaitAll();
}

int CDllLoaderWorkers::Start(std::function<std::int32_t()> operation, std::int32_t* result, Event* done,
                             bool completeProgress)
{
    // The transfer begins here, on the caller's thread, before its window
    // can open: that window never shows what an earlier transfer left.
    const std::uint64_t transfer = completeProgress ? BeginLoaderTransfer() : 0;
    // The transfer number is copied into the job, which ties the worker to the transfer begun by
    // the caller; jobs without progress carry 0.
    const bool started =
        m_workers.Start([this, operation = std::move(operation), result, done, completeProgress, transfer] {
            const LoaderTransferScope scope(transfer);
            const std::int32_t code = operation();
            // Stored before the event is set, so whoever wakes on the event finds the final code.
            if (result)
                *result = code;
            // Neither result nor done is touched after this call, but the job itself may still be
            // completing the progress display.
            if (done)
                done->Set();
            if (completeProgress)
                CompleteLoaderTransfer(m_progress.load());
        });
    // On 0 no job runs: result keeps its old value and the event is not set, so the caller must
    // not wait for it.
    return started ? 1 : 0;
}

int CDllLoaderWorkers::StartWriteProgrammeAsync(void* programImage, const DES_K7* controller, void* daughterBoard,
                                                void* labels, std::int32_t* result, Event* done, void* plugins)
{
    // Refused before a job or a transfer exists, so result and event stay untouched.
    if (!controller)
        return 0;
    // Always the controller itself, whatever destination the document uses.
    return Start(
        [=, this] {
            // Starts from a code that means nothing was done, so an operation that returns without
            // setting it does not pass for a success. The other jobs follow the same pattern.
            std::int32_t code = kNothingRun;
            m_operations.WriteProgramme(kOwnController, programImage, daughterBoard, labels, &code, controller,
                                        plugins);
            return code;
        },
        result, done, true);
}

// The worker writes into the image, daughter board and labels while the caller continues; the
// caller should leave them alone until the event.
int CDllLoaderWorkers::StartReadProgrammeAsync(std::uint32_t destination, void* programImage,
                                               const DES_K7* controller, void* daughterBoard, void* labels,
                                               std::int32_t* result, Event* done)
{
    if (!controller)
        return 0;
    return Start(
        [=, this] {
            std::int32_t code = kNothingRun;
            m_operations.ReadProgramme(destination, programImage, daughterBoard, labels, &code, controller);
            return code;
        },
        result, done, true);
}

int CDllLoaderWorkers::StartReadAndCompareAsync(std::uint32_t destination, void* programImage,
                                                const DES_K7* controller, void* daughterBoard, void* labels,
                                                std::int32_t* result, Event* done)
{
    if (!controller)
        return 0;
    return Start(
        [=, this] {
            // The controller comes last in the operation although the starter takes it third.
            std::int32_t code = kNothingRun;
            m_operations.ReadAndCompare(destination, programImage, daughterBoard, labels, &code, controller);
            return code;
        },
        result, done, true);
}

int CDllLoaderWorkers::StartOrdre75Async(std::uint32_t destination, void* output, std::uint32_t capacity,
                                         std::uint32_t parameter, std::int32_t* result, Event* done)
{
    return Start(
        [=, this] {
            std::int32_t code = kNothingRun;
            m_operations.Ordre75(destination, output, capacity, parameter, &code);
            return code;
        },
        result, done, true);
}

// Two reads in one job with a single result and a single event: the area first, then the labels.
int CDllLoaderWorkers::StartDatalogReadAsync(std::uint32_t destination, void* output, std::uint32_t capacity,
                                             std::uint32_t parameter, void* labels, std::int32_t* result,
                                             Event* done)
{
    return Start(
        [=, this] {
            // One wait shows both reads: a bar that filled for the area and
            // started again for the labels would look like a read begun anew.
            if (ProgressFunction progress = m_progress.load())
                progress(static_cast<std::int32_t>(parameter + LoaderZoneSize::kLabels), 0, 1, 1);
            std::int32_t code = kNothingRun;
            m_operations.Ordre75(destination, output, capacity, parameter, &code);
            // A failed first read ends the job with its own code and the labels are not requested;
            // if the area read gives 11, the caller gets 11.
            if (code != 0)
                return code;
            // The code is 0 at this point. Without the reset, a label read that set nothing would
            // be reported as the success of the area read.
            code = kNothingRun;
            m_operations.Ordre78(destination, labels, &code);
            return code;
        },
        result, done, true);
}

int CDllLoaderWorkers::StartMonitoringAsync(std::uint32_t destination, const DES_K7* controller,
                                            std::int32_t* result, Event* done)
{
    if (!controller)
        return 0;
    return Start(
        [=, this] {
            std::int32_t code = kNothingRun;
            // The bridge takes the code pointer before the controller here, unlike the starter's
            // own parameters.
            m_operations.StartMonitoring(destination, &code, controller);
            return code;
        },
        result, done, true);
}

int CDllLoaderWorkers::StartReadHeureAsync(std::uint32_t destination, std::uint8_t* clock, std::int32_t* result,
                                           Event* done)
{
    // Started without progress: no transfer is begun and none is completed, although the event is
    // still signalled.
    return Start(
        [=, this] {
            std::int32_t code = kNothingRun;
            m_operations.ReadHeure(destination, clock, &code);
            return code;
        },
        result, done, false);
}

int CDllLoaderWorkers::StartKeepAliveAsync(std::uint32_t destination, std::int32_t* result)
{
    // The session that asks now, not whichever is bound when the thread runs.
    DllSessionRef session = m_operations.CurrentSession();
    // The captured reference does not keep the session alive. If it is gone or closed when the job
    // runs, result receives the nothing-run code. There is no event, and 1 is returned whether or
    // not the job could start.
    Start(
        [=, this] {
            std::int32_t code = kNothingRun;
            m_operations.KeepAlive(session, destination, &code);
            return code;
        },
        result, nullptr, false);
    return 1;
}

// Runs on the worker thread. The option reaches kinds 0, 1 and 6; the extension calls take the
// kind in its place.
std::int32_t CDllLoaderWorkers::RunFirmware(const std::uint8_t* image, std::uint8_t option, std::uint8_t kind)
{
    std::int32_t code = kNothingRun;
    switch (kind) {
    case 0: m_operations.LoadFirmwareBase(kOwnController, image, option, &code); break;
    case 1: m_operations.LoadFirmwareFille(kOwnController, image, option, &code); break;
    case 6: m_operations.Ordre82(kOwnController, image, option, &code); break;
    case 2:
    case 3: m_operations.LoadFirmwareExtension(kOwnController, image, kind, &code); break;
    case 4:
    // Kinds 4 and 5 select the other extension call, which counts like kinds 2 and 3, so 4 is
    // passed as 2 and 5 as 3.
    case 5: m_operations.LoadFirmwareExtensionW3TNOld(kOwnController, image, kind - 2, &code); break;
    default: break;  // nothing done is no success
    }
    return code;
}

// The unnamed length is accepted for the signature and ignored. An unknown kind still starts a
// job, and its failure shows in result, not in the return value.
int CDllLoaderWorkers::StartFirmwareAsync(const std::uint8_t* image, std::uint32_t, std::uint8_t option,
                                          std::int32_t* result, Event* done, std::uint8_t kind)
{
    return Start([=, this] { return RunFirmware(image, option, kind); }, result, done, false);
}

int CDllLoaderWorkers::StartBootloaderAsync(const std::uint8_t* image, std::uint32_t, std::int32_t* result,
                                            Event* done, std::uint8_t selector)
{
    return Start(
        [=, this] {
            std::int32_t code = kNothingRun;
            // Just 1 selects the Fille loader; 0, 2 or another value goes to the base.
            if (selector == 1)
                m_operations.LoadBootloaderFille(kOwnController, image, &code);
            else
                m_operations.LoadBootloaderBase(kOwnController, image, &code);
            return code;
        },
        result, done, false);
}

int CDllLoaderWorkers::StartImageLoadAsync(const std::uint8_t* image, std::uint32_t, std::int32_t* result,
                                           Event* done, std::uint8_t selector)
{
    return Start(
        [=, this] {
            std::int32_t code = kNothingRun;
            // Selector 1 sends order 80 and other values order 81, again to the controller itself.
            if (selector == 1)
                m_operations.Ordre80(kOwnController, image, &code);
            else
                m_operations.Ordre81(kOwnController, image, &code);
            return code;
        },
        result, done, false);
}

// Blocks the calling thread; the destructor relies on it too.
void CDllLoaderWorkers::WaitAll()
{
    m_workers.WaitAll();
}

// The long loader operations on worker threads: program writes and reads,
// read-and-compare, the start of monitoring, order 75, the data-log reading
// (the area, then the label zone), the clock's read, firmware, boot-loader
// and image loads, and the keep-alive exchange. A starter copies its
// arguments into its own worker, so two starts of one kind never share them;
// the worker runs the loader bridge's synchronous operation, stores its
// result, signals the caller's event and, for the program, comparison,
// order-75, data-log and monitoring operations, sets the progress to
// complete. Each of those is one loader transfer (DllProgress.h), begun by
// its starter.
//
// Threads are never killed: the owner waits for every worker it started
// before any module is unloaded.
#pragma once

#include "dll/DllWorkerThreads.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "DeviceRecords.h"
#include "platform/Sync.h"

class IDllLinkSession;

// A session as a worker holds it: expired once the session is gone.
using DllSessionRef = std::weak_ptr<IDllLinkSession>;

// What the workers run: the loader bridge's synchronous operations. Each
// reports its own failures and puts its result code in `result`.
class IDllLoaderOperations {
public:
    virtual ~IDllLoaderOperations() = default;

    virtual int WriteProgramme(std::uint32_t destination, void* programImage, void* daughterBoard, void* labels,
                               std::int32_t* result, const DES_K7* controller, void* plugins) = 0;
    virtual int ReadProgramme(std::uint32_t destination, void* programImage, void* daughterBoard, void* labels,
                              std::int32_t* result, const DES_K7* controller) = 0;
    virtual int ReadAndCompare(std::uint32_t destination, void* programImage, void* daughterBoard, void* labels,
                               std::int32_t* result, const DES_K7* controller) = 0;
    // At most `capacity` bytes of the answer reach `output`.
    virtual int Ordre75(std::uint32_t destination, void* output, std::uint32_t capacity, std::uint32_t parameter,
                        std::int32_t* result) = 0;
    // The label zone into `labels`, an ILabelTable.
    virtual int Ordre78(std::uint32_t destination, void* labels, std::int32_t* result) = 0;
    virtual int StartMonitoring(std::uint32_t destination, std::int32_t* result, const DES_K7* controller) = 0;
    // Order 29: the controller's 14-byte clock answer into `clock`.
    virtual int ReadHeure(std::uint32_t destination, std::uint8_t* clock, std::int32_t* result) = 0;

    // The session bound now (the one that asks for a keep-alive).
    virtual DllSessionRef CurrentSession() = 0;
    // Order 71 on the link of `session`, then the after-call check for that
    // session (a result of 10 closes it). Nothing when the session is closed
    // or gone by then.
    virtual int KeepAlive(const DllSessionRef& session, std::uint32_t destination, std::int32_t* result) = 0;

    // Firmware and boot-loader loads: `image` is the binary block the
    // converter sends (u32 count, then the bytes).
    virtual int LoadFirmwareBase(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option,
                                 std::int32_t* result) = 0;                                        // order 24
    virtual int LoadFirmwareFille(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option,
                                  std::int32_t* result) = 0;                                       // order 63
    virtual int Ordre82(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option,
                        std::int32_t* result) = 0;
    virtual int LoadFirmwareExtension(std::uint32_t destination, const std::uint8_t* image, int extensionKind,
                                      std::int32_t* result) = 0;                                   // order 65
    virtual int LoadFirmwareExtensionW3TNOld(std::uint32_t destination, const std::uint8_t* image,
                                             int extensionKind, std::int32_t* result) = 0;         // order 67
    virtual int LoadBootloaderBase(std::uint32_t destination, const std::uint8_t* image,
                                   std::int32_t* result) = 0;                                      // order 60
    virtual int LoadBootloaderFille(std::uint32_t destination, const std::uint8_t* image,
                                    std::int32_t* result) = 0;                                     // order 64
    virtual int Ordre80(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result) = 0;
    virtual int Ordre81(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result) = 0;
};

class CDllLoaderWorkers {
public:
    // Total, position, retry, absolute: the loader's progress callback.
    using ProgressFunction = void (*)(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t);
    using Event = k52::platform::Event;

    static constexpr std::uint32_t kOwnController = 5;
    static constexpr std::int32_t kNothingRun = 96;

    explicit CDllLoaderWorkers(IDllLoaderOperations& operations);
    // Waits for every worker.
    ~CDllLoaderWorkers();
    CDllLoaderWorkers(const CDllLoaderWorkers&) = delete;
    CDllLoaderWorkers& operator=(const CDllLoaderWorkers&) = delete;

    // Called with (1, 1, 0, 1) when a program, comparison, order-75, data-log or
    // monitoring worker ends (the wait dialog then shows it complete);
    // LoaderProgressCallback unless set otherwise.
    void SetProgressCallback(ProgressFunction progress) { m_progress.store(progress); }

    // Each answers 1 when its thread runs, 0 otherwise (the event is then
    // never signalled). Those taking a description answer 0 at once without one.
    int StartWriteProgrammeAsync(void* programImage, const DES_K7* controller, void* daughterBoard, void* labels,
                                 std::int32_t* result, Event* done, void* plugins);
    int StartReadProgrammeAsync(std::uint32_t destination, void* programImage, const DES_K7* controller,
                                void* daughterBoard, void* labels, std::int32_t* result, Event* done);
    // `output` holds `capacity` bytes; a longer answer is refused (15).
    int StartOrdre75Async(std::uint32_t destination, void* output, std::uint32_t capacity, std::uint32_t parameter,
                          std::int32_t* result, Event* done);
    // The data-log reading on one worker: the area as order 75 reads it,
    // then the label zone (order 78) into `labels`, an ILabelTable that must
    // outlive the thread. The progress runs once over both: their bytes are
    // announced together before the area's, and the bar keeps that first
    // total through the orders' own. The label zone is not read after an
    // area that failed; `result` is the first code that is not 0.
    int StartDatalogReadAsync(std::uint32_t destination, void* output, std::uint32_t capacity,
                              std::uint32_t parameter, void* labels, std::int32_t* result, Event* done);
    // Serves the session bound now; `result` must outlive the thread.
    int StartKeepAliveAsync(std::uint32_t destination, std::int32_t* result);
    int StartReadAndCompareAsync(std::uint32_t destination, void* programImage, const DES_K7* controller,
                                 void* daughterBoard, void* labels, std::int32_t* result, Event* done);
    int StartMonitoringAsync(std::uint32_t destination, const DES_K7* controller, std::int32_t* result, Event* done);
    // `clock` holds the 14 bytes of the answer and must outlive the thread;
    // the progress is left to the operation it goes with.
    int StartReadHeureAsync(std::uint32_t destination, std::uint8_t* clock, std::int32_t* result, Event* done);
    // Kinds: 0 base, 1 daughter board, 6 order 82 (with the option byte); 2
    // and 3 extension kinds 2 and 3; 4 and 5 the same with the old order.
    int StartFirmwareAsync(const std::uint8_t* image, std::uint32_t spare, std::uint8_t option,
                           std::int32_t* result, Event* done, std::uint8_t kind);
    // Selector 1: the daughter board's boot loader; otherwise the base's.
    int StartBootloaderAsync(const std::uint8_t* image, std::uint32_t spare, std::int32_t* result, Event* done,
                             std::uint8_t selector);
    // Selector 1: order 80; otherwise order 81.
    int StartImageLoadAsync(const std::uint8_t* image, std::uint32_t spare, std::int32_t* result, Event* done,
                            std::uint8_t selector);

    // Waits until every worker started has ended.
    void WaitAll();

private:
    int Start(std::function<std::int32_t()> operation, std::int32_t* result, Event* done, bool completeProgress);
    std::int32_t RunFirmware(const std::uint8_t* image, std::uint8_t option, std::uint8_t kind);

    IDllLoaderOperations& m_operations;
    std::atomic<ProgressFunction> m_progress;
    CDllWorkerThreads m_workers;
};

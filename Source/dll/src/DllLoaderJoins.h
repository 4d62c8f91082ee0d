// The loader bridge as the monitoring bridge, the loader workers and the
// firmware orders see it: each of their interfaces runs on the bridge's own
// order operations and its one locked loader call.
#pragma once

#include "dll/DllDC43.h"
#include "dll/DllFirmwareOrders.h"
#include "dll/DllLoaderWorkers.h"

class CDllK52DC46;

class CDllLoaderJoins : public IDllMonitoringLoader, public IDllLoaderOperations, public IDllLoaderExchange {
public:
    explicit CDllLoaderJoins(CDllK52DC46& bridge);

    CDllFirmwareOrders& FirmwareOrders() { return m_firmware; }

    // --- Monitoring: called under the library lock, so they report quietly.
    void EnterDllLock() override;
    void LeaveDllLock() override;
    int WriteParams(std::uint32_t destination, std::uint8_t* targetData, const std::uint8_t* paramBlock,
                    const DES_K7* controller, std::int32_t* error) override;
    int ReadEcran(std::uint32_t destination, std::uint8_t* screen, const DES_K7* controller,
                  std::int32_t* error) override;

    // --- Workers. The program operations take the document's daughter-board
    // configuration as an ICarteFilleConfig and its labels as an ILabelTable.
    int WriteProgramme(std::uint32_t destination, void* programImage, void* daughterBoard, void* labels,
                       std::int32_t* result, const DES_K7* controller, void* plugins) override;
    int ReadProgramme(std::uint32_t destination, void* programImage, void* daughterBoard, void* labels,
                      std::int32_t* result, const DES_K7* controller) override;
    int ReadAndCompare(std::uint32_t destination, void* programImage, void* daughterBoard, void* labels,
                       std::int32_t* result, const DES_K7* controller) override;
    int Ordre75(std::uint32_t destination, void* output, std::uint32_t capacity, std::uint32_t parameter,
                std::int32_t* result) override;
    int Ordre78(std::uint32_t destination, void* labels, std::int32_t* result) override;
    int StartMonitoring(std::uint32_t destination, std::int32_t* result, const DES_K7* controller) override;
    int ReadHeure(std::uint32_t destination, std::uint8_t* clock, std::int32_t* result) override;
    DllSessionRef CurrentSession() override;
    int KeepAlive(const DllSessionRef& session, std::uint32_t destination, std::int32_t* result) override;
    int LoadFirmwareBase(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option,
                         std::int32_t* result) override;
    int LoadFirmwareFille(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option,
                          std::int32_t* result) override;
    int Ordre82(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option,
                std::int32_t* result) override;
    int LoadFirmwareExtension(std::uint32_t destination, const std::uint8_t* image, int extensionKind,
                              std::int32_t* result) override;
    int LoadFirmwareExtensionW3TNOld(std::uint32_t destination, const std::uint8_t* image, int extensionKind,
                                     std::int32_t* result) override;
    int LoadBootloaderBase(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result) override;
    int LoadBootloaderFille(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result) override;
    int Ordre80(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result) override;
    int Ordre81(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result) override;

    // --- The firmware orders' exchange: the bridge's common exchange, the
    // loader's code handed back as it is (the orders read 11 and report).
    std::int32_t Exchange(const LoaderExchangeRequest& request) override;

private:
    CDllK52DC46& m_bridge;
    CDllFirmwareOrders m_firmware;
};

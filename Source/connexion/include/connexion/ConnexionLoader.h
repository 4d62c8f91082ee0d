// The loader orders the connection sessions, the identification, the
// monitor thread and the Ethernet settings send, each as the loader bridge's
// operation of that name (1 success, 0 failure, the loader's code in *result). The workshop's one
// serves them over the loader bridge of the library holder; tests script
// their own.
#pragma once

#include <cstdint>

#include <QString>

#include "DeviceRecords.h"
#include "dll/DllTargetSettings.h"

class CDllK52DC46;

class IConnexionLoader {
public:
    virtual ~IConnexionLoader() = default;

    // The bridge behind the orders, when it is the real one.
    virtual CDllK52DC46* Bridge() { return nullptr; }

    virtual int BeginConnection(std::uint8_t condition, std::int32_t* result) = 0;
    virtual int EndConnection(std::uint8_t condition, std::int32_t* result) = 0;
    virtual int TestDestination(std::uint32_t destination, std::int32_t* result, bool fastConnection) = 0;
    virtual int ReadGammeProduit(std::uint32_t destination, std::int32_t* result, QString* reference) = 0;
    // KEEP_ALIVE for the bound session on a worker; `result` outlives it.
    virtual int StartKeepAliveAsync(std::uint32_t destination, std::int32_t* result) = 0;

    virtual int GetErrorDisplay() const = 0;
    virtual void SetErrorDisplay(int display) = 0;
    virtual int ReportError(std::int32_t code) = 0;
    virtual DllTargetSettings& TargetSettings() = 0;

    virtual int ReadStatus(std::uint32_t destination, std::uint32_t* status, std::int32_t* result) = 0;
    virtual int ReadIdentiteCible(std::uint32_t destination, std::uint8_t* identity, std::int32_t* result) = 0;
    virtual int ReadVirBoot(std::uint32_t destination, std::uint8_t* version, std::uint32_t capacity,
                            std::int32_t* result) = 0;
    virtual int ReadVirBootloader(std::uint32_t destination, std::uint8_t* version, std::uint32_t capacity,
                                  std::int32_t* result) = 0;
    virtual int ReadIdentiteBootExtensionW3TN(std::uint32_t destination, std::uint8_t* identity, int extension,
                                              std::int32_t* result) = 0;
    // The run state code (21 running, 22 stopped) is left in *result.
    virtual int ReadEtat(std::uint32_t destination, std::uint8_t* state, std::uint32_t capacity,
                         std::int32_t* result) = 0;

    // The data reads copy the bridge's 92160-byte data block into `image`
    // before its lock is let go; `image` may be null.
    virtual int ReadDonnees(std::uint32_t destination, std::int32_t* result, const DES_K7* device,
                            std::uint8_t* image) = 0;
    virtual int ReadDonneesMonitoring(std::uint32_t destination, std::int32_t* result, const DES_K7* device,
                                      std::uint8_t* image) = 0;
    virtual int Ordre72(std::uint32_t destination, std::int32_t* result) = 0;
    virtual int Ordre73(std::uint32_t destination, std::int32_t* result, const DES_K7* device,
                        std::uint8_t* image) = 0;
    virtual int Forcage(std::uint32_t destination, const std::uint8_t* record, std::int32_t* result,
                        const DES_K7* device) = 0;
    virtual int ForceBouton(std::uint32_t destination, const std::uint8_t* key, std::int32_t* result) = 0;
    virtual int RunSimu(std::uint32_t destination, std::int32_t* result) = 0;
    virtual int Arret(std::uint32_t destination, std::int32_t* result) = 0;
    virtual int ReadHeure(std::uint32_t destination, std::uint8_t* clock, std::int32_t* result) = 0;
    virtual int WriteHeure(std::uint32_t destination, const std::uint8_t* clock, std::int32_t* result) = 0;
    // The controller's configuration table: kConfigurationTableBytes (847)
    // bytes read into / written from `table`.
    virtual int ReadTabConf(std::uint32_t destination, std::uint8_t* table, std::int32_t* result) = 0;
    virtual int WriteTabConf(std::uint32_t destination, const std::uint8_t* table, std::int32_t* result) = 0;
    // The monitoring bridge's screen read: 156 bytes.
    virtual int ReadEcran(std::uint32_t destination, std::uint8_t* screen, std::int32_t* result,
                          const DES_K7* device) = 0;
};

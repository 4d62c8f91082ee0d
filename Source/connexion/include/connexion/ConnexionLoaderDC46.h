// The connection orders over the workshop's loader and monitoring bridges.
#pragma once

#include "connexion/ConnexionLoader.h"

// Adapts two separate bridges to the single order interface that sessions, the identification and
// the monitor thread call, so those callers never depend on a bridge type. The object keeps no
// result of its own: each order's outcome goes back through the return value and the caller's
// pointers. The data reads share one template helper, which keeps the read and its copy together.
class CDllDC43;

class CConnexionLoaderDC46 : public IConnexionLoader {
public:
    // Only stores the two bridges and sends no order. The loader bridge is required, while the
    // monitoring one may be null.
    CConnexionLoaderDC46(CDllK52DC46& bridge, CDllDC43* monitoring) : m_bridge(bridge), m_monitoring(monitoring) {}

    // Never null here, unlike the interface's default, so a caller can tell this loader from one
    // without a bridge.
    CDllK52DC46* Bridge() override { return &m_bridge; }
    int BeginConnection(std::uint8_t condition, std::int32_t* result) override;
    int EndConnection(std::uint8_t condition, std::int32_t* result) override;
    int TestDestination(std::uint32_t destination, std::int32_t* result, bool fastConnection) override;
    int ReadGammeProduit(std::uint32_t destination, std::int32_t* result, QString* reference) override;
    int StartKeepAliveAsync(std::uint32_t destination, std::int32_t* result) override;
    int GetErrorDisplay() const override;
    void SetErrorDisplay(int display) override;
    int ReportError(std::int32_t code) override;
    DllTargetSettings& TargetSettings() override;
    int ReadStatus(std::uint32_t destination, std::uint32_t* status, std::int32_t* result) override;
    int ReadIdentiteCible(std::uint32_t destination, std::uint8_t* identity, std::int32_t* result) override;
    int ReadVirBoot(std::uint32_t destination, std::uint8_t* version, std::uint32_t capacity,
                    std::int32_t* result) override;
    int ReadVirBootloader(std::uint32_t destination, std::uint8_t* version, std::uint32_t capacity,
                          std::int32_t* result) override;
    int ReadIdentiteBootExtensionW3TN(std::uint32_t destination, std::uint8_t* identity, int extension,
                                      std::int32_t* result) override;
    int ReadTabConf(std::uint32_t destination, std::uint8_t* table, std::int32_t* result) override;
    // The order takes a whole table, so to change one field start from a table just read. The
    // Ethernet block, for example, fills only bytes 567 to 606 of the 847.
    int WriteTabConf(std::uint32_t destination, const std::uint8_t* table, std::int32_t* result) override;
    // Success is told by the return value alone, since *result carries 21 or 22 as a state, not as
    // an error.
    int ReadEtat(std::uint32_t destination, std::uint8_t* state, std::uint32_t capacity,
                 std::int32_t* result) override;
    // No capacity is passed, so a non-null image needs room for all 92160 bytes whatever the
    // device.
    int ReadDonnees(std::uint32_t destination, std::int32_t* result, const DES_K7* device,
                    std::uint8_t* image) override;
    int ReadDonneesMonitoring(std::uint32_t destination, std::int32_t* result, const DES_K7* device,
                              std::uint8_t* image) override;
    int Ordre72(std::uint32_t destination, std::int32_t* result) override;
    int Ordre73(std::uint32_t destination, std::int32_t* result, const DES_K7* device, std::uint8_t* image) override;
    int Forcage(std::uint32_t destination, const std::uint8_t* record, std::int32_t* result,
                const DES_K7* device) override;
    int ForceBouton(std::uint32_t destination, const std::uint8_t* key, std::int32_t* result) override;
    int RunSimu(std::uint32_t destination, std::int32_t* result) override;
    int Arret(std::uint32_t destination, std::int32_t* result) override;
    int ReadHeure(std::uint32_t destination, std::uint8_t* clock, std::int32_t* result) override;
    int WriteHeure(std::uint32_t destination, const std::uint8_t* clock, std::int32_t* result) override;
    int ReadEcran(std::uint32_t destination, std::uint8_t* screen, std::int32_t* result,
                  const DES_K7* device) override;

private:
    // One data read and the copy of the data block under one lock hold.
    template <typename Read>
    int ReadAndCopy(std::uint8_t* image, Read read);

    // Not owned, so the bridge must outlive this object. Being a reference, it also rules out
    // assigning one loader to another.
    CDllK52DC46& m_bridge;
    // Not owned either, and possibly null, so test it before use.
    CDllDC43* m_monitoring;
};

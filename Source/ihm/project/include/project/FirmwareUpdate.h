// The controller software update: base, then the extensions in slots 2 and
// 3. The frame decides the order, the confirmations and the messages; the
// checks of the packages and the transfer are the firmware operations'.
#pragma once

#include <functional>
#include <optional>

#include <QString>

class CDevBinaireDevice;
class CIdentiteCible;
class IFirmwareClock;
class CIhmMainFrame;
class CInstruAcqUnit;

struct FirmwarePaths {
    QString base;
    QString slot2;
    QString slot3;
};

// The firmware operations and dialogs the update uses. A missing check or
// transfer refuses the update.
struct FirmwareServices {
    // A full identification of the connected controller (CIdentiteCible
    // results); by default the identity's own read.
    std::function<int(CIdentiteCible&)> identify;
    // The report on a controller absent from the catalogue; without it 37120.
    std::function<void(const CIdentiteCible&)> reportMissingCatalogueEntry;
    // The firmware choice dialog; nothing when cancelled.
    std::function<std::optional<FirmwarePaths>(const CIdentiteCible&)> chooseFirmware;
    // The package's versions against the controller (slot 0 the base, 2 or 3
    // an extension) with their message; 1 to go on.
    std::function<int(const CDevBinaireDevice& binary, const CIdentiteCible&, int slot, bool silent)> checkFirmware;
    // The transfer of the binaries given (null: none); 1 when done.
    std::function<int(CDevBinaireDevice* base, CDevBinaireDevice* slot2, CDevBinaireDevice* slot3,
                      const CIdentiteCible&)>
        updateFirmware;
    // Every wait and pause of the default transfer; the system clock when
    // not given.
    IFirmwareClock* clock = nullptr;
};

class CFirmwareUpdate {
public:
    explicit CFirmwareUpdate(CIhmMainFrame& frame) : m_frame(frame) {}
    FirmwareServices& Services() { return m_services; }

    // 1 when the software was transferred. Empty paths: the user chooses the
    // files; any path given: scripted, the whole update in silent mode.
    int DownloadFirmware(const FirmwarePaths& paths);
    void Install();

private:
    // The choice dialog, the package checks and the update over the
    // workshop's loader bridge, session and LAN list.
    void InstallDefaultServices();
    int Update(CDevBinaireDevice* base, CDevBinaireDevice* slot2, CDevBinaireDevice* slot3,
               const CIdentiteCible& target);

    CIhmMainFrame& m_frame;
    FirmwareServices m_services;
    // The trace unit of the download under way, where the update is recorded.
    CInstruAcqUnit* m_traceUnit = nullptr;
};

// The firmware update of the connected controller: its base (boot loader
// and software, and the daughter board's when one is fitted) and up to two
// extensions. Over serial and USB links the loads run one after the other;
// over Ethernet the controller restarts between loads and may change its
// address, so a step machine reconnects and finds it again on the LAN. Every
// load runs on a worker of the loader bridge while the progress dialog shows.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <QString>

#include "dev/DevExtensionFirmware.h"
#include "firmware/FirmwareEnvironment.h"
#include "firmware/FirmwareSections.h"

class CDevBinaireDevice;
class CIdentiteCible;

// The three characters the controllers' factory label starts with on the
// LAN, before a space and their 14-character identification.
inline constexpr char kFactoryLabelPrefix[] = "VXA";
inline constexpr std::uint32_t kDiscoveryPortDefault = 35007;

struct FirmwareEnvironment {
    IFirmwareBridge& bridge;
    IFirmwareSession& session;
    IFirmwareLan& lan;
    IFirmwareProgressUi& ui;
    IFirmwareClock& clock;
    // The workshop's language index.
    unsigned languageIndex = 0;
    // A fresh identification of the controller; the identity's own read
    // when not given.
    std::function<int(CIdentiteCible&)> identify;
};

// Ethernet steps.
inline constexpr int kStepFirstFirmware = 0;
inline constexpr int kStepBootLoaders = 1;
inline constexpr int kStepFirmware = 2;
inline constexpr int kStepBootLoadersAgain = 3;
inline constexpr int kStepDone = 4;
inline constexpr int kStepFailed = 5;

// The step an Ethernet update starts at from the controller's software.
int InitialEthernetStep(std::uint8_t major, std::uint8_t minor, std::uint8_t revision);
// The factory label of a controller: prefix, a space, its identification.
std::string FactoryLabel(const QString& identification);
// The entry of the controller at `host` known by `identification` (empty:
// the first at the address), told apart as the Ethernet list tells
// controllers apart; null when it is not listed.
const FirmwareLanEntry* FindListedController(const std::vector<FirmwareLanEntry>& entries, std::uint32_t host,
                                             const QString& identification);

class CFirmwareUpdater {
public:
    explicit CFirmwareUpdater(FirmwareEnvironment environment) : m_env(std::move(environment)) {}

    // 1 when every update asked for succeeded. Without an identity the
    // controller is identified here.
    int UpdateFirmware(const CDevBinaireDevice* base, const CDevBinaireDevice* extension1,
                       const CDevBinaireDevice* extension2, CIdentiteCible* identity, IFirmwareTrace* trace);
    int UpdateFirmwareBase(const CDevBinaireDevice& binary, std::uint32_t flags, const DevVersionSummary& versions,
                           bool daughterBoard, IFirmwareTrace* trace);
    int UpdateFirmwareEthernet(const CDevBinaireDevice& binary, std::uint32_t flags,
                               const DevVersionSummary& versions, bool daughterBoard, IFirmwareTrace* trace);
    // `number` 2 or 3.
    int UpdateFirmwareExtension(const CDevBinaireDevice& binary, std::uint32_t flags,
                                const DevVersionSummary& versions, int number, bool earlierModel,
                                IFirmwareTrace* trace);

    // One load each; 1 success.
    int RunBootloaderBaseLoad(const FirmwarePart& part, IFirmwareTrace* trace);
    int RunBootloaderBaseLoadEth(const FirmwarePart& part, IFirmwareTrace* trace);
    int RunBootloaderDaughterLoad(const FirmwarePart& part, IFirmwareTrace* trace);
    int RunBootloaderDaughterLoadEth(const FirmwarePart& part, IFirmwareTrace* trace);
    int RunFirmwareBaseLoad(const FirmwarePart& part, IFirmwareTrace* trace);
    int RunFirmwareDaughterLoad(const FirmwarePart& part, IFirmwareTrace* trace);
    int RunExtensionFirmwareLoad(const FirmwarePart& part, int number, bool earlierModel, IFirmwareTrace* trace);

    // LAN waits; 1 found. Limits in whole seconds, polls every 500 ms.
    int WaitForLabelOnLan(const std::string& label, std::uint32_t port, std::uint32_t limitSeconds,
                          std::uint32_t productId = 0, std::uint32_t code8 = 0);
    // The controller at `host` known by `identification` (empty: any there).
    int SearchHostOnLan(std::uint32_t host, const QString& identification, std::uint32_t port,
                        std::uint32_t limitSeconds);
    int RediscoverHost(std::uint32_t host, const QString& identification, std::uint32_t port);
    int WaitForControllerLabel(std::uint32_t productId, std::uint32_t code8, const QString& identification);
    void WaitWithFirmwareDialog(std::uint32_t milliseconds);

private:
    using Starter = std::function<int(const std::uint8_t* block, std::int32_t* result, k52::platform::Event* done)>;
    int RunLoad(const Starter& start, const FirmwarePart& part, IFirmwareTrace* trace);
    // Runs the search on a worker while the dialog shows.
    int RunSearch(const std::function<int()>& search);
    // The sections into `parts` (by section number); false, with the error
    // recorded, when one cannot be read.
    bool ReadParts(const CDevBinaireDevice& binary, std::initializer_list<int> sections, FirmwarePart* parts,
                   IFirmwareTrace* trace);
    // The sections read, the language probed and the user asked; false when
    // nothing is to be loaded (a declined update is recorded as it stands).
    bool PrepareBase(const CDevBinaireDevice& binary, std::initializer_list<int> sections, FirmwarePart* parts,
                     std::uint32_t flags, const DevVersionSummary& versions, bool daughterBoard,
                     IFirmwareTrace* trace);
    // -1 when no language answers.
    int ProbeLanguage(std::uint32_t flags);
    // False when the user declined the base update.
    bool ConfirmBase(std::uint32_t flags, const DevVersionSummary& versions, int language,
                     const FirmwarePart& firmware);
    QString BaseTitle() const;
    void TraceBase(IFirmwareTrace* trace, const CDevBinaireDevice& binary, const FirmwarePart* parts,
                   const bool* failed, bool daughterBoard);
    void EndDialog();
    bool Silent() const;

    FirmwareEnvironment m_env;
};

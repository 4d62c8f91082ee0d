// The Ethernet update: the controller restarts after each step and is found
// again on the LAN before the next one.

#include "base/BaseUserInteraction.h"
#include "connexion/ParamComm.h"
#include "firmware/FirmwareUpdater.h"

namespace {
constexpr std::uint32_t kTextLoaded = 38210;
constexpr std::uint32_t kTextLoadFailed = 38230;
constexpr std::uint32_t kRestartWaitMs = 70000;
constexpr int kNoticeMs = 2000;
constexpr std::size_t kFirmwareVersion = 9;
// The identification reads as the discovery list writes it: the code on 7
// digits, then the product id.
constexpr int kCodeDigits = 7;
}  // namespace

int InitialEthernetStep(std::uint8_t major, std::uint8_t minor, std::uint8_t revision)
{
    if (major == 0)
        return kStepFirstFirmware;
    if (minor < 3)
        return major == 1 && minor == 0 && revision == 1 ? kStepBootLoaders : kStepFirstFirmware;
    if (minor == 3 && revision < 19)
        return kStepFirstFirmware;
    return kStepBootLoadersAgain;
}

int CFirmwareUpdater::UpdateFirmwareEthernet(const CDevBinaireDevice& binary, std::uint32_t flags,
                                             const DevVersionSummary& versions, bool daughterBoard,
                                             IFirmwareTrace* trace)
{
    // Indexed by section number, so slot 0 stays unused, and so does slot 5, the extension's,
    // which this update does not read.
    FirmwarePart parts[kSectionFirstEthernetStep + 1];
    if (!PrepareBase(binary,
                     {kSectionBaseBoot, kSectionBaseFirmware, kSectionDaughterBoot, kSectionDaughterFirmware,
                      kSectionFirstEthernetStep},
                     parts, flags, versions, daughterBoard, trace))
        return 0;
    bool failed[kSectionFirstEthernetStep + 1] = {};
    m_env.ui.Open(BaseTitle());

    int step = InitialEthernetStep(versions[kFirmwareVersion], versions[kFirmwareVersion + 1],
                                   versions[kFirmwareVersion + 2]);
    std::uint32_t total = 0;
    for (int section = kSectionBaseBoot; section <= kSectionDaughterFirmware; ++section)
        total += parts[section].Length();
    // Starting at the first step adds section 6. With a daughter board its software is loaded
    // there and again at kStepFirmware, hence its length is counted a second time.
    if (step == kStepFirstFirmware)
        total += parts[kSectionFirstEthernetStep].Length() + parts[kSectionDaughterFirmware].Length();
    m_env.ui.SetTotal(total);

    // The identification always comes from the configuration, never from
    // what the LAN announces.
    const QString identification = m_env.session.PeerName();
    // For "00012340000567" the left 7 digits give code 1234 and the rest product id 567. Text that
    // is not a number gives 0.
    const std::uint32_t code8 = identification.left(kCodeDigits).toUInt();
    const std::uint32_t productId = identification.mid(kCodeDigits).toUInt();
    const std::uint32_t host = m_env.session.GetIP();
    std::uint16_t storedPort = 0;
    // `storedPort` is used only when the lookup succeeds; otherwise the search goes to 35007.
    const std::uint32_t port =
        GetMapPortEthernet().FindDiscoveryPort(host, identification, storedPort) ? storedPort : kDiscoveryPortDefault;
    const std::vector<FirmwareLanEntry> entries = m_env.lan.Entries();
    // The result points into `entries`, so the vector must stay alive and unchanged while `listed`
    // is in use.
    const FirmwareLanEntry* listed = FindListedController(entries, host, identification);
    // Failing through the step rather than returning skips the loop but still closes the dialog,
    // tells the user and writes the trace.
    if (!listed)
        step = kStepFailed;
    // Decides how the controller is found after a restart: a manual entry is searched at its known
    // address, another one by its factory label, which lets its address change.
    const bool manual = listed && listed->manual;

    // Runs one section's load. A failure sticks: if section 4 fails once, a later success does not
    // clear its flag for the trace. Progress advances by the section's length even on failure,
    // since it measures sections dealt with.
    const auto load = [&](int section, int (CFirmwareUpdater::*run)(const FirmwarePart&, IFirmwareTrace*)) {
        const bool loaded = (this->*run)(parts[section], trace) != 0;
        failed[section] = failed[section] || !loaded;
        m_env.ui.Advance(parts[section].Length());
        return loaded;
    };
    // The 70-second wait runs after the search whether or not it found the controller, and the
    // dialog stays in its reconnection state throughout both.
    const auto findAgain = [&](bool thenWait) {
        m_env.ui.SetReconnection(true);
        const bool found = manual ? RediscoverHost(host, identification, port) != 0
                                  : WaitForControllerLabel(productId, code8, identification) != 0;
        if (thenWait)
            WaitWithFirmwareDialog(kRestartWaitMs);
        m_env.ui.SetReconnection(false);
        return found;
    };
    bool daughterBootFailed = false;
    while (step != kStepDone && step != kStepFailed) {
        // Each step needs a new connection: the restart ends the old one, and the label search may
        // have given the session another address, which only a new opening can use.
        m_env.session.Close();
        if (!m_env.session.Open()) {
            step = kStepFailed;
            break;
        }
        switch (step) {
        case kStepFirstFirmware: {
            // Section 6 goes through the same base software load as section 2; only the data
            // differs.
            const bool base = load(kSectionFirstEthernetStep, &CFirmwareUpdater::RunFirmwareBaseLoad);
            if (daughterBoard && base && !load(kSectionDaughterFirmware, &CFirmwareUpdater::RunFirmwareDaughterLoad))
                step = kStepFailed;
            else
                step = findAgain(true) ? kStepBootLoaders : kStepFailed;
            break;
        }
        // Both steps do the same work. kStepBootLoadersAgain is only ever a starting step, while
        // kStepBootLoaders also follows the first firmware.
        case kStepBootLoaders:
        case kStepBootLoadersAgain: {
            const bool base = load(kSectionBaseBoot, &CFirmwareUpdater::RunBootloaderBaseLoadEth);
            if (daughterBoard && base) {
                // A failed daughter boot loader ends the update here, before the base software of
                // kStepFirmware is sent.
                daughterBootFailed = !load(kSectionDaughterBoot, &CFirmwareUpdater::RunBootloaderDaughterLoadEth);
                step = daughterBootFailed ? kStepFailed : kStepFirmware;
            } else {
                step = daughterBootFailed ? kStepFailed : kStepFirmware;
            }
            break;
        }
        // Stands for kStepFirmware: the loop condition keeps the done and failed steps out of the
        // switch.
        default: {
            const bool base = load(kSectionBaseFirmware, &CFirmwareUpdater::RunFirmwareBaseLoad);
            if (daughterBoard && base && !load(kSectionDaughterFirmware, &CFirmwareUpdater::RunFirmwareDaughterLoad))
                step = kStepFailed;
            else
                step = findAgain(false) ? kStepDone : kStepFailed;
            break;
        }
        }
    }
    // Every way out of the loop passes here, so the progress dialog is gone before the closing
    // notice or error box appears.
    EndDialog();
    const int result = step == kStepDone ? 1 : 0;
    if (result)
        ShowSplashMessage(kTextLoaded, kNoticeMs);
    else
        MessageBoxId(kTextLoadFailed, kBaseMbOk | kBaseMbIconError);
    TraceBase(trace, binary, parts, failed, daughterBoard);
    return result;
}

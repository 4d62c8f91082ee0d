/*
 * Runs a firmware update of the connected controller, from a menu command or from given package
 * paths. DownloadFirmware identifies the target, stops it if it runs, obtains the paths, opens and
 * checks the packages, and only then hands them to Update, which builds the updater's environment
 * and starts it. The steps that need a person or the hardware go through m_services, whose main
 * entries InstallDefaultServices fills; it must run first, since a missing check or update service
 * ends the operation with 0. The trace unit is shared between DownloadFirmware and Update through
 * m_traceUnit, for the length of one call.
 */
#include "project/FirmwareUpdate.h"

#include <memory>

#include <QApplication>
#include <QFile>
#include <QWidget>

#include "CommLinkContext.h"
#include "app/OstraneApp.h"
#include "base/BaseAppState.h"
#include "base/BaseUserInteraction.h"
#include "connexion/IdentiteCible.h"
#include "connexion/SessionComm.h"
#include "dev/DevBinaire.h"
#include "dev/DevVexa.h"
#include "dialogs/IhmDlgAttenteProgressMAJFirmware.h"
#include "dialogs/IhmDlgChoixFirmware.h"
#include "discovery/DiscoveryClient.h"
#include "firmware/FirmwareChecks.h"
#include "firmware/FirmwareUpdater.h"
#include "firmware/FirmwareWorkshop.h"
#include "platform/ui/Dialog.h"
#include "dll/DllK52DC46.h"
#include "frame/IhmMainFrame.h"
#include "project/ControllerCommands.h"
#include "platform/Time.h"
#include "project/WindowWaits.h"
#include "project/UserCommandTrace.h"

namespace {
constexpr std::uint32_t kTextNotInCatalogue = 37120;
constexpr std::uint32_t kTextCannotWriteRunning = 37542;
constexpr std::uint32_t kTextStopController = 41452;
constexpr std::uint32_t kTextCannotStop = 37543;
constexpr std::uint32_t kTextFileAccess = 37095;
constexpr int kBaseSlot = 0;

// Silent mode held for a scripted update, left on every way out.
class SilentScope {
public:
    explicit SilentScope(bool enter) : m_entered(enter)
    {
        if (m_entered)
            AppPushSilentMode(1);
    }
    ~SilentScope()
    {
        if (m_entered)
            AppPopSilentMode();
    }
    // A copy would leave silent mode a second time for a single entry, so copying is ruled out.
    SilentScope(const SilentScope&) = delete;
    SilentScope& operator=(const SilentScope&) = delete;

private:
    bool m_entered;
};

// The update's pauses and first waits keep the window answering when it
// makes them (the pause before closing, the daughter board's pause).
class WindowFirmwareClock : public IFirmwareClock {
public:
    std::uint32_t TickCount() override { return k52::platform::TickCount(); }
    void Sleep(std::uint32_t milliseconds) override { WaitWhileWindowAnswers(nullptr, static_cast<int>(milliseconds)); }
    bool WaitEvent(k52::platform::Event& event, std::uint32_t milliseconds) override
    {
        return WaitWhileWindowAnswers(&event, static_cast<int>(milliseconds));
    }
};

}  // namespace

// Returns 0 on each early stop: no link, a refusal, a failed stop, an unreadable or rejected
// package, or nothing to send. Otherwise the result is that of the update service.
int CFirmwareUpdate::DownloadFirmware(const FirmwarePaths& given)
{
    CSessionComm* session = m_frame.GetCurrentSessionComm();
    const DevBinaryLink link{session && session->GetLinkKind() == kCommLinkTcp ? 1 : 0};
    // One path is enough to make the run scripted. No dialog then chooses firmware, and slots
    // without a path are left out.
    const bool scripted = !given.base.isEmpty() || !given.slot2.isEmpty() || !given.slot3.isEmpty();
    const SilentScope silentScope(scripted);
    // Silent mode already on before the call also silences the questions, but such a run is not
    // scripted and still goes through chooseFirmware.
    const bool silent = scripted || BaseIsSilentMode() != 0;
    CUserCommandTrace trace(kUserCmdLoadFirmware);
    trace.Command();
    m_traceUnit = trace.Unit();
    // Update reads m_traceUnit, which belongs to the local trace. This guard is declared after
    // trace and so destroyed before it, which clears the pointer on every return while the unit
    // still exists.
    struct ForgetUnit {
        CInstruAcqUnit*& unit;
        ~ForgetUnit() { unit = nullptr; }
    } forgetUnit{m_traceUnit};

    const auto identify = [this](CIdentiteCible& target) {
        return m_services.identify ? m_services.identify(target) : target.Read();
    };
    CIdentiteCible target;
    const int identified = identify(target);
    if (identified == CIdentiteCible::kNoLink)
        return 0;
    // A silent run does not stop at kNoBase: it goes on with the target as read, and the package
    // checks decide.
    if (identified == CIdentiteCible::kNoBase && !silent) {
        if (target.base && m_services.reportMissingCatalogueEntry)
            m_services.reportMissingCatalogueEntry(target);
        else
            MessageBoxId(kTextNotInCatalogue, kBaseMbOk);
        return 0;
    }
    // Firmware is not written to a running controller. A person is asked first and any answer but
    // Yes ends the update, while a silent run stops the controller without asking.
    if (target.runningState == kRunStateRunning) {
        if (!silent && MessageBoxText(LoadResString(kTextCannotWriteRunning) + u'\n' + LoadResString(kTextStopController),
                                      kBaseMbYesNo | kBaseMbIconQuestion) != kBaseIdYes)
            return 0;
        CDllK52DC46* loader = m_frame.GetCurrentDllChargeur();
        std::int32_t result = kLoaderNoEntry;
        if (!loader || !loader->StopTarget(kLoaderControllerOwn, &result)) {
            if (!silent)
                MessageBoxId(kTextCannotStop, kBaseMbOk);
            return 0;
        }
        // The stopped controller reports its versions afresh.
        identify(target);
    }

    FirmwarePaths paths = given;
    if (!scripted) {
        const std::optional<FirmwarePaths> chosen =
            m_services.chooseFirmware ? m_services.chooseFirmware(target) : std::nullopt;
        // After a cancelled choice paths stays as given, which is empty here, so no package gets
        // opened and the test further down returns 0.
        if (chosen)
            paths = *chosen;
    }

    const bool withHeaders = link.IsEthernet();
    // Opens and checks one package; 1 to go on.
    const auto prepare = [&](const QString& path, const CDevBase* device, int slot,
                             std::unique_ptr<CDevBinaireDevice>& binary) -> int {
        // Scripted paths are only read.
        if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
            MessageBoxIdStr(kTextFileAccess, path, kBaseMbOk | kBaseMbIconError);
            return 0;
        }
        // The reader reads the package at once and tells a package it
        // cannot read.
        binary = std::make_unique<CDevBinaireDevice>(path, device, withHeaders, link);
        if (!binary->IsRead())
            return 0;
        // Without a check service the answer is 0, so an unchecked package is never passed on.
        return m_services.checkFirmware ? m_services.checkFirmware(*binary, target, slot, silent) : 0;
    };
    std::unique_ptr<CDevBinaireDevice> base, slot2, slot3;
    // Packages are all opened and checked before the first byte is sent. If base passes and slot2
    // fails, slot3 is not even opened and the controller keeps its present firmware.
    int result = 1;
    if (!paths.base.isEmpty())
        result = prepare(paths.base, target.base, kBaseSlot, base);
    if (!paths.slot2.isEmpty() && result == 1)
        result = prepare(paths.slot2, target.extension2, 2, slot2);
    if (!paths.slot3.isEmpty() && result == 1)
        result = prepare(paths.slot3, target.extension3, 3, slot3);
    if (result != 1)
        return 0;
    if (!base && !slot2 && !slot3)
        return 0;
    // The packages stay owned here and the service borrows them for the call. A null pointer means
    // that slot has no package.
    return m_services.updateFirmware ? m_services.updateFirmware(base.get(), slot2.get(), slot3.get(), target) : 0;
}

void CFirmwareUpdate::Install()
{
    // The services must be in place before the command can fire. The empty paths passed by the
    // command make the run unscripted, so the choice dialog opens.
    InstallDefaultServices();
    m_frame.OnCommand(kCmdUpdateFirmware, [this] { DownloadFirmware({}); });
}

// Leaves identify, clock and reportMissingCatalogueEntry alone, because the code that uses them
// has its own fallback when they are unset.
void CFirmwareUpdate::InstallDefaultServices()
{
    m_services.chooseFirmware = [](const CIdentiteCible& target) -> std::optional<FirmwarePaths> {
        CIhmDlgChoixFirmware dialog(GetAppMainWnd());
        if (target.base)
            dialog.SetOperatingModes(&target.base->OperatingModes());
        dialog.SetIdentity(&target);
        dialog.SetLanguageIndex(GetBaseAppState() ? GetBaseAppState()->GetLanguageIndex() : 0);
        dialog.SetEthernet(CWorkshopFirmwareSession().IsEthernet());
        if (dialog.DoModal() != k52::ui::kIdOk)
            return std::nullopt;
        // The dialog counts extensions from 1 while the paths count slots from 2: extension 1 goes
        // to slot2 and extension 2 to slot3.
        return FirmwarePaths{dialog.GetBaseFile(), dialog.GetExtension1File(), dialog.GetExtension2File()};
    };
    m_services.checkFirmware = [](const CDevBinaireDevice& binary, const CIdentiteCible& target, int slot,
                                  bool silent) {
        const int kind = slot == kBaseSlot ? CheckFirmwareVersions(target, &binary)
                                           : CheckExtensionFirmware(target, &binary, slot);
        return FirmwareCheckMessage(kind, binary.GetFileName(), silent);
    };
    m_services.updateFirmware = [this](CDevBinaireDevice* base, CDevBinaireDevice* slot2, CDevBinaireDevice* slot3,
                                       const CIdentiteCible& target) { return Update(base, slot2, slot3, target); };
}

int CFirmwareUpdate::Update(CDevBinaireDevice* base, CDevBinaireDevice* slot2, CDevBinaireDevice* slot3,
                            const CIdentiteCible& target)
{
    CDllK52DC46* loader = m_frame.GetCurrentDllChargeur();
    if (!loader)
        return 0;
    CWorkshopFirmwareBridge bridge(*loader);
    CWorkshopFirmwareSession session;
    CWorkshopFirmwareLan lan(GetDiscoveryClient());
    CIhmFirmwareProgressUi progress(GetAppMainWnd());
    WindowFirmwareClock windowClock;
    // The environment holds this clock during the whole update, so a clock supplied by the
    // services must outlive the call.
    IFirmwareClock& clock = m_services.clock ? *m_services.clock : windowClock;
    FirmwareEnvironment environment{bridge, session, lan, progress, clock, 0, {}};
    environment.languageIndex = GetBaseAppState() ? GetBaseAppState()->GetLanguageIndex() : 0;
    if (m_services.identify)
        environment.identify = m_services.identify;
    CFirmwareTraceUnit trace(m_traceUnit, kUserCmdLoadFirmware);
    // The updater takes a pointer it may write through. Working on a copy keeps the caller's
    // target unchanged.
    CIdentiteCible identity = target;
    const int result = CFirmwareUpdater(environment).UpdateFirmware(base, slot2, slot3, &identity, &trace);
    // The update's windows were in front until they went, and left none
    // there: the main window takes the front again, as before the update,
    // where the person reads on.
    if (QWidget* window = GetAppMainWnd(); window && window->isVisible() && !QApplication::activeModalWidget()) {
        window->raise();
        window->activateWindow();
    }
    return result;
}

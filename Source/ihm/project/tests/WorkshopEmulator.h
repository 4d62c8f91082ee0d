// The workshop's window with the program's libraries loaded and a controller
// emulator to connect to, with timers that the test fires by moving their
// clock.
#pragma once

#include <atomic>
#include <cstdlib>
#include <map>
#include <optional>
#include <thread>

#include <QElapsedTimer>

#include "FakeAppState.h"
#include "TestSupport.h"
#include "WaitDialogRuns.h"
#include "EmulatedIdentity.h"
#include "ProgramLibraries.h"
#include "WorkshopFixture.h"
#include "connexion/ConnexionServices.h"
#include "connexion/SessionComm.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevVexa.h"
#include "dialogs/IhmDlgAttenteProgress.h"
#include "dll/DllGestDll.h"
#include "dll/DllK52DC46.h"
#include "doc/DocLoaderOrders.h"
#include "frame/IhmMainFrame.h"
#include "platform/CodePage1252Qt.h"
#include "platform/ProgramFolder.h"
#include "platform/UiTimers.h"
#include "platform/ui/MessageEntry.h"

// A text of the workshop by number.
inline QString Text(std::uint32_t number)
{
    return LoadResString(number);
}

// Sends a message to the frame from another thread, as the scenario
// executor does, while this thread keeps the window's events going; the
// answer, -1 when the send was not answered.
inline long SendFromExecutor(CIhmMainFrame& frame, unsigned message, const void* record = nullptr)
{
    std::atomic<bool> done{false};
    std::optional<long> answer;
    std::thread executor([&] {
        answer = frame.Messages().Send(message, 0, reinterpret_cast<std::intptr_t>(record));
        done = true;
    });
    QElapsedTimer guard;  // a hang guard only; nothing here depends on time
    guard.start();
    while (!done && guard.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    executor.join();
    return answer.value_or(-1);
}

// A transfer's wait shows only when the transfer outlasts its first check,
// which depends on the machine's speed: under the hook it runs until the
// transfer ends it, as it would on screen.
inline int RunWaitToItsEnd(CIhmDlgAttenteProgress& wait)
{
    for (int tick = 0; tick < 1000000 && wait.result() == 0; ++tick) {
        QCoreApplication::processEvents();
        wait.OnTimer();
    }
    return wait.result();
}

// The hook of a case that transfers: the transfer's wait runs to its end by
// the test's timers, the other waits (the compilation's) as on screen, and
// `answer` gets every other dialog.
inline k52::ui::ModalHook RunningWaitsToTheirEnd(k52::ui::ModalHook answer)
{
    return [others = LeavingWaitsAlone(std::move(answer))](QDialog& shown) {
        if (auto* wait = dynamic_cast<CIhmDlgAttenteProgress*>(&shown))
            return RunWaitToItsEnd(*wait);
        return others(shown);
    };
}

// Timers the test fires by moving their clock.
class SteppedTimers : public k52::platform::IUiTimerService {
public:
    std::uint32_t SetTimer(std::uint32_t id, std::uint32_t period, k52::platform::UiTimerProc proc) override
    {
        if (id == 0 || !timers.count(id))
            id = next++;
        timers[id] = {period, nowMs + period, std::move(proc)};
        return id;
    }
    bool KillTimer(std::uint32_t id) override { return timers.erase(id) != 0; }
    void Advance(std::int64_t ms)
    {
        const std::int64_t end = nowMs + ms;
        for (;;) {
            auto due = timers.end();
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (it->second.due <= end && (due == timers.end() || it->second.due < due->second.due))
                    due = it;
            if (due == timers.end())
                break;
            nowMs = due->second.due;
            due->second.due += due->second.period;
            const auto proc = due->second.proc;
            proc(due->first);
        }
        nowMs = end;
    }
    struct Timer {
        std::uint32_t period;
        std::int64_t due;
        k52::platform::UiTimerProc proc;
    };
    std::map<std::uint32_t, Timer> timers;
    std::int64_t nowMs = 0;
    std::uint32_t next = 1;
};

struct ConnectedWorkshop : WorkshopFixture {
    ConnectedWorkshop()
    {
        setenv("K52_LOADER_TIME_SCALE", "0.001", 1);
        k52::platform::SetUiTimerService(&timers);
        DeleteGestSessionComm();
    }
    ~ConnectedWorkshop() override
    {
        DeleteGestSessionComm();
        k52::platform::SetUiTimerService(nullptr);
        if (emulator)
            emulator->Stop();
    }
    // The window, then the emulator as the current session's controller over
    // plain TCP; the loader bridge of that session, or null.
    CDllK52DC46* ConnectToEmulator()
    {
        if (!LibrariesLoaded() || (!workshop->Frame() && !workshop->Create()))
            return nullptr;
        emulator.emplace(k52emu::EmulatorOptions{});
        if (!emulator->Start())
            return nullptr;
        emulator->WithState(StoreProductRange);
        ConnexionServices services = GetConnexionServices();
        services.nowSeconds = [this] { return timers.nowMs / 1000; };
        SetConnexionServices(services);
        GetMapPortEthernet().SetTcpPort(kLoopback, emulator->Port());
        CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
        session->SetEthernet(kLoopback, QStringLiteral("Emulator"));
        session->GetParamComm()->TlsFlag = 0;
        CDllK52DC46* loader = Frame().GetCurrentDllChargeur();
        // The bridge outlives a test case: a case that silenced its error
        // boxes must not silence the next one's.
        if (loader)
            loader->SetErrorDisplay(1);
        return loader;
    }
    static constexpr std::uint32_t kLoopback = 0x0100007F;
    // The controller holds a program: the mark over its zones as they are
    // (a fresh controller holds none).
    static void MarkProgramHeld(k52emu::ControllerState& state)
    {
        state.Store(k52emu::AddressSpace::Base, k52emu::kConfigTable + k52emu::kProgramMarkOffset,
                    {k52emu::kProgramMark});
    }
    // The product range the workshop's controllers answer with.
    static void StoreProductRange(k52emu::ControllerState& state)
    {
        state.Store(k52emu::AddressSpace::Base, k52emu::kProductRange, {4, 'S', 'R', '3', 'B', '2', '6', '1', ' '});
    }

    linktest::TempConfig config;
    SteppedTimers timers;
    std::optional<k52emu::ControllerEmulator> emulator;
};

// The same with the catalogue of the program folder, a user folder, and the
// emulated controller made the active project's controller on demand.
struct CatalogueConnectedWorkshop : ConnectedWorkshop {
    CatalogueConnectedWorkshop()
    {
        catalogueLoaded = catalogue.Load(QString(), false);
        SetDevCatalogue(&catalogue);
        state.userFolder = userFolder.path();
        SetBaseAppState(&state);
    }
    ~CatalogueConnectedWorkshop() override
    {
        if (workshop)
            workshop->DocTemplate()->Delete();
        SetBaseAppState(nullptr);
        SetDevCatalogue(nullptr);
        k52::ui::SetFileChooser(nullptr);
    }
    void SetUp() override
    {
        ASSERT_TRUE(catalogueLoaded);
        loader = ConnectToEmulator();
        ASSERT_NE(loader, nullptr);
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& box : host.shown())
            texts << box.text;
        return texts;
    }
    // A new project saved as `name` in the folder, then closed.
    QString SavedProject(const QString& name)
    {
        const QString path = folder.filePath(name);
        if (!NewProject())
            return {};
        k52::ui::SetFileChooser([path](k52::ui::FileChoice& choice) {
            choice.fileName = path;
            return true;
        });
        Run(CIhmFrameProjetDoc::kCmdFileSaveAs);
        k52::ui::SetFileChooser(nullptr);
        workshop->FileCommands().CloseDocumentsForOpen();
        return QFileInfo::exists(path) ? QFileInfo(path).canonicalFilePath() : QString();
    }

    // The emulated controller identifies as `controller` and runs an FBD
    // program.
    void IdentifyAs(const CDevVexa& controller) { IdentifyEmulatorAs(*emulator, controller, kDocProgramFbd); }

    // The emulated controller identifies as a copy of the catalogue's first
    // choice, which every reference finds; null without a catalogue.
    std::unique_ptr<CDevVexa> IdentifyAsFirstChoice()
    {
        if (!FirstChoiceController())
            return nullptr;
        auto described = std::make_unique<CDevVexa>();
        described->Assign(*FirstChoiceController());
        ConnexionServices services = GetConnexionServices();
        services.findDevice = [found = described.get()](const QString&, std::uint32_t) -> CDevBase* { return found; };
        SetConnexionServices(services);
        IdentifyAs(*described);
        return described;
    }

    CDevCatalogueK52 catalogue;
    bool catalogueLoaded = false;
    QTemporaryDir userFolder;
    QTemporaryDir folder;
    FakeAppState state;
    CDllK52DC46* loader = nullptr;
};

// The workshop's window with the program's libraries loaded and a controller
// emulator to connect to, with timers that the test fires by moving their
// clock.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>

#include "TestSupport.h"
#include "WorkshopFixture.h"
#include "connexion/ConnexionServices.h"
#include "connexion/SessionComm.h"
#include "dll/DllGestDll.h"
#include "dll/DllK52DC46.h"
#include "platform/ProgramFolder.h"
#include "platform/UiTimers.h"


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

inline bool LoadLibraries()
{
    static const bool loaded = [] {
        CDllGestDll* libraries = GetGestDll();
        const QString folder = QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/';
        return libraries && libraries->LoadAll(folder, static_cast<int>(folder.size()), 0) != 0;
    }();
    return loaded;
}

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
        if (!LoadLibraries() || (!workshop->Frame() && !workshop->Create()))
            return nullptr;
        emulator.emplace(k52emu::EmulatorOptions{});
        if (!emulator->Start())
            return nullptr;
        emulator->WithState([](k52emu::ControllerState& state) {
            state.Store(k52emu::AddressSpace::Base, k52emu::kProductRange, {4, 'S', 'R', '3', 'B', '2', '6', '1', ' '});
        });
        ConnexionServices services = GetConnexionServices();
        services.nowSeconds = [this] { return timers.nowMs / 1000; };
        SetConnexionServices(services);
        GetMapPortEthernet().SetTcpPort(kLoopback, emulator->Port());
        CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
        session->SetEthernet(kLoopback, QStringLiteral("Emulator"));
        session->GetParamComm()->TlsFlag = 0;
        return Frame().GetCurrentDllChargeur();
    }
    static constexpr std::uint32_t kLoopback = 0x0100007F;

    linktest::TempConfig config;
    SteppedTimers timers;
    std::optional<k52emu::ControllerEmulator> emulator;
};

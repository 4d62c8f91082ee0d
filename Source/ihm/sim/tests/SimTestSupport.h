// What the simulation panels' tests share: the application object and a
// monitor thread that does nothing but keep the keys and the clock it gets.
#pragma once

#include <QApplication>

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "doc/DocHosts.h"
#include "doc/DocTargetHosts.h"

inline QApplication& SimTestApp()
{
    static int argc = 1;
    static char name[] = "sim_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app =
        QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance()) : new QApplication(argc, argv);
    return *app;
}

class SessionMonitorStub : public IDocMonitorThread, public IDocSessionMonitor {
public:
    bool IsRunning() const override { return true; }
    void StopAndWait() override {}
    void SetHalted(bool) override {}
    void SetTargetStopped(bool) override {}
    DocMonitorStatus GetStatus() override { return status; }
    void SetDestination(int) override {}
    bool Start(int, int, const CDevVexa*, bool) override { return true; }
    void Suspend() override {}
    void Resume() override {}
    void ReadRunState() override {}
    void ReadStoppedScreen() override {}
    int ExchangeSimuStep(int) override { return 0; }
    int GetSimuStep() override { return 0; }
    bool TakeNewData() override { return false; }
    void GetData(std::uint8_t*) override {}
    void Force(const std::vector<std::uint8_t>&) override {}
    void ReleaseAllForced() override {}
    void Acknowledge() override {}
    DocClockRecord GetClockToWrite() override { return {}; }
    std::vector<std::uint8_t> GetStatusBlock() override { return {}; }
    void QueueButton(const std::uint8_t* record) override { keys.push_back(record[0]); }
    bool KeyTransferFailed() override { return keyFailed; }
    void SetRefreshPeriod(int period) override { refreshPeriod = period; }
    DocMonitorClock GetClock() override
    {
        std::lock_guard guard(clockLock);
        return clock;
    }
    void SetClockToWrite(const DocMonitorClock& record) override
    {
        std::lock_guard guard(clockLock);
        clock = record;
    }

    DocMonitorStatus status;
    std::vector<std::uint8_t> keys;
    bool keyFailed = false;
    int refreshPeriod = 0;
    std::mutex clockLock;
    DocMonitorClock clock{};
};

// Installs the stub (or a kind of it) as the monitor thread of the
// documents made while it lives.
template <typename Monitor>
class MonitorMaker {
public:
    MonitorMaker()
    {
        DocServices services = m_saved;
        services.makeMonitor = [this] {
            auto made = std::make_unique<Monitor>();
            monitor = made.get();
            return made;
        };
        SetDocServices(services);
    }
    ~MonitorMaker() { Restore(); }
    void Restore() { SetDocServices(m_saved); }
    Monitor* monitor = nullptr;

private:
    DocServices m_saved = GetDocServices();
};

// The pictogram maker that draws the pictures of the program's resources.
struct PaintObjects {
    PaintObjects() { SetPaintObjects(&colours, &maker); }
    ~PaintObjects() { ResetPaintObjects(); }
    CIhmColorManager colours;
    CGfxPictoMaker maker;
};

// The program's pictures as the shell serves them, over a program folder:
// the built-in pictures by number, less the `missing` ones.
class ProgramPictures {
public:
    explicit ProgramPictures(const QString& programFolder, std::set<std::uint32_t> missing = {})
        : m_ressources(programFolder, CBaseRessources::ProfileReader{})
    {
        SetBaseRessources(&m_ressources);
        SetPictoResourceSource([missing = std::move(missing)](std::uint32_t number) {
            return missing.count(number) ? QImage() : LoadBuiltInPicture(number);
        });
    }
    ~ProgramPictures()
    {
        SetPictoResourceSource({});
        SetBaseRessources(nullptr);
    }

private:
    PaintObjects m_paint;
    CBaseRessources m_ressources;
};

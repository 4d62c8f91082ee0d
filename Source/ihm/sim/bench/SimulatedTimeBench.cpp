// Simulated time against wall time while a program simulates (run by hand,
// never by CTest). The real monitor thread and clock window step a stand-in
// simulator whose exchanges take the given time, as the loader's take theirs;
// the user-interface side takes each image at the view timer's 100 ms, as the
// document does. The simulated time is the cycles the simulator ran times the
// controller's 10 ms cycle: "sim_per_wall" is 1 when a 5 s on-delay ends 5 s
// after its input on the wall clock.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "../../../connexion/tests/FakeConnexionLoader.h"
#include "connexion/IhmMonitorThread.h"
#include "doc/DocHosts.h"
#include "doc/IhmProjetDoc.h"
#include "sim/IhmWndMagneto.h"
#include "sim/SimulatedTime.h"

namespace {

constexpr int kCycleMs = 10;
constexpr int kCyclesPerStep = 10;
constexpr int kViewTimerMs = 100;
constexpr int kDestSimulator = 3;
constexpr int kTargetRunning = 21;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "simulated_time_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// The simulator behind the loader: each step runs the cycles last ordered;
// its clock starts where the window set it and moves with the cycles run.
class SimulatorStandIn {
public:
    explicit SimulatorStandIn(int exchangeMs) : m_exchangeMs(exchangeMs)
    {
        m_loader.On("RUN_SIMU", [this](std::int32_t&, std::uint8_t*) {
            m_simulatedMs += std::int64_t{m_cycles.load()} * kCycleMs;
            return 1;
        });
        m_loader.On("LIRE_DONNEES", [this](std::int32_t&, std::uint8_t*) {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_exchangeMs));
            return 1;
        });
        m_loader.On("ETAT", [](std::int32_t& code, std::uint8_t*) {
            code = kTargetRunning;
            return 1;
        });
        m_loader.On("ECRIRE_HEURE", [](std::int32_t&, std::uint8_t*) { return 1; });
        m_loader.On("LIRE_HEURE", [this](std::int32_t&, std::uint8_t* clock) {
            DocMonitorClock record{};
            WriteClockDate(record, m_start.addMSecs(m_simulatedMs.load()));
            std::memcpy(clock, record.data(), 7);
            return 1;
        });
    }
    IConnexionLoader& Loader() { return m_loader; }
    void OrderCycles(int cycles) { m_cycles.store(cycles); }
    std::int64_t SimulatedMs() const { return m_simulatedMs.load(); }
    void Start(const QDateTime& start) { m_start = start; }

private:
    FakeConnexionLoader m_loader;
    int m_exchangeMs;
    std::atomic<int> m_cycles{kCyclesPerStep};
    std::atomic<std::int64_t> m_simulatedMs{0};
    QDateTime m_start = QDateTime::currentDateTime();
};

// The document's monitor is the real thread, bound to the stand-in's loader.
class RealMonitor {
public:
    explicit RealMonitor(IConnexionLoader& loader)
    {
        DocServices services = m_saved;
        services.makeMonitor = [&loader, this] {
            auto made = std::make_unique<CIhmMonitorThread>();
            made->SetLoader(&loader);
            monitor = made.get();
            return std::unique_ptr<IDocMonitorThread>(std::move(made));
        };
        SetDocServices(services);
    }
    ~RealMonitor() { SetDocServices(m_saved); }
    CIhmMonitorThread* monitor = nullptr;

private:
    DocServices m_saved = GetDocServices();
};

void SimulatedAgainstWallTime(benchmark::State& state)
{
    App();
    const int exchangeMs = static_cast<int>(state.range(0));
    const int runMs = static_cast<int>(state.range(1));
    double ratio = 0;
    for (auto _ : state) {
        SimulatorStandIn simulator(exchangeMs);
        RealMonitor made(simulator.Loader());
        CIhmProjetDoc document;
        CIhmWndMagneto::Links links;
        links.activeDocument = [&] { return &document; };
        links.simuCycleCount = [] { return kCyclesPerStep; };
        links.writeCycles = [&](int, const std::uint8_t* record) { simulator.OrderCycles(record[0]); };
        CIhmWndMagneto window(std::move(links));
        window.SetSimulatedDocument(&document);
        simulator.Start(QDateTime::currentDateTime());
        made.monitor->Start(kDestSimulator, 1, nullptr, false);
        window.ResetPeriod();
        window.DoAction(CIhmWndMagneto::kStartTicks);
        window.DoAction(CIhmWndMagneto::kRun);
        window.State().Update([](CSimulatedTimeState::Snapshot& s) { s.cyclePeriodMs = kCycleMs; });

        // The view timer takes each image as the document does.
        std::vector<std::uint8_t> image(kMonitorImageBytes);
        QTimer viewTimer;
        QObject::connect(&viewTimer, &QTimer::timeout, [&] {
            if (made.monitor->TakeNewData())
                made.monitor->GetData(image.data(), 1);
        });
        viewTimer.start(kViewTimerMs);
        const std::int64_t simulatedBefore = simulator.SimulatedMs();
        const auto started = std::chrono::steady_clock::now();
        QEventLoop loop;
        QTimer::singleShot(runMs, &loop, &QEventLoop::quit);
        loop.exec();
        const double wall =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        const std::int64_t simulated = simulator.SimulatedMs() - simulatedBefore;
        made.monitor->StopAndWait();
        ratio = static_cast<double>(simulated) / wall;
        state.counters["simulated_ms"] = static_cast<double>(simulated);
        state.counters["wall_ms"] = wall;
    }
    state.counters["sim_per_wall"] = ratio;
}

}  // namespace

// Exchange time of a step (ms), wall time run (ms): a 5 s on-delay.
BENCHMARK(SimulatedAgainstWallTime)
    ->Args({0, 5000})
    ->Args({10, 5000})
    ->Args({30, 5000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

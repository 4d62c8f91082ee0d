// Monitoring of a program written to `k52emu` (started as a program of its
// own, with its request log), as the debugging mode runs it: the monitor
// thread at the refresh period given in tenths of a second (3 is the
// debugging period of 300 ms, 1 is 100 ms), its data taken every 100 ms as
// the view timer takes it. The counters give what reached the controller:
// requests and bytes read per second, and requests per refresh (per data
// image the monitor read). Run by hand, never by CTest:
//   build/bin/connexion_bench
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "CodeImage.h"
#include "ConnexionTestSupport.h"
#include "LoaderChain.h"
#include "ProgramTable.h"
#include "TestSupport.h"
#include "connexion/IhmMonitorThread.h"
#include "connexion/SessionComm.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"
#include "shell/ProgramFolders.h"

namespace {

constexpr std::uint32_t kLoopbackHost = 0x0100007F;  // 127.0.0.1 in the `host` form
constexpr int kController = 5;
constexpr auto kMeasured = std::chrono::seconds(6);
constexpr auto kViewTimer = std::chrono::milliseconds(100);

// What the emulator's request log holds so far.
struct Served {
    long requests = 0;
    long reads = 0;
    long readBytes = 0;
};

Served ReadLog(const std::string& path)
{
    Served served;
    std::ifstream log(path);
    std::string line;
    const std::string count = "\"count\":";
    while (std::getline(log, line)) {
        ++served.requests;
        if (line.find("\"kind\":\"read\"") == std::string::npos)
            continue;
        ++served.reads;
        if (const auto at = line.find(count); at != std::string::npos)
            served.readBytes += std::strtol(line.c_str() + at + count.size(), nullptr, 10);
    }
    return served;
}

// A small program of two inputs, an AND gate and an output: the sizes its
// compilation gives (three data bits, a few parameter bytes), no code.
std::unique_ptr<CodeImage> SmallProgram()
{
    auto image = std::make_unique<CodeImage>();
    std::memset(image.get(), 0, sizeof *image);
    auto* bytes = reinterpret_cast<std::uint8_t*>(image.get());
    const CodeSizes sizes{0, 0, 6, 3, 0, 0, 0};
    std::memcpy(bytes + offsetof(ProgramTableHeader, TailleProg), &sizes, sizeof sizes);
    return image;
}

// The chain of a session to the emulator, a program written to it and
// monitoring started, as the debugging mode leaves them.
class MonitoringRig : public ConnexionTest {
public:
    MonitoringRig()
    {
        logPath = folder.filePath(QStringLiteral("requests.jsonl")).toStdString();
        SetExeDirectoryOverride(QCoreApplication::applicationDirPath());
        SetDevCatalogue(&catalogue);
        QString why;
        if (!catalogue.Load(QString(), false) || !chain.Load(why)) {
            error = "the catalogue or the loader chain does not load: " + why.toStdString();
            return;
        }
        port = linktest::FreeLoopbackPort();
        emulator = std::make_unique<linktest::ChildProcess>(std::vector<std::string>{
            K52_EMU_PROGRAM, "--port", std::to_string(port), "--discovery-port", "0", "--seconds", "600", "--log",
            logPath});
        if (!emulator->WaitFor("listening on 127.0.0.1:" + std::to_string(port), std::chrono::seconds(20))) {
            error = "k52emu does not listen: " + emulator->Output();
            return;
        }
        session = GetGestSessionComm()->GetSession(nullptr);
        GetMapPortEthernet().SetTcpPort(kLoopbackHost, port);
        session->SetEthernet(kLoopbackHost, QStringLiteral("K52EMU"));
        if (session->Open(true, &device) != 1 || !device) {
            error = "no session to the emulator";
            return;
        }
        CDllK52DC46& bridge = chain.Bridge();
        std::int32_t result = 0;
        std::uint8_t answer[2] = {};
        const std::unique_ptr<CodeImage> program = SmallProgram();
        if (bridge.ExistePasswd(kController, answer, &result, nullptr) != 1 ||
            bridge.WriteProgramme(kController, reinterpret_cast<std::uint8_t*>(program.get()), nullptr, nullptr,
                                  &result, &device->Record(), nullptr) != 1 ||
            bridge.InitEtMarche(kController, &result) != 1 ||
            bridge.StartMonitoring(1, &result, &device->Record()) != 1) {
            error = "the program could not be written and monitored: " + std::to_string(result);
            return;
        }
        monitor.SetLoader(&chain.Orders());
    }
    ~MonitoringRig() override
    {
        if (session && device) {
            std::int32_t result = 0;
            chain.Bridge().StopMonitoring(1, &result, &device->Record());
            session->Close();
        }
        DeleteGestSessionComm();
        chain.Unload();
        if (emulator)
            emulator->StopAndCollect();
        SetDevCatalogue(nullptr);
        SetExeDirectoryOverride(QString());
    }
    void TestBody() override {}

    // Runs the monitor for the measured time; what the emulator served
    // meanwhile, and how many data images the document took.
    Served Run(int period, long& images)
    {
        const Served before = ReadLog(logPath);
        monitor.Start(kController, period, device, false);
        std::atomic<bool> stop{false};
        std::atomic<long> taken{0};
        std::thread view([&] {
            while (!stop.load()) {
                std::this_thread::sleep_for(kViewTimer);
                if (monitor.TakeNewData())
                    ++taken;
            }
        });
        std::this_thread::sleep_for(kMeasured);
        monitor.StopAndWait();
        stop.store(true);
        view.join();
        images = taken.load();
        const Served after = ReadLog(logPath);
        return {after.requests - before.requests, after.reads - before.reads, after.readBytes - before.readBytes};
    }

    std::string error;

private:
    QTemporaryDir folder;
    std::string logPath;
    std::unique_ptr<linktest::ChildProcess> emulator;
    std::uint16_t port = 0;
    CDevCatalogueK52 catalogue;
    LoaderChain chain;
    CSessionComm* session = nullptr;
    CDevVexa* device = nullptr;
    CIhmMonitorThread monitor;
};

QCoreApplication& Application()
{
    static int argc = 1;
    static char name[] = "connexion_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void BM_MonitoringAtPeriod(benchmark::State& state)
{
    Application();
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    setenv("K52_LOADER_TIME_SCALE", "0.001", 1);
    MonitoringRig rig;
    if (!rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    Served served;
    long images = 0;
    for (auto _ : state)
        served = rig.Run(static_cast<int>(state.range(0)), images);
    const double seconds = std::chrono::duration<double>(kMeasured).count();
    state.counters["requests_per_s"] = double(served.requests) / seconds;
    state.counters["reads_per_s"] = double(served.reads) / seconds;
    state.counters["read_bytes_per_s"] = double(served.readBytes) / seconds;
    state.counters["refreshes_per_s"] = double(images) / seconds;
    state.counters["requests_per_refresh"] = images ? double(served.requests) / double(images) : 0.0;
}
BENCHMARK(BM_MonitoringAtPeriod)->ArgName("tenths")->Arg(3)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

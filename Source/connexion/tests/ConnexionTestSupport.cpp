/*
 * Runs the connexion tests on a simulated clock and substitute services. The fixture installs its
 * timers, loader and clock when constructed and takes them out when destroyed, so each test starts
 * from its own set. Time passes for the timers only when a test advances them, and their callbacks
 * then run on the caller's stack. A program-wide environment supplies the Qt application and
 * redirects the configuration paths.
 */
#include "ConnexionTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "connexion/ComPorts.h"

std::uint32_t FakeTimers::SetTimer(std::uint32_t id, std::uint32_t periodMs, k52::platform::UiTimerProc proc)
{
    // A known id keeps its number and has its timer replaced, with a full new period; a forced id
    // serves one new timer only.
    if (id == 0 || !timers.count(id)) {
        id = forcedId ? forcedId : nextId++;
        forcedId = 0;
    }
    timers[id] = {periodMs, nowMs + periodMs, std::move(proc)};
    return id;
}

void FakeTimers::Advance(std::int64_t ms)
{
    const std::int64_t end = nowMs + ms;
    for (;;) {
        std::uint32_t next = 0;
        // One past the end, so a timer due exactly at the end still fires. With a period of 100
        // set at 0, advancing by 250 fires at 100 and 200.
        std::int64_t due = end + 1;
        for (const auto& [id, timer] : timers)
            if (timer.due < due) {
                due = timer.due;
                next = id;
            }
        if (next == 0)
            break;
        nowMs = due;
        Timer& timer = timers[next];
        // Rescheduled before the call, and the callback copied, so that a callback may set its own
        // timer again.
        timer.due += timer.period;
        const auto proc = timer.proc;
        proc(next);
    }
    nowMs = end;
}

ConnexionTest::ConnexionTest()
{
    k52::platform::SetUiTimerService(&timers);
    AttachConnexionUiThread();
    ConnexionServices services;
    services.bindLoader = [this](const std::shared_ptr<CSessionComm>&) -> IConnexionLoader* { return &loader; };
    services.currentLoader = [this]() -> IConnexionLoader* { return &loader; };
    services.nowSeconds = [this] { return Seconds(); };
    SetConnexionServices(services);
}

ConnexionTest::~ConnexionTest()
{
    // Sessions go first, while the services and timers they were given are still installed.
    DeleteGestSessionComm();
    SetConnexionServices({});
    k52::platform::SetUiTimerService(nullptr);
}

namespace {
// One application and a private config folder for the whole program: the
// port list never reads or writes the machine's own.
class ConnexionEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Static because QCoreApplication keeps references to these arguments for its whole life.
        static int argc = 1;
        static char name[] = "connexion_tests";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        SetComPortEnvironment(m_config.filePath(QStringLiteral("no-sysfs")).toStdString(),
                              m_config.filePath(QStringLiteral("K52Comm.ini")).toStdString(),
                              m_config.filePath(QStringLiteral("no-devices")).toStdString());
    }
    void TearDown() override { m_app.reset(); }

private:
    QTemporaryDir m_config;
    std::unique_ptr<QCoreApplication> m_app;
};
// GoogleTest takes ownership of the environment and deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ConnexionEnvironment);
}  // namespace

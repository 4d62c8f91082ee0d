/*
 * Runs a loader bridge over a scripted loader module and lets a test choose the answers and read
 * back what the loader received. Script and Steps hand the answers over through entry points that
 * LoadTestLoader looks up, so loading must come before them and before Log. Call then sends a
 * four-byte request through the bridge and keeps the answer in response, while FakeSession notes
 * the opens and closes the bridge asks for. ConverterLoaderTest::SetUp adds the real converter and
 * block models on top.
 */
#include "LoaderFixture.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/ProgramFolder.h"

FakeSession::FakeSession()
{
    std::strcpy(link.PortCom, "ttyUSB0");
    link.LinkKind = kCommLinkSerial;
}

int FakeSession::Open(bool refresh)
{
    std::lock_guard guard(lock);
    opens.push_back(refresh);
    return openResult;
}

int FakeSession::Close()
{
    std::lock_guard guard(lock);
    ++closes;
    state = kClosed;
    return 1;
}

QString ProgramModule(const char* name)
{
    return QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/' + ModuleFile(name);
}

LoaderTest::LoaderTest()
{
    bridge->SetModules(&modules);
    Install(QStringLiteral("TestChargeur.so"));
}

LoaderTest::~LoaderTest()
{
    // The bridge goes first, while the session, modules and trace it works with still exist. The
    // trace session and the callbacks are not tied to one bridge, so left in place they would
    // reach into the next test, and the trace pointer would dangle.
    bridge.reset();
    SetDllTraceSession(nullptr);
    CDllDC46::SetProgressCallbacks(nullptr, nullptr);
}

void LoaderTest::LoadTestLoader()
{
    ASSERT_EQ(bridge->Load(PathOf(QStringLiteral("TestChargeur.so"))), 1);
    m_scriptFn = reinterpret_cast<TestChargeurScriptFn>(dlsym(bridge->GetModuleHandle(), "TestChargeur_Script"));
    m_logFn = reinterpret_cast<TestChargeurLogFn>(dlsym(bridge->GetModuleHandle(), "TestChargeur_Log"));
    ASSERT_NE(m_scriptFn, nullptr);
    ASSERT_NE(m_logFn, nullptr);
}

void LoaderTest::Script(std::int32_t result, const std::string& answer, void (*hook)(void*), void* context,
                        unsigned sleepMs)
{
    auto script = std::make_unique<TestChargeurScript>();
    script->answers[0].result = result;
    ASSERT_LE(answer.size(), sizeof script->answers[0].bytes);
    script->answers[0].length = static_cast<std::uint32_t>(answer.size());
    std::memcpy(script->answers[0].bytes, answer.data(), answer.size());
    script->hook = hook;
    // Kept as a bare pointer, so what it points to has to live until the last call that runs the
    // hook.
    script->hookContext = context;
    script->sleepMs = sleepMs;
    m_scriptFn(script.get());
}

void LoaderTest::Steps(std::initializer_list<std::pair<std::int32_t, std::string>> answers)
{
    auto script = std::make_unique<TestChargeurScript>();
    ASSERT_LE(answers.size(), static_cast<std::size_t>(kTestChargeurSteps));
    int step = 0;
    for (const auto& [result, bytes] : answers) {
        TestChargeurAnswer& answer = script->answers[step++];
        answer.result = result;
        ASSERT_LE(bytes.size(), sizeof answer.bytes);
        answer.length = static_cast<std::uint32_t>(bytes.size());
        std::memcpy(answer.bytes, bytes.data(), bytes.size());
    }
    script->steps = step;
    m_scriptFn(script.get());
}

std::int32_t LoaderTest::Call(std::uint32_t order, std::uint32_t destination, int progress, std::uint32_t capacity)
{
    const std::uint8_t request[4] = {0x08, static_cast<std::uint8_t>(destination), 0x10,
                                     static_cast<std::uint8_t>(order)};
    response.assign(capacity, 0);
    responseLength = capacity;
    return bridge->CallChargeur(order, destination, request, sizeof request, response.data(), &responseLength,
                                progress);
}

QStringList LoaderTest::NewBoxes()
{
    const QStringList all = Shown();
    // Shown returns the whole list, and the mark turns it into a difference: with 2 boxes seen and
    // 3 shown, mid(2) leaves the third alone.
    const QStringList fresh = all.mid(m_seenBoxes);
    m_seenBoxes = all.size();
    return fresh;
}

RecordingTrace& LoaderTest::Trace()
{
    if (!m_trace) {
        m_trace = std::make_unique<RecordingTrace>();
        SetDllTraceSession(m_trace.get());
    }
    return *m_trace;
}

void ConverterLoaderTest::SetUp()
{
    ASSERT_TRUE(modLog.Load(ProgramModule(K52_MODULE_MODLOG).toStdString()));
    modules.model = modLog.handle();
    ASSERT_EQ(converter.Load(ProgramModule(K52_MODULE_FORMAT)), 1);
    converter.SetModules(&modules);
    LoadTestLoader();
    bridge->SetConverter(&converter);
    bridge->BindSession(&session);
    device.Memoire.TailleZoneParam = 5000;
    device.Memoire.VolAdrZoneParam = 1;
    device.Memoire.Endian = 1;
}

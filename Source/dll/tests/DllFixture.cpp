#include "DllFixture.h"

#include <dlfcn.h>

#include <fstream>
#include <sstream>

#include "platform/ProgramFolder.h"

std::string ModulePath(const char* file)
{
    return (k52::platform::ProgramFolder() / file).string();
}

QString RecordingUser::LoadResString(uint32_t number)
{
    // These numbers need real formats because the bridge fills in their placeholders; the default
    // makes any other number recognisable in a test, as 37040 becomes T37040.
    switch (number) {
    case 37039: return QStringLiteral("%s\n(erreur n° DC46_%d)");
    case 37686: return QStringLiteral("Port %s busy");
    case 37001: return QStringLiteral("Load %s");
    case 37078: return QStringLiteral("Module %s : %s.");
    default: return QStringLiteral("T%1").arg(number);
    }
}

int RecordingUser::MessageBoxText(const QString& text, uint32_t)
{
    shown << text;
    return answer;
}

FakeSession::FakeSession()
{
    std::strcpy(link.PortCom, "ttyUSB0");
    link.LinkKind = kCommLinkSerial;
}

int FakeSession::Open(bool refresh)
{
    opens.push_back(refresh);
    return openResult;
}

int FakeSession::Close()
{
    ++closes;
    state = kClosed;
    return 1;
}

DllTest::DllTest()
{
    SetBaseUserInteraction(&user);
    bridge->SetModules(&modules);
}

DllTest::~DllTest()
{
    // The bridge goes while the user and the trace are still installed, and the trace is
    // uninstalled before it is destroyed so that no pointer to it stays behind.
    bridge.reset();
    if (trace_) {
        CInstruSession::Install(nullptr);
        trace_.reset();
    }
    SetBaseUserInteraction(nullptr);
}

void DllTest::LoadTestLoader()
{
    ASSERT_EQ(bridge->Load(QString::fromStdString(ModulePath("TestChargeur.so"))), 1);
    // Looked up in the bridge's own module handle, so that the script and the log belong to the
    // library the bridge calls.
    scriptFn_ = reinterpret_cast<TestChargeurScriptFn>(dlsym(bridge->GetModule(), "TestChargeur_Script"));
    logFn_ = reinterpret_cast<TestChargeurLogFn>(dlsym(bridge->GetModule(), "TestChargeur_Log"));
    ASSERT_NE(scriptFn_, nullptr);
    ASSERT_NE(logFn_, nullptr);
}

void DllTest::Script(std::int32_t result, const std::string& answer, TestChargeurScript script)
{
    // The script is a copy, so the caller's own one keeps its result; whatever result it carried
    // gives way to the first argument.
    script.result = result;
    scriptFn_(&script, reinterpret_cast<const std::uint8_t*>(answer.data()), static_cast<std::uint32_t>(answer.size()));
}

std::int32_t DllTest::Call(std::uint32_t order, std::uint32_t destination, int progress, std::uint32_t capacity)
{
    // Destination and order take one byte each: Call(71, 5) sends 08 05 10 47.
    const std::uint8_t request[4] = {0x08, static_cast<std::uint8_t>(destination), 0x10, static_cast<std::uint8_t>(order)};
    response.assign(capacity, 0);
    // Goes in as the room available and comes back as the length the bridge reports.
    responseLength = capacity;
    return bridge->CallChargeur(order, destination, request, sizeof request, response.data(), &responseLength,
                                progress);
}

void DllTest::StartTrace(std::uint16_t options)
{
    ASSERT_TRUE(traceDir_.isValid());
    trace_ = std::make_unique<CInstruSession>();
    trace_->SetOptions(options);
    tracePath_ = traceDir_.filePath(QStringLiteral("trace.Log"));
    ASSERT_EQ(trace_->StartRecording(tracePath_), 0) << trace_->LastError().toStdString();
    // Installed once the options are set and the recording has started, so calls are traced from
    // here on.
    CInstruSession::Install(trace_.get());
}

std::string DllTest::StopTrace()
{
    // Recording ends before the file is read, so that the text is complete.
    trace_->StopRecording();
    std::ifstream file(tracePath_.toStdString(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

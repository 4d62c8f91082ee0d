// The document writes its program to the controller emulator over TCP and
// TLS through the real loader bridge, format converter, loader and link
// driver, then finds the controller identical until the controller's program
// type or the document changes; the program read back from the controller
// decompiles into the document's blocks.
#include "DocEndToEndSupport.h"
#include "EmulatedIdentity.h"

#include "DecompiledProgram.h"
#include "Decompiler.h"
#include "TestSupport.h"
#include "connexion/ControllerPassword.h"
#include "dll/DllDC45.h"
#include "dll/DllGestMetier.h"
#include "doc/DocMetierDefs.h"
#include "platform/CodePage1252Qt.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// The session of the document's connection: a link to the emulator.
class EmulatorSession : public IDllLinkSession {
public:
    EmulatorSession(std::uint16_t port, bool tls) : m_link(linktest::LoopbackContext(port, tls)) {}
    std::uint32_t GetLinkKind() const override { return m_link.LinkKind; }
    int GetState() const override { return m_state; }
    void SetState(int state) override { m_state = state; }
    CommLinkContext* GetParamComm() override { return &m_link; }
    int Open(bool) override
    {
        m_state = kOpen;
        return 1;
    }
    int Close() override
    {
        m_state = kClosed;
        return 1;
    }

private:
    CommLinkContext m_link;
    int m_state = kClosed;
};

// The main frame prepares a controller operation as the workshop's does: the
// controller's password check, which grants the transfer at once when the
// controller has no password (nobody is there to type one).
class PasswordCheckingFrame : public FakeSessionFrame {
public:
    explicit PasswordCheckingFrame(CDllK52DC46& loader) : m_loader(loader) {}
    bool PrepareControllerOperation(int operation) override
    {
        return FakeSessionFrame::PrepareControllerOperation(operation) &&
               CheckTargetPassword(&m_loader, operation, {}) == 1;
    }

private:
    CDllK52DC46& m_loader;
};

class ControllerModules : public ILoaderModules {
public:
    void* GetModelLibrary() override { return model; }
    void* GetSimulatorLibrary() override { return nullptr; }
    void* GetCommLibrary(std::uint32_t) override { return driver; }
    void* model = nullptr;
    void* driver = nullptr;
};

// Over plain TCP and over TLS.
class ControllerEndToEnd : public CompileEndToEnd, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        CompileEndToEnd::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        setenv("K52_LOADER_TIME_SCALE", "0.001", 1);
        emulator.emplace(GetParam() ? linktest::TlsOptions() : k52emu::EmulatorOptions{});
        ASSERT_TRUE(emulator->Start()) << emulator->Error();
        session.emplace(emulator->Port(), GetParam());
        driver = dlopen(ProgramModule(K52_MODULE_COMM_ETHERNET).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(driver, nullptr) << dlerror();
        modules.model = harness.models_.handle();
        modules.driver = driver;
        ASSERT_EQ(converter.Load(ProgramModule(K52_MODULE_FORMAT)), 1);
        converter.SetModules(&modules);
        loader.SetModules(&modules);
        ASSERT_EQ(loader.Load(ProgramModule(K52_MODULE_CHARGEUR)), 1);
        loader.SetConverter(&converter);
        loader.BindSession(&*session);
        ASSERT_EQ(decompiler.Load(ProgramModule(K52_MODULE_DECOMPILATEUR)), 1);
        services.loader = &identity;
        services.mainFrame = &frame;
        SetDocServices(services);
        targetServices.orders = &realOrders;
        SetDocTargetServices(targetServices);
    }
    void TearDown() override
    {
        decompiler.Unload();
        loader.UnbindSession(&*session);
        loader.Unload();
        if (emulator)
            emulator->Stop();
        if (driver)
            dlclose(driver);
        CompileEndToEnd::TearDown();
    }

    // The emulated controller is the document's: its reference, hardware and
    // boot versions, the software its operating mode needs, an FBD program.
    void IdentifyAs(const CDevVexa& controller) { IdentifyEmulatorAs(*emulator, controller, kDocProgramFbd); }
    void SetProgramType(std::uint8_t type)
    {
        emulator->WithState([&](k52emu::ControllerState& state) {
            state.Store(k52emu::AddressSpace::Base, k52emu::kIdentity + CDocLoaderOrders::kProgramTypeIndex, {type});
        });
    }

    linktest::TempConfig config;
    std::optional<k52emu::ControllerEmulator> emulator;
    std::optional<EmulatorSession> session;
    void* driver = nullptr;
    ControllerModules modules;
    CDllK52DC49 converter;
    CDllK52DC46 loader;
    CDllDC45 decompiler{&models};
    CDocLoaderOrders realOrders{{[this] { return &loader; }, nullptr, {}, {}}};
    CDocLoaderIdentity identity{[this] { return &loader; }};
    PasswordCheckingFrame frame{loader};
};

TEST_P(ControllerEndToEnd, WrittenProgramComparesIdenticalUntilTheDocumentChanges)
{
    constexpr std::uint16_t kAnd4 = 2, kCounter = 5, kInTor = 35, kOutTor = 38;
    harness.RegisterTimes(5, {{kAnd4, 10}, {kCounter, 10}, {kInTor, 10}, {kOutTor, 10}});
    compiler_test::ProgramBuilder& program = harness.program();
    const int in1 = program.Add(kInTor), in2 = program.Add(kInTor);
    program.block(in2).P_FCT[0].Cnx->ValInit = 2;
    const int gate = program.Add(kAnd4), counter = program.Add(kCounter), out = program.Add(kOutTor);
    program.Link(in1, 0, gate, 0);
    program.Link(in2, 0, gate, 1);
    program.Link(gate, 0, counter, 0);
    program.block(counter).PS_FCT[0].Cnx->ValInit = 1234;
    program.Link(counter, 0, out, 0);
    auto doc = Document(1);
    IdentifyAs(*doc->GetController());

    ui.AppPushSilentMode(1);
    const bool written = doc->WriteToController(false);
    ui.AppPopSilentMode();
    ASSERT_TRUE(written) << (ui.boxes.empty() ? QString() : ui.boxes[0].text).toStdString();
    EXPECT_TRUE(real.reports.empty());

    ui.boxes.clear();
    ui.texts[38032] = QStringLiteral("38032 identical");
    doc->OnCompareCommand();
    EXPECT_EQ(BoxNumbers(ui), std::vector<int>{38032});
    EXPECT_EQ(frame.calls, (QStringList{"prepare 9", "prepare 5"}));

    // The program read back from the controller is the document's.
    std::vector<std::uint8_t> binary(4 + kDocImageSize);
    const std::uint32_t length = kDocImageSize;
    std::memcpy(binary.data(), &length, 4);
    ASSERT_TRUE(frame.PrepareControllerOperation(6));
    std::int32_t result = -1;
    ASSERT_EQ(loader.ReadProgramme(kLoaderController, binary.data() + 4, nullptr, nullptr, &result,
                                   &doc->GetController()->Record()),
              1)
        << result;
    auto decompiled = std::make_unique<ProgramTable>();
    ASSERT_EQ(decompiler.Decompile(decompiled.get(), binary.data(), &result), 1) << result;
    decompiler_test::ExpectSameBlocks(*decompiled, program.table());
    decompiler::ReleaseProgram(*decompiled, &CDllDC45::Release);

    // The controller runs another program type; then the document changes
    // after the write: a parameter, then the program.
    struct Change {
        const char* name;
        std::function<void()> apply;
        int box;
    };
    const Change changes[] = {
        {"another program type", [&] { SetProgramType(3); }, 38033},
        {"the program type back", [&] { SetProgramType(kDocProgramFbd); }, 38032},
        {"parameter", [&] { program.block(counter).PS_FCT[0].Cnx->ValInit = 99; }, 38034},
        {"program", [&] { program.Link(in1, 0, program.Add(kOutTor), 0); }, 38033},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        ui.boxes.clear();
        doc->OnCompareCommand();
        EXPECT_EQ(BoxNumbers(ui), std::vector<int>{change.box});
    }
}

// A program with a cam block: the write carries the cam library's block
// binary for the controller's hardware into the controller's slot table.
TEST_P(ControllerEndToEnd, AWriteCarriesThePluginBinary)
{
    constexpr std::uint16_t kOutTor = 38, kCam = 40422;
    // The cam library in a program folder of the test's, with its binary.
    QTemporaryDir folder;
    const std::filesystem::path built =
        std::filesystem::path(qEnvironmentVariable("K52_PROGRAM_DIR").toStdString()) / "K7DC1A" / "K7DC1A40422";
    const std::filesystem::path target = std::filesystem::path(folder.path().toStdString()) / "K7DC1A" / "K7DC1A40422";
    std::filesystem::create_directories(target);
    for (const auto& entry : std::filesystem::directory_iterator(built))
        std::filesystem::copy_file(entry.path(), target / entry.path().filename());
    CDllGestMetier libraries(folder.path());
    ASSERT_EQ(libraries.LoadAll(false), 1);
    CDllMetier* cam = libraries.FindMetier(kCam);
    ASSERT_NE(cam, nullptr);

    const int block = harness.AddPluginBlock(*cam->GetModele(), kCam, kOutTor);
    ASSERT_GE(block, 0);
    compiler_test::ProgramBuilder& program = harness.program();
    const int out = program.Add(kOutTor);
    program.block(out).P_FCT[0].Cnx->ValInit = 1;
    program.Link(block, 0, out, 0);
    auto doc = Document(1);
    DES_K7& record = doc->GetController()->Record();
    record.Memoire.NbSlots = 50;
    // A firmware whose interface takes the cam's model (1.0).
    record.VersFW = 1;
    record.IdceFW = 4;
    IdentifyAs(*doc->GetController());

    // Block binary: u16 length, the bytes, a u32 sum of the length and bytes.
    QByteArray binary;
    const std::uint16_t length = 300;
    binary.append(static_cast<char>(length & 0xFF)).append(static_cast<char>(length >> 8));
    std::uint32_t sum = length;
    for (int i = 0; i < length; ++i) {
        binary.append(static_cast<char>(0x40 + i % 50));
        sum += static_cast<std::uint32_t>(0x40 + i % 50);
    }
    for (int i = 0; i < 4; ++i)
        binary.append(static_cast<char>(sum >> (8 * i)));
    QFile file(QString::fromStdString((target / "K7DC1A40422_").string()) +
               QString::number(doc->GetController()->GetHardwareCode()) + QStringLiteral(".bk7"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(binary);
    file.close();
    SessionGraph(*doc).metierDefs.push_back(std::make_unique<CDocMetierDef>(*cam));

    ui.AppPushSilentMode(1);
    const bool written = doc->WriteToController(false);
    ui.AppPopSilentMode();
    ASSERT_TRUE(written) << (ui.boxes.empty() ? QString() : ui.boxes[0].text).toStdString();
    emulator->WithState([&](k52emu::ControllerState& state) {
        const k52emu::Bytes slotTable = state.Read(k52emu::AddressSpace::Base, 0x90000, length);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(slotTable.data()), static_cast<int>(slotTable.size())),
                  binary.mid(2, length));
    });
    SessionGraph(*doc).metierDefs.clear();
}

INSTANTIATE_TEST_SUITE_P(TcpAndTls, ControllerEndToEnd, ::testing::Bool());

}  // namespace

// The document through the real bridges and modules of the program folder:
// its compile step with the block models and the compiler (a program too
// slow for its cycle gets a longer one from the compiler's own figures), and
// a simulation start that compiles, writes the program to the simulator
// through the loader and the format converter, and runs it.
#include "DocEndToEndSupport.h"

#include "doc/DocDerivedHost.h"
#include "doc/DocTargetRecords.h"

#include "base/BaseDocument.h"
#include "fct/FctBase.h"
#include "fct/FctBlockTypes.h"
#include "fct/FctGraphe.h"
#include "fct/FctLien.h"
#include "fct/FctServices.h"

#include "base/BaseUserInteraction.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST_F(CompileEndToEnd, SlowProgramGetsALongerCycle)
{
    // Four blocks of 5 ms each: 20 ms of work; 10 ms leave 8040 us after the
    // controller's own time, 30 ms leave 28040 us.
    harness.RegisterTimes(5, {{compiler_test::kPlainType, 5000}});
    for (int i = 0; i < 4; ++i)
        harness.program().AddPlain();
    ui.texts[37037] = QStringLiteral("37037 %d * %d");
    ui.answers = {kBaseIdYes};
    auto doc = Document(1);

    int result = -1;
    EXPECT_EQ(doc->CheckedCompile(result, doc->GetImage(), 32916), 0);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("37037 3 * 10"));
    EXPECT_EQ(doc->GetCycleFactor(), 3);
    const CompileResultRecord record = ReadCompileResult(doc->GetResult());
    EXPECT_GE(record.PERF_TPS.PerfAppli, 20000u);
    EXPECT_GE(record.PERF_TPS.PerfK5, record.PERF_TPS.PerfAppli);
    EXPECT_TRUE(real.reports.empty());

    // Already at the maximum the compiler's text is all there is.
    harness.RegisterTimes(5, {{compiler_test::kPlainType, 20000}});
    ui.boxes.clear();
    harness.program().table().Header.Cycle = 5;
    EXPECT_EQ(doc->CheckedCompile(result, doc->GetImage(), 32916), 2);
    EXPECT_EQ(result, 90);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(real.reports, std::vector<int>{90});
}

// Output 1 is the negation of input 1: the program the document compiled and
// wrote runs in the simulator.
TEST_F(SimulationEndToEnd, SimulationRunsTheDocumentsProgram)
{
    constexpr std::uint16_t kInTor = 35, kNot = 23, kOutTor = 38;
    harness.RegisterTimes(5, {{kInTor, 10}, {kNot, 10}, {kOutTor, 10}});
    compiler_test::ProgramBuilder& program = harness.program();
    const int input = program.Add(kInTor);
    program.block(input).P_FCT[0].Cnx->ValInit = 1;
    const int inverter = program.Add(kNot);
    program.Link(input, 0, inverter, 0);
    const int output = program.Add(kOutTor);
    program.block(output).P_FCT[0].Cnx->ValInit = 1;
    program.Link(inverter, 0, output, 0);
    auto doc = Document(1);

    ASSERT_TRUE(doc->SetMode(kDocModeSimulation)) << real.reports.size();
    EXPECT_EQ(doc->GetMode(), kDocModeSimulation);
    int state = 0, result = 0;
    ASSERT_TRUE(realOrders.ReadEtat(kDocDestSimulator, state, result)) << result;
    EXPECT_EQ(state, kDocTargetRunning);
    // The bridges' error display is the session's while it runs.
    EXPECT_FALSE(realOrders.GetErrorDisplay());

    for (const auto& [inputs, outputs] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{0, 1}}) {
        std::uint8_t image[128] = {static_cast<std::uint8_t>(inputs)};
        ASSERT_EQ(loader.RunSimu(kDocDestSimulator, image, &result), 1) << result;
        std::uint16_t word = 0;
        std::memcpy(&word, K52dc37_Interface + simu::kBaseOutputWord, sizeof word);
        EXPECT_EQ(word & 1, outputs) << "inputs " << inputs;
    }

    // The simulated clock keeps the PC's pace: 100 steps of 10 cycles of
    // 10 ms are 10 s.
    const std::uint8_t cyclesPerStep[5] = {10, 0, 0, 0, 1};
    ASSERT_EQ(loader.WriteNbrCycleSimu(kDocDestSimulator, cyclesPerStep, &result), 1) << result;
    auto seconds = [] {
        const std::uint8_t* clock = K52dc37_Interface + simu::kClock;
        return clock[0] + 60 * clock[1] + 3600 * clock[2];
    };
    const int before = seconds();
    for (int step = 0; step < 100; ++step) {
        std::uint8_t image[128] = {};
        ASSERT_EQ(loader.RunSimu(kDocDestSimulator, image, &result), 1) << result;
    }
    EXPECT_NEAR(seconds() - before, 10, 1);

    EXPECT_TRUE(doc->SetMode(kDocModeEdition));
    EXPECT_TRUE(realOrders.GetErrorDisplay());
}

// A save's files beside the project go through the real loader: the XML
// application file of the compiled program, and the controller image file.
TEST_F(SimulationEndToEnd, DerivedFilesThroughTheLoader)
{
    constexpr std::uint16_t kInTor = 35, kOutTor = 38;
    harness.RegisterTimes(5, {{kInTor, 10}, {kOutTor, 10}});
    compiler_test::ProgramBuilder& program = harness.program();
    const int input = program.Add(kInTor);
    const int output = program.Add(kOutTor);
    program.Link(input, 0, output, 0);
    auto doc = Document(1);
    DES_K7& record = doc->GetController()->Record();
    std::memset(record.RefCtlg, ' ', sizeof record.RefCtlg);
    std::memcpy(record.RefCtlg, "VX12", 4);
    doc->FillProgramTableFromController(false);
    CDocDerivedHost host({[] { return std::uint8_t{1}; }, [] { return QStringLiteral("/opt/k52/bin/"); }});
    SetDocFileServices({nullptr, &host});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Essai.pk7"));
    const bool written = doc->WriteDerivedFiles(path, true);
    SetDocFileServices({});
    ASSERT_TRUE(written) << real.reports.size();
    EXPECT_EQ(BaseIsSilentMode(), 0);

    QFile xml(dir.filePath(QStringLiteral("Essai.rpk7")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray text = xml.readAll();
    EXPECT_TRUE(text.startsWith("<?xml")) << text.left(64).constData();
    EXPECT_TRUE(text.contains("<Code_8>VX12")) << text.left(256).constData();
    EXPECT_TRUE(text.trimmed().endsWith("</UserApplication>"));
    QFile image(dir.filePath(QStringLiteral("Essai.gprs")));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_TRUE(image.readAll().startsWith("K7-GPRS"));
    // The image handed to the loader starts with the project path.
    EXPECT_EQ(0, std::memcmp(doc->GetImage(), path.toUpper().toLatin1().constData(), path.size()));
}

// The program's blocks take their models from the block-model library.
class LibraryModels : public IFctModelSource {
public:
    explicit LibraryModels(CDllDC41& library) : m_library(library) {}
    int GetModele(std::uint16_t type, BlockModelRecord* buffer) override { return m_library.GetModele(type, buffer); }

private:
    CDllDC41& m_library;
};

// An SFC chain of a resettable initial step and a step: the compiler links
// their "INV" pins in the program it checks. The code of the program stays
// the same through a second check, and through a save and an open, also of a
// file that holds the reset link as the workshop wrote it before leaving such
// links out of its files.
TEST_F(CompileEndToEnd, AResetChainCompilesTheSameAfterASecondCheckAndAfterSaveAndOpen)
{
    static constexpr std::uint16_t kResettableInitialStep = 42, kStep = 44;
    constexpr int kBottomOutput = 1, kResetOutput = 2, kFirstTopInputOfStep = 1, kFirstTopInputOfInitial = 2,
                  kResetInputOfStep = 3;
    harness.RegisterTimes(5, {{kResettableInitialStep, 10}, {kStep, 10}});
    LibraryModels library(models);
    SetFctModelSource(&library);
    RegisterStandardBlocks();
    CFctGestFonction::RegisterLoaderCreators();
    struct Registrations {
        ~Registrations()
        {
            for (std::uint16_t type : {kResettableInitialStep, kStep}) {
                if (std::unique_ptr<CFctBase> probe{CFctGestFonction::CreateFonction(type)})
                    probe->FreeModel();
            }
            CFctGestFonction::ClearFonctionClasses();
            SetFctModelSource(nullptr);
        }
    } registrations;
    QTemporaryDir dir;

    struct Compiled {
        PerfProg sizes;
        QByteArray code;
    };
    const auto check = [&](CIhmProjetDoc& doc) {
        int result = -1;
        EXPECT_EQ(doc.CheckedCompile(result, doc.GetImage(), 32916), 0);
        EXPECT_EQ(result, 0);
        const auto* image = reinterpret_cast<const char*>(doc.GetImage());
        return Compiled{ReadCompileResult(doc.GetResult()).PERF_PROG,
                        QByteArray(image + offsetof(CodeImage, initialisation),
                                   offsetof(CodeImage, parameterCount) - offsetof(CodeImage, initialisation))};
    };
    const auto graphOf = [](CIhmProjetDoc& doc) {
        return dynamic_cast<CFctGraphe*>(static_cast<IBaseDocument&>(doc).GetGraphe());
    };
    const auto expectSame = [](const Compiled& compiled, const Compiled& first) {
        EXPECT_EQ(compiled.sizes.PerfInitAppli, first.sizes.PerfInitAppli);
        EXPECT_EQ(compiled.sizes.PerfProgAppli, first.sizes.PerfProgAppli);
        EXPECT_TRUE(compiled.code == first.code);
    };

    for (const bool olderFile : {false, true}) {
        SCOPED_TRACE(olderFile ? "a file holding the reset link" : "a file of this workshop");
        CIhmProjetDoc doc(nullptr, std::make_unique<FakeUndo>());
        ASSERT_TRUE(doc.OnNewDocument());
        doc.SetController(MakeDocController("REF1", 7));
        doc.GetController()->Record() = *compiler_test::RoomyController();
        doc.GetProgramTable()->Header.Cycle = 1;
        CFctGraphe* graph = graphOf(doc);
        ASSERT_NE(graph, nullptr);
        CFctBase* initial = CFctGestFonction::CreateFonction(kResettableInitialStep);
        CFctBase* step = CFctGestFonction::CreateFonction(kStep);
        ASSERT_TRUE(initial && step);
        ASSERT_TRUE(initial->TryCreateInstance() && step->TryCreateInstance());
        graph->InsertFonction(initial, true, 0);
        graph->InsertFonction(step, true, 0);
        const auto connect = [](CFctBase* source, int output, CFctBase* destination, int input) {
            source->AddOutputDestination(destination->SetInputSourceOutput(source->GetOutputRecord(output), input),
                                         output);
        };
        connect(initial, kBottomOutput, step, kFirstTopInputOfStep);
        connect(step, kBottomOutput, initial, kFirstTopInputOfInitial);

        const Compiled first = check(doc);
        ASSERT_EQ(step->GetInputCell(kResetInputOfStep)->SourceS, initial->GetOutputRecord(kResetOutput));
        expectSame(check(doc), first);

        if (olderFile) {
            // A list filled beforehand is written as it is.
            graph->BuildAllLinks(nullptr, nullptr, false);
            graph->GetLinkList().Add(new CFctLien(initial->GetNumber(), kResetOutput, kPinGroupOutput,
                                                  step->GetNumber(), kResetInputOfStep));
        }
        const QString path = dir.filePath(QStringLiteral("Chain%1.pk7").arg(olderFile));
        ASSERT_TRUE(doc.OnSaveDocument(path));

        CIhmProjetDoc opened(nullptr, std::make_unique<FakeUndo>());
        ASSERT_TRUE(opened.OnOpenDocument(path));
        opened.GetController()->Record() = *compiler_test::RoomyController();
        CFctGraphe* read = graphOf(opened);
        ASSERT_NE(read, nullptr);
        CFctBase* readStep = read->FindFonction(step->GetNumber(), 0xFFFF);
        ASSERT_NE(readStep, nullptr);
        EXPECT_EQ(readStep->GetInputCell(kResetInputOfStep)->SourceS, nullptr) << "the reset link is the compiler's";
        expectSame(check(opened), first);
    }
}

// Without a loader bound every order and read fails cleanly.
TEST(LoaderOrdersWithoutLoader, EveryOrderFails)
{
    CDocLoaderOrders orders{{[] { return static_cast<CDllK52DC46*>(nullptr); }, nullptr, {}, {}}};
    CDocLoaderIdentity identity{[] { return static_cast<CDllK52DC46*>(nullptr); }};
    int state = 0, result = 0;
    EXPECT_FALSE(orders.ReadEtat(kDocDestController, state, result));
    EXPECT_EQ(result, 96);
    CDevVexa controller;
    EXPECT_FALSE(orders.StartMonitoring(kDocDestSimulator, controller, result));
    k52::platform::Event done(k52::platform::Event::ResetMode::Manual);
    EXPECT_FALSE(orders.StartMonitoringAsync(kDocDestController, controller, result, done));
    EXPECT_EQ(orders.GetProgramTypeIndex(), CDllK52DC46::GetLanguageOffset());
    DocIdentity record{};
    record.fill(0xEE);
    EXPECT_FALSE(identity.ReadIdentiteCible(kDocDestController, record, result));
    EXPECT_EQ(record, DocIdentity{});
}

}  // namespace

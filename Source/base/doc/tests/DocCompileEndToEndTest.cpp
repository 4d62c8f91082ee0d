// The document's compile step through the real compiler bridge, block-model
// library and compiler: a program too slow for its cycle makes the document
// raise the cycle factor from the compiler's own figures and compile again.
// First: its field "slots" is a keyword of Qt's.
#include "CompilerFixture.h"

#include "DocTargetTestSupport.h"
#include "dll/DllDC41.h"

namespace {

// The compiler's program builder and module registrations, outside a test of
// their own.
struct CompilerHarness : compiler_test::CompilerTest {
    void TestBody() override {}
    using CompilerTest::program;
    using CompilerTest::RegisterTimes;
    using CompilerTest::SetUp;
};

// The compiler bridge as the document sees it, over the real bridge.
class RealCompiler : public IFctCompilerBridge {
public:
    explicit RealCompiler(CDllDC42& bridge) : m_bridge(bridge) {}
    int StartCompile(std::uint32_t command, ProgramTable* program, const void* controller, const void* extension2,
                     const void* extension3, const void* device, void* output, void* record, int* result,
                     k52::platform::Event* done, bool progress) override
    {
        return m_bridge.StartCompile(command, program, static_cast<const DES_K7*>(controller),
                                     static_cast<const DES_X_K5*>(extension2),
                                     static_cast<const DES_X_K5*>(extension3), static_cast<const DES_X_K5*>(device),
                                     output, record, result, done, progress);
    }
    void RequestStop() override { m_bridge.RequestStop(); }
    bool IsFatalError(int code) const override { return CDllDC42::IsFatalError(code) != 0; }
    void ReportError(int code) override { reports.push_back(code); }
    int ReportErrorWith(int code, std::uint32_t) override
    {
        reports.push_back(code);
        return kBaseIdOk;
    }
    std::uint16_t GetFlaggedBlock(const void*) const override { return 0; }
    std::vector<int> reports;

private:
    CDllDC42& m_bridge;
};

class CompileEndToEnd : public DocTargetTest {
protected:
    void SetUp() override
    {
        DocTargetTest::SetUp();
        harness.SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(models.Load(QString::fromStdString(compiler_test::ProgramFile(kDc41ModuleFile))), 1);
        ASSERT_EQ(bridge.Load(QString::fromStdString(compiler_test::ProgramFile(kDc42ModuleFile))), 1);
        SetFctCompilerBridge(&real);
    }

    // A document over the builder's program with a 10 ms controller whose
    // cycle factor may go up to 5.
    std::unique_ptr<CIhmProjetDoc> Document(std::uint16_t factor)
    {
        auto doc = NewSessionDocument();
        SessionGraph(*doc).external = &harness.program().table();
        DES_K7& controller = doc->GetController()->Record();
        controller = *compiler_test::RoomyController();
        controller.Temps.RatioMaxCycle = 5;
        harness.program().table().Header.Cycle = factor;
        harness.program().table().Header.Chien_gde_on = 1;
        return doc;
    }

    CompilerHarness harness;
    CDllDC41 models;
    CDllDC42 bridge{&models};
    RealCompiler real{bridge};
};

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

}  // namespace

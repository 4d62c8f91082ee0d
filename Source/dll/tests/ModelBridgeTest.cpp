// The block-model bridge: internal models registered at load, model,
// controller, extension and execution-time operations, error texts.
#include <cstring>
#include <vector>

#include <gmock/gmock.h>

#include "DllFixture.h"
#include "dll/DllDC41.h"
#include "platform/ProgramFolder.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// An internal model written byte by byte: all zero but its type, one input
// "I1L" of the given pin kind, and the two flags near the end.
std::vector<std::uint8_t> ExpectedInternalModel(std::uint16_t type, std::uint32_t pinKind)
{
    // The size sets how much is compared, because the caller's memcmp uses expected.size(). It
    // must not exceed sizeof(BlockModelRecord), or the comparison would read past the buffer.
    std::vector<std::uint8_t> bytes(126976, 0);
    // The type is stored low byte first: 64384 is 0xFB80, so 0x80 goes to 0x30 and 0xFB to 0x31.
    bytes[0x30] = static_cast<std::uint8_t>(type & 0xFF);
    bytes[0x31] = static_cast<std::uint8_t>(type >> 8);
    bytes[0x33] = 1;
    // Only the three letters are copied; the zero after them comes from the zero-filled vector.
    std::memcpy(&bytes[0x3C], "I1L", 3);
    bytes[0x6C] = static_cast<std::uint8_t>(pinKind);
    bytes[0x1EFFA] = 1;
    bytes[0x1EFFC] = 1;
    return bytes;
}

// Installs the logging module before each test but leaves Load to the test body, so a test can set
// a knob first or leave the bridge unloaded.
class ModelBridgeTest : public DllTest {
protected:
    QString ModLog() { return PathOf(ModuleFile(K52_MODULE_MODLOG)); }
    void SetUp() override { Install(ModuleFile(K52_MODULE_MODLOG)); }

    static void ExpectInternalModels(CDllDC41& bridge)
    {
        // Paired by index with kInternalModelTypes, so a change of order there must be repeated
        // here.
        const std::uint32_t kinds[] = {2, 5, 6};
        auto buffer = std::make_unique<BlockModelRecord>();
        for (int i = 0; i < 3; ++i) {
            const std::uint16_t type = CDllDC41::kInternalModelTypes[i];
            SCOPED_TRACE(type);
            // The expected record is mostly zeros, so a byte that GetModele leaves unwritten stays
            // 0xEE and breaks the comparison.
            std::memset(buffer.get(), 0xEE, sizeof *buffer);
            // A failed assertion here leaves only this helper; the calling test goes on to its
            // next line.
            ASSERT_EQ(bridge.GetModele(type, buffer.get()), 1);
            const auto expected = ExpectedInternalModel(type, kinds[i]);
            EXPECT_EQ(std::memcmp(buffer.get(), expected.data(), expected.size()), 0);
        }
    }
};

TEST_F(ModelBridgeTest, LoadRegistersTheThreeInternalModels)
{
    CDllDC41 bridge;
    ASSERT_EQ(bridge.Load(ModLog()), 1);
    // ElementsAre wants exactly these calls in this order, so a missing, repeated or reordered
    // registration fails too.
    EXPECT_THAT(CallsOf("K7dc41_ModLog models"),
                ElementsAre("K7dc41_ModLog models command=2 type=64384", "K7dc41_ModLog models command=2 type=64385",
                            "K7dc41_ModLog models command=2 type=64386"));
    ExpectInternalModels(bridge);
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(ModelBridgeTest, TheRealModelLibraryKeepsTheInternalModels)
{
    CDllDC41 bridge;
    // The path leads to the program folder rather than to the installed logging module, so no call
    // log is checked here; the records read back must be the same ones.
    const auto real = k52::platform::ProgramFolder() / kDc41ModuleFile;
    ASSERT_EQ(bridge.Load(QString::fromStdString(real.string())), 1);
    ExpectInternalModels(bridge);
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(ModelBridgeTest, RefusedRegistrationFailsTheLoad)
{
    // Must come before Load, since the registrations take place inside it.
    dlltest::SetKnob("K7dc41_ModLog.refuse_add", 1);
    CDllDC41 bridge;
    EXPECT_EQ(bridge.Load(ModLog()), 0);
    // One message is expected although three models are due for registration: a refusal is
    // reported once and Load returns 0.
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("Erreur inconnue\n(erreur n° DC41_4)")));
}

TEST_F(ModelBridgeTest, RemovingAnUnregisteredTypeSucceeds)
{
    CDllDC41 bridge;
    ASSERT_EQ(bridge.Load(ModLog()), 1);
    // 300 was not registered, while 0xFB81 (64385) is the second type that Load registers. Both
    // removals return 1 without a message.
    EXPECT_EQ(bridge.RemoveModele(300, nullptr), 1);
    EXPECT_EQ(bridge.RemoveModele(0xFB81, nullptr), 1);
    auto buffer = std::make_unique<BlockModelRecord>();
    // Asking for the removed type proves that the removal took effect, and gives the single
    // message of this test.
    EXPECT_EQ(bridge.GetModele(0xFB81, buffer.get()), 0);
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("Modèle logique inconnu\n(erreur n° DC41_1)")));
}

TEST_F(ModelBridgeTest, CodesWithoutTextShowAnEmptyLine)
{
    CDllDC41 bridge;
    // Code 9 has no text, so the message starts directly with the line break before the error
    // number.
    EXPECT_EQ(bridge.ReportError(9), k52::platform::kAnswerOk);
    EXPECT_EQ(bridge.ReportError(7, 38021), k52::platform::kAnswerOk);
    // With the display off, ReportError returns 0 instead of kAnswerOk and shows nothing, hence
    // two messages for three reports.
    bridge.SetErrorDisplay(0);
    EXPECT_EQ(bridge.ReportError(1), 0);
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("\n(erreur n° DC41_9)"),
                                     QStringLiteral("Modèle d'extension inconnu\n\nVoulez-vous continuer ?\n(erreur n° DC41_7)")));
}

TEST_F(ModelBridgeTest, ControllerExtensionAndExecutionTimeArguments)
{
    CDllDC41 bridge;
    ASSERT_EQ(bridge.Load(ModLog()), 1);
    auto controller = std::make_unique<DES_K7>();
    auto extension = std::make_unique<DES_X_K5>();
    auto table = std::make_unique<ExecutionTimeTable>();
    EXPECT_EQ(bridge.AddModeleK5(1234, controller.get()), 1);
    EXPECT_EQ(bridge.GetModeleK5(1234, controller.get()), 1);
    // Removal takes only the key, which is why the log shows record=null for command 6.
    EXPECT_EQ(bridge.RemoveModeleK5(1234), 1);
    EXPECT_EQ(bridge.AddModeleX(3, extension.get()), 1);
    EXPECT_EQ(bridge.AddModelePerf(2, table.get()), 1);
    // Both commands do reach the library, as the perf log shows, yet the calls return 0. Each one
    // adds a code 4 message, which makes the two expected at the end.
    EXPECT_EQ(bridge.ModelePerfCmd11(2, table.get()), 0);
    EXPECT_EQ(bridge.ModelePerfCmd14(2, table.get()), 0);
    EXPECT_THAT(CallsOf("K7dc41_ModLog controllers"),
                ElementsAre("K7dc41_ModLog controllers command=5 key=1234 record=set",
                            "K7dc41_ModLog controllers command=7 key=1234 record=set",
                            "K7dc41_ModLog controllers command=6 key=1234 record=null"));
    EXPECT_THAT(CallsOf("K7dc41_ModLog extensions"),
                ElementsAre("K7dc41_ModLog extensions command=8 key=3 code=reference"));
    EXPECT_THAT(CallsOf("K7dc41_ModLog perf"),
                ElementsAre("K7dc41_ModLog perf command=12 type=0 key=2 size=11272 table=set entry=null",
                            "K7dc41_ModLog perf command=11 type=0 key=2 size=11272 table=set entry=null",
                            "K7dc41_ModLog perf command=14 type=0 key=2 size=11272 table=set entry=null"));
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("Erreur inconnue\n(erreur n° DC41_4)"),
                                     QStringLiteral("Erreur inconnue\n(erreur n° DC41_4)")));
}

TEST_F(ModelBridgeTest, WithoutTheLibraryOperationsReportCodeFourWithoutCalling)
{
    // Load is left out on purpose: the module is installed, but the bridge has no entry to call.
    CDllDC41 bridge;
    auto record = std::make_unique<BlockModelRecord>();
    EXPECT_EQ(bridge.AddModele(300, record.get()), 0);
    EXPECT_EQ(bridge.RemoveModeleK5(1), 0);
    EXPECT_EQ(bridge.AddModelePerf(1, nullptr), 0);
    // Asking for a model checks the entry instead.
    EXPECT_EQ(bridge.GetModele(300, record.get()), 0);
    // The first three operations each give the code 4 text. The fourth message comes from
    // GetModele and carries no error number.
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("Erreur inconnue\n(erreur n° DC41_4)"),
                                     QStringLiteral("Erreur inconnue\n(erreur n° DC41_4)"),
                                     QStringLiteral("Erreur inconnue\n(erreur n° DC41_4)"),
                                     QStringLiteral("Module  : Erreur fonction modèle logique inconnue.")));
}

}  // namespace

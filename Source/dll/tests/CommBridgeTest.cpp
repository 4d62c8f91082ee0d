// The two communication bridges: identity call and error texts.
#include <gmock/gmock.h>

#include "DllFixture.h"
#include "dll/DllDC47.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Each test installs module files, loads them through a bridge and drives the bridge, then reads
// back what DllTest recorded: the calls that reached the modules and the texts of the message
// boxes.
class CommBridgeTest : public DllTest {};

TEST_F(CommBridgeTest, IdentitySendsProductFiveCommandZeroAndSixZeroWords)
{
    for (const char* file : {K52_MODULE_COMM_SERIAL, K52_MODULE_COMM_ETHERNET})
        Install(ModuleFile(file));
    CDllK52DC47 serial;
    CDllK52DC48 ethernet;
    ASSERT_EQ(serial.Load(PathOf(ModuleFile(K52_MODULE_COMM_SERIAL))), 1);
    ASSERT_EQ(ethernet.Load(PathOf(ModuleFile(K52_MODULE_COMM_ETHERNET))), 1);
    // One zeroed identity serves both bridges; the six words logged for each call are zero.
    DllIdentity identity{};
    EXPECT_EQ(serial.Init(&identity), 1);
    EXPECT_EQ(ethernet.Init(&identity), 1);
    EXPECT_THAT(CallsOf("K7dc47_Comm comm"),
                ElementsAre("K7dc47_Comm comm product=5 command=0 out=set words=0,0,0,0,0,0"));
    EXPECT_THAT(CallsOf("K7DC48_Comm comm"),
                ElementsAre("K7DC48_Comm comm product=5 command=0 out=set words=0,0,0,0,0,0"));
    EXPECT_EQ(serial.IsVersion(47, 9), 1);
    EXPECT_EQ(ethernet.IsVersion(47, 10), 1);
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(CommBridgeTest, FailingIdentityShowsTheUnknownErrorInItsFormat)
{
    Install(ModuleFile(K52_MODULE_COMM_ETHERNET));
    // Makes the module's identity call answer 7. Init turns that into 0 and shows a message box
    // whose text ends in the same 7.
    dlltest::SetKnob("K7DC48_Comm.identity", 7);
    CDllK52DC48 ethernet;
    ASSERT_EQ(ethernet.Load(PathOf(ModuleFile(K52_MODULE_COMM_ETHERNET))), 1);
    DllIdentity identity{};
    EXPECT_EQ(ethernet.Init(&identity), 0);
    QString version;
    ethernet.GetVersionText(version);
    // After a failed identity call the version text reads 255.255.
    EXPECT_EQ(version, QStringLiteral("255.255"));
    EXPECT_EQ(ethernet.ReportError(12, 38021), k52::platform::kAnswerOk);
    // With the display off, ReportError answers 0 and opens no box, which is why three failures
    // leave only two texts below.
    ethernet.SetErrorDisplay(0);
    EXPECT_EQ(ethernet.ReportError(12), 0);
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("Erreur inconnue\n(erreur n° DC47_7)"),
                                     QStringLiteral("Erreur inconnue\n\nVoulez-vous continuer ?\n(erreur n° DC47_12)")));
}

}  // namespace

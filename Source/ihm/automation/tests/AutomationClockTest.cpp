// The clock and identity methods through the real loader bridge over the
// scripted test loader and the real converter: what reaches the controller
// and how the bytes it answers come back to the client.
#include <gtest/gtest.h>

#include "AutomationFakes.h"
#include "DC46_Msg.pb.h"
#include "LoaderFixture.h"
#include "automation/InstruComServeur.h"

namespace automation_clock_test {

// The loader's answer to `order`, with `zone` in the field `put` fills.
std::string LoaderAnswer(std::uint32_t order, const std::string& zone = {},
                         void (RespChargeur::*put)(const std::string&) = nullptr)
{
    // The code is 0, so a call scripted with this answer counts as done, and the order is echoed
    // as the loader's reply to it. Without `put` no byte field is filled, which is enough for
    // setTime, whose order 30 brings nothing back.
    RespChargeur answer;
    answer.set_cr(0);
    answer.set_ordre(order);
    if (put)
        (answer.*put)(zone);
    return answer.SerializeAsString();
}

class AutomationClock : public ConverterLoaderTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the fake workshop then takes a plain pointer to the bridge
        // the fixture holds. It does not own it, and a test can set it to null to play a workshop
        // without a loader.
        ConverterLoaderTest::SetUp();
        workshop.loader = bridge.get();
    }
    // The order and destination of the last loader call.
    std::pair<std::uint32_t, std::uint32_t> LastCall() const
    {
        // The call counter can run past the entries the log keeps, so it is capped before it
        // serves as an index: beyond kTestChargeurLogged calls, this gives the last entry kept. No
        // call at all gives {0, 0} in place of index -1.
        const int calls = std::min(Log().calls.load(), kTestChargeurLogged);
        if (calls == 0)
            return {0, 0};
        return {Log().orders[calls - 1], Log().destinations[calls - 1]};
    }

    FakeWorkshop workshop;
    FakeDiscovery discovery;
    // Declared after the two fakes it is given, so it is built after them and destroyed before
    // them.
    CInstruComServeur serveur{workshop, discovery};
};

}  // namespace
using namespace automation_clock_test;

TEST_F(AutomationClock, SetTimeSendsTheLowByteOfEachValueToTheDestination)
{
    RecordingTrace& trace = Trace();
    for (const std::uint32_t destination : {kLoaderControllerOwn, kLoaderController}) {
        SCOPED_TRACE(destination);
        // Cleared for each destination, or the second round could pass on the line traced by the
        // first.
        trace.lines.clear();
        Script(0, LoaderAnswer(30));
        // Values beyond a byte keep their low byte only: 0x13A → 0x3A, −5 → 0xFB.
        const QList<int> clock{0x13A, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x7FFFFF0D, -5};
        // Starts at a value no answer here uses, so the 0 read below was written by the call.
        int cr = 7;
        EXPECT_EQ(serveur.setTime(clock, int(destination), cr), 0);
        EXPECT_EQ(cr, 0);
        EXPECT_EQ(LastCall(), std::make_pair(30u, destination));
        EXPECT_TRUE(trace.Has(":30:HEURE_DATE=3A02030405060708090A0B0C0DFB\n")) << trace.Text();
    }
}

TEST_F(AutomationClock, GetTimeWidensEachByteAndOnlyTheDriftKeepsItsSign)
{
    // All fourteen bytes are 0xFB, so position alone decides how a byte is read: the first
    // thirteen must come back as 251, the last as 251 - 256 = -5.
    Script(0, LoaderAnswer(29, std::string(14, '\xFB'), &RespChargeur::set_binairerecu));
    // Holds one entry beforehand, so a getTime that appended to the list would give fifteen values
    // and fail.
    QList<int> clock{99};
    int cr = 7;
    EXPECT_EQ(serveur.getTime(int(kLoaderController), clock, cr), 0);
    EXPECT_EQ(cr, 0);
    EXPECT_EQ(LastCall(), std::make_pair(29u, std::uint32_t(kLoaderController)));
    QList<int> expected(13, 251);
    expected << -5;
    EXPECT_EQ(clock, expected) << "Sec to DateHvs as 0-255, Derive as a signed byte";
}

TEST_F(AutomationClock, GetVirGivesTheTwoVersionBlocksOfTheIdentity)
{
    // Neighbouring bytes differ, so a block read one byte off would show. The value wraps below
    // zero: byte 80 is 255 - 80 = 175, and byte 299 is 255 - 299 = -44, kept as 212.
    std::string identity(kIdentityRecordBytes, '\0');
    for (std::size_t i = 0; i < identity.size(); ++i)
        identity[i] = char(255 - i);
    Script(0, LoaderAnswer(2, identity, &RespChargeur::set_datacmdcrret));
    QList<int> versions;
    int cr = 7;
    EXPECT_EQ(serveur.getVIR(versions, cr), 0);
    EXPECT_EQ(cr, 0);
    EXPECT_EQ(LastCall(), std::make_pair(2u, std::uint32_t(kLoaderControllerOwn)));
    // Nine bytes from 80, then nine from 299, make eighteen values: 175 down to 167, then 212 down
    // to 204.
    QList<int> expected;
    for (const std::size_t first : {std::size_t(80), std::size_t(299)})
        for (std::size_t i = first; i < first + 9; ++i)
            expected << int(std::uint8_t(identity[i]));
    EXPECT_EQ(versions, expected);
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](int v) { return v > 127; }))
        << "the fixture holds bytes above 127, which stay positive";
}

TEST_F(AutomationClock, AFailingOrderAnswersMinusThreeWithoutABox)
{
    const QList<int> clock(14, 1);
    // Each entry wraps its method as a call that takes only the Cr and returns the hr, so one loop
    // can check them all. The two that fill a list also check that a failure leaves it empty.
    for (const auto& [what, call] : std::vector<std::pair<const char*, std::function<int(int&)>>>{
             {"setTime", [&](int& cr) { return serveur.setTime(clock, 5, cr); }},
             {"getTime",
              [&](int& cr) {
                  QList<int> read;
                  const int hr = serveur.getTime(5, read, cr);
                  EXPECT_TRUE(read.isEmpty());
                  return hr;
              }},
             {"getVIR",
              [&](int& cr) {
                  QList<int> read;
                  const int hr = serveur.getVIR(read, cr);
                  EXPECT_TRUE(read.isEmpty());
                  return hr;
              }},
             {"launchDiagnostic",
              [&](int& cr) {
                  // The identification reads the controller's identity through the bridge.
                  discovery.diagnostic = [&] {
                      std::vector<std::uint8_t> identity(kIdentityRecordBytes);
                      std::int32_t code = 0;
                      return bridge->ReadIdentiteCible(kLoaderControllerOwn, identity.data(), &code) != 0;
                  };
                  return serveur.launchDiagnostic(cr);
              }}}) {
        SCOPED_TRACE(what);
        Script(10);
        // Set to 1 before each call, so the last check of the round catches a method that changes
        // the setting to stay silent and does not put it back.
        bridge->SetErrorDisplay(1);
        int cr = 7;
        EXPECT_EQ(call(cr), 1);
        EXPECT_EQ(cr, -3);
        EXPECT_TRUE(NewBoxes().isEmpty()) << "the service shows no message";
        EXPECT_EQ(bridge->GetErrorDisplay(), 1) << "the workshop's own setting stays";
    }
    // A workshop without a bridge must give the same answer as a failed order.
    workshop.loader = nullptr;
    int cr = 7;
    EXPECT_EQ(serveur.setTime(clock, 5, cr), 1);
    EXPECT_EQ(cr, -3) << "no bridge";
}

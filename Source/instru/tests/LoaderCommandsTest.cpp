// Loader commands replayed through the real loader bridge over the scripted
// test loader and the real converter: the order each one issues, and the bridge's error display
// switched off during the call and restored after it.
#include "LoaderFixture.h"
#include "ScenarioFixture.h"

#include "instru/cmd/CommandFactoryMap.h"
#include "instru/cmd/InstruCmdBase.h"
#include "DC46_Msg.pb.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct LoaderCase {
    int code;
    const char* dataIn;
    std::uint32_t order;  // 0: the command calls nothing
};

class LoaderCommandsTest : public ConverterLoaderTest {
protected:
    void Replay(int family, int code, const char* dataIn) {
        const CommandFactoryMap factory;
        std::unique_ptr<CInstruCmdBase> command = factory.Create(family, code, QString());
        ASSERT_NE(command, nullptr);
        pugi::xml_document document;
        document.load_string((std::string("<DATA_IN>") + dataIn + "</DATA_IN>").c_str());
        ASSERT_EQ(command->Parse(document.first_child(), store), 0) << dataIn;
        EXPECT_TRUE(command->Execute(&frame));
    }

    std::vector<std::uint32_t> Orders() const {
        const int calls = std::min(Log().calls.load(), kTestChargeurLogged);
        return {Log().orders, Log().orders + calls};
    }

    CInstruStorage store;
    RecordingFrame frame;
};

void SeeErrorDisplay(void* context) {
    auto* seen = static_cast<std::pair<CDllK52DC46*, int>*>(context);
    seen->second = seen->first->GetErrorDisplay();
}

TEST_F(LoaderCommandsTest, EachCommandIssuesItsOrderWithTheErrorDisplayOff) {
    frame.loader = bridge.get();
    const LoaderCase cases[] = {
        {1, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 1},
        {40, "<Data>01 02 03 04 00 00 00 00 00 00</Data>", 40},
        {23, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 23},
        {25, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 25},
        {28, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 28},
        {38, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 38},
        {71, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 71},
        {11, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 0},
    };
    for (const LoaderCase& c : cases) {
        SCOPED_TRACE(c.code);
        std::pair<CDllK52DC46*, int> seen{bridge.get(), -1};
        Script(0, std::string(64, '\0'), &SeeErrorDisplay, &seen);
        const int before = Log().calls.load();
        bridge->SetErrorDisplay(1);
        Replay(46, c.code, c.dataIn);
        const std::vector<std::uint32_t> orders = Orders();
        if (c.order == 0) {
            EXPECT_EQ(Log().calls.load(), before) << "calls nothing";
        } else {
            ASSERT_GT(Log().calls.load(), before);
            EXPECT_NE(std::find(orders.begin() + std::min<std::size_t>(before, orders.size()), orders.end(), c.order),
                      orders.end());
            EXPECT_EQ(seen.second, 0) << "no box during a replay";
        }
        EXPECT_EQ(bridge->GetErrorDisplay(), 1) << "restored";
    }
}

TEST_F(LoaderCommandsTest, WithoutALoaderBridgeTheStepFails) {
    const CommandFactoryMap factory;
    std::unique_ptr<CInstruCmdBase> command = factory.Create(46, 1, QString());
    pugi::xml_document document;
    document.load_string("<DATA_IN><DEST_CHARGEUR>5</DEST_CHARGEUR></DATA_IN>");
    ASSERT_EQ(command->Parse(document.first_child(), store), 0);
    EXPECT_FALSE(command->Execute(&frame));
}

}  // namespace

namespace {

TEST_F(LoaderCommandsTest, ARawLoaderCallRepeatsTheOrderOfItsRecordedRequest) {
    frame.loader = bridge.get();
    RequestChargeur request;
    request.set_destinataire(5);
    request.set_ordre(71);
    const std::string bytes = request.SerializeAsString();
    QString hex = QString::fromLatin1(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex().toUpper());
    const std::string dataIn = "<Data>" + hex.toStdString() + "</Data><TailleOut>0</TailleOut><ProgBar>0</ProgBar>";
    std::pair<CDllK52DC46*, int> seen{bridge.get(), -1};
    Script(0, "ok", &SeeErrorDisplay, &seen);
    bridge->SetErrorDisplay(1);
    Replay(461, 98, dataIn.c_str());
    ASSERT_EQ(Log().calls.load(), 1);
    EXPECT_EQ(Log().orders[0], 71u);
    EXPECT_EQ(Log().destinations[0], 5u);
    EXPECT_EQ(seen.second, 0);
    EXPECT_EQ(bridge->GetErrorDisplay(), 1);
}

}  // namespace

namespace {

// What the bridge traces of its inputs shows what the command handed it.
TEST_F(LoaderCommandsTest, RecordedBytesReachTheBridgeAsTheOrderTakesThem) {
    frame.loader = bridge.get();
    RecordingTrace& trace = Trace();
    Script(0, std::string(64, '\0'));
    Replay(46, 40, "<Data>01 02 03 04 00 00 00 00 00 00</Data>");
    EXPECT_TRUE(trace.Has("6:40:Data=01020304")) << "slots 0x0102 and 0x0304\n" << trace.Text();
    Replay(46, 22, "<Data>0A 0B 0C</Data>");
    EXPECT_TRUE(trace.Has("0A0B0C0000000000")) << "a shorter list leaves zeros\n" << trace.Text();
}

}  // namespace

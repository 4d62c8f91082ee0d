// Loader commands replayed through the real loader bridge over the scripted
// test loader and the real converter: the order each one issues, and the bridge's error display
// switched off during the call and restored after it.
#include "LoaderFixture.h"
#include "ScenarioFixture.h"
#include "TraceFixture.h"

#include "CodeImage.h"
#include "LoaderExchangeArea.h"
#include "PluginTable.h"
#include "SimuInterface.h"
#include "dll/DllProgress.h"
#include "instru/InstruSession.h"
#include "instru/cmd/CommandFactoryMap.h"
#include "instru/cmd/InstruCmdBase.h"
#include "instru/cmd/InstruCmdLoader.h"
#include "instru/elements/CarteFilleElements.h"
#include "instru/elements/CompilerElements.h"
#include "instru/elements/InstruDllTrace.h"
#include "instru/elements/PluginElements.h"
#include "instru/exec/InstruExec.h"
#include "DC46_Msg.pb.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

struct LoaderCase {
    int code;
    const char* dataIn;
    std::uint32_t order;  // 0: the command calls nothing
};

class LoaderCommandsTest : public ConverterLoaderTest {
protected:
    // Parses and runs one command; `kept` takes it when given.
    void Replay(int family, int code, const char* dataIn, std::unique_ptr<CInstruCmdBase>* kept = nullptr) {
        std::unique_ptr<CInstruCmdBase> command = Parsed(family, code, dataIn);
        ASSERT_NE(command, nullptr);
        EXPECT_TRUE(command->Execute(&frame));
        if (kept)
            *kept = std::move(command);
    }
    std::unique_ptr<CInstruCmdBase> Parsed(int family, int code, const std::string& dataIn) {
        const CommandFactoryMap factory;
        std::unique_ptr<CInstruCmdBase> command = factory.Create(family, code, QString());
        if (!command)
            return nullptr;
        pugi::xml_document document;
        document.load_string(("<DATA_IN>" + dataIn + "</DATA_IN>").c_str());
        const int parsed = command->Parse(document.first_child(), store);
        EXPECT_EQ(parsed, 0) << dataIn.substr(0, 200);
        return parsed == 0 ? std::move(command) : nullptr;
    }
    // The order of each loader call since the last script.
    int CallsOf(std::uint32_t order) const {
        const std::vector<std::uint32_t> orders = Orders();
        return static_cast<int>(std::count(orders.begin(), orders.end(), order));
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
        {6, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 6},
        {11, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 0},
        {73, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 0},
        {72, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 72},
        {74, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 74},
        {75, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 0},
        {76, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 76},
        {77, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 77},
        {78, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 78},
        {79, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 79},
        {83, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 83},
    };
    for (const LoaderCase& c : cases) {
        SCOPED_TRACE(c.code);
        std::pair<CDllK52DC46*, int> seen{bridge.get(), -1};
        Script(0, std::string(64, '\0'), &SeeErrorDisplay, &seen);
        // A program read goes out only after a password check granted it.
        bridge->Area().transferPermission = 1;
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

// The monitoring's paged read recorded with the loader's orders, one step per
// page: its replay takes each page's step and reads no page, since a page is
// asked for by the read itself once order 72 answered, and no step fails.
TEST_F(LoaderCommandsTest, ARecordedPagedReadReplaysWithoutReadingAPage) {
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("pages.Log"));
    RespChargeur page;
    page.set_cr(0);
    page.set_ordre(73);
    page.set_zoneparam(std::string(2048, '\x01'));
    Script(0, page.SerializeAsString());
    {
        CInstruSession session;
        session.SetOptions(kInstruLoaderOrder);
        ASSERT_EQ(session.StartRecording(trace), 0) << session.LastError().toStdString();
        CInstruDllTrace recorder(session);
        SetDllTraceSession(&recorder);
        device.Memoire.TailleZoneParam = 4000;  // two pages of 2048 bytes
        bridge->Area().pageCount = 2;
        std::int32_t result = -1;
        EXPECT_EQ(bridge->Ordre73(5, &result, &device), 1) << result;
        SetDllTraceSession(nullptr);
        session.StopRecording();
    }
    ASSERT_EQ(CallsOf(73), 2);
    pugi::xml_document recorded;
    ASSERT_TRUE(recorded.load_file(trace.toStdString().c_str()));
    EXPECT_EQ(recorded.select_nodes("/OSTRANE/LOGS/Log[COMMANDE/Num='73']").size(), 2u);

    frame.loader = bridge.get();
    Script(0, page.SerializeAsString());
    CInstruExec executor;
    executor.SetFrame(&frame);
    const RunOutcome outcome = RunScenario(executor, trace);
    EXPECT_EQ(outcome.result, CInstruExec::Clean) << "no step refused";
    EXPECT_EQ(outcome.count, 2u);
    EXPECT_EQ(Log().calls.load(), 0) << "no page read";
}

// A simulation recorded with the loader's orders: the bridge traces each
// cycle (order 18) with the monitoring image it sent as its `Data`, the
// second unchanged one as "...". The replay takes every cycle's step and
// sends the simulator the recorded image again, which a recording of the
// replay shows as the same `Data`.
TEST_F(LoaderCommandsTest, ARecordedSimulationCycleReplaysWithTheImageItSent) {
    constexpr std::uint32_t kSimulator = 3;
    std::array<std::uint8_t, 128> image{};
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + 1);
    RespChargeur answer;
    answer.set_cr(0);
    answer.set_ordre(18);
    bridge->SetErrorDisplay(0);
    QTemporaryDir dir;
    // Records what `act` makes the bridge do; the Data of each cycle traced.
    const auto record = [&](const QString& trace, const std::function<void()>& act) {
        std::vector<std::string> data;
        {
            CInstruSession session;
            session.SetOptions(kInstruLoaderOrder);
            EXPECT_EQ(session.StartRecording(trace), 0) << session.LastError().toStdString();
            CInstruDllTrace recorder(session);
            SetDllTraceSession(&recorder);
            act();
            SetDllTraceSession(nullptr);
            session.StopRecording();
        }
        pugi::xml_document recorded;
        EXPECT_TRUE(recorded.load_file(trace.toStdString().c_str()));
        for (const pugi::xpath_node& node :
             recorded.select_nodes("/OSTRANE/LOGS/Log[COMMANDE/BLOC_DC='46' and COMMANDE/Num='18']/DATA_IN/Data"))
            data.push_back(node.node().child_value());
        return data;
    };
    const QString trace = dir.filePath(QStringLiteral("simulation.Log"));
    Script(0, answer.SerializeAsString());
    const std::vector<std::string> recorded = record(trace, [&] {
        for (int cycle = 0; cycle < 2; ++cycle) {
            std::int32_t result = -1;
            bridge->RunSimu(kSimulator, image.data(), &result);
        }
    });
    ASSERT_EQ(recorded.size(), 2u) << "each cycle is a step with its image";
    ASSERT_EQ(CallsOf(18), 2);
    const std::uint32_t sentLength = Log().dataLengths[0];

    frame.loader = bridge.get();
    Script(0, answer.SerializeAsString());
    RunOutcome outcome;
    const std::vector<std::string> replayed = record(dir.filePath(QStringLiteral("replay.Log")), [&] {
        CInstruExec executor;
        executor.SetFrame(&frame);
        outcome = RunScenario(executor, trace);
    });
    EXPECT_EQ(outcome.result, CInstruExec::Clean) << "no step refused";
    EXPECT_EQ(outcome.count, 2u);
    ASSERT_EQ(CallsOf(18), 2);
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(Log().destinations[call], kSimulator);
        EXPECT_EQ(Log().dataLengths[call], sentLength);
    }
    EXPECT_EQ(replayed, recorded) << "the same image, sent twice";
}

// The scratch daughter-board configuration and label table of a recording.
class ScratchCarteFille final : public ICarteFilleConfig {
public:
    CarteFilleData* FlatImage() override { return image.get(); }
    void SetFromImage(const CarteFilleData& from) override { *image = from; }
    std::unique_ptr<CarteFilleData> image = std::make_unique<CarteFilleData>();
};

class ScratchLabels final : public ILabelTable {
public:
    std::uint8_t* Image() override { return table.data(); }
    void CopyFrom(const std::uint8_t* from) override { std::memcpy(table.data(), from, table.size()); }
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(kLabelTableBytes, 0);
};

// Orders 72 to 83 that the monitoring, a program write and the data-log and
// daughter-board reads record as steps of their own: a recording of each, to
// the controller by the session (destination 1), replays without a failed
// step, and the orders a replay can run go to the loader again with the
// recorded destination; the page of the paged read and the data-log area's
// read, whose size the recording does not hold, read their inputs alone.
TEST_F(LoaderCommandsTest, EveryRecordedMonitoringAndDataLogOrderReplaysWithItsRecordedDestination) {
    constexpr std::uint32_t kRecorded = 1;
    struct RecordedOrder {
        std::uint32_t order;
        std::function<void(std::int32_t*)> issue;
        bool calledAgain;
    };
    ScratchCarteFille carteFille;
    ScratchLabels labels;
    std::vector<std::uint8_t> dataLog(4096, 0);
    std::uint32_t words[4] = {};
    CDllK52DC46& loader = *bridge;
    const RecordedOrder orders[] = {
        {72, [&](std::int32_t* r) { loader.Ordre72(kRecorded, r); }, true},
        {73, [&](std::int32_t* r) { loader.Ordre73(kRecorded, r, &device); }, false},
        {74, [&](std::int32_t* r) { loader.Ordre74(kRecorded, r); }, true},
        {75, [&](std::int32_t* r) { loader.Ordre75(kRecorded, dataLog.data(), 4096, 4096, r); }, false},
        {76, [&](std::int32_t* r) { loader.ReadCarteFille(kRecorded, &carteFille, nullptr, r); }, true},
        {77, [&](std::int32_t* r) { loader.Ordre77(kRecorded, &words[0], &words[1], &words[2], &words[3], r); }, true},
        {78, [&](std::int32_t* r) { loader.Ordre78(kRecorded, &labels, r); }, true},
        {79, [&](std::int32_t* r) { loader.Ordre79(kRecorded, &carteFille, r); }, true},
        {83, [&](std::int32_t* r) { loader.Ordre83(kRecorded, r); }, true},
    };
    RespChargeur answer;
    answer.set_cr(0);
    answer.set_datacmdcrret(std::string(16, '\0'));
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("orders.Log"));
    bridge->SetErrorDisplay(0);
    device.Memoire.TailleZoneParam = 2048;  // one page of the paged read
    bridge->Area().pageCount = 1;
    {
        CInstruSession session;
        session.SetOptions(kInstruLoaderOrder);
        ASSERT_EQ(session.StartRecording(trace), 0) << session.LastError().toStdString();
        CInstruDllTrace recorder(session);
        SetDllTraceSession(&recorder);
        for (const RecordedOrder& o : orders) {
            answer.set_ordre(static_cast<std::int32_t>(o.order));
            Script(0, answer.SerializeAsString());
            std::int32_t result = -1;
            o.issue(&result);
        }
        SetDllTraceSession(nullptr);
        session.StopRecording();
    }
    pugi::xml_document recorded;
    ASSERT_TRUE(recorded.load_file(trace.toStdString().c_str()));
    for (const RecordedOrder& o : orders) {
        const std::string step = "/OSTRANE/LOGS/Log[COMMANDE/BLOC_DC='46' and COMMANDE/Num='" +
                                 std::to_string(o.order) + "']/DATA_IN/DEST_CHARGEUR";
        const pugi::xpath_node_set recordedStep = recorded.select_nodes(step.c_str());
        ASSERT_EQ(recordedStep.size(), 1u) << "order " << o.order << " is a step of its own";
        EXPECT_STREQ(recordedStep.first().node().child_value(), "1") << o.order;
    }

    frame.loader = bridge.get();
    Script(0, answer.SerializeAsString());
    CInstruExec executor;
    executor.SetFrame(&frame);
    const RunOutcome outcome = RunScenario(executor, trace);
    EXPECT_EQ(outcome.result, CInstruExec::Clean) << "no step failed";
    EXPECT_EQ(outcome.count, std::size(orders));
    const int calls = std::min(Log().calls.load(), kTestChargeurLogged);
    for (const RecordedOrder& o : orders) {
        SCOPED_TRACE(o.order);
        std::vector<std::uint32_t> destinations;
        for (int i = 0; i < calls; ++i)
            if (Log().orders[i] == o.order)
                destinations.push_back(Log().destinations[i]);
        if (o.calledAgain)
            EXPECT_EQ(destinations, std::vector<std::uint32_t>{kRecorded}) << "called once, where it was recorded to";
        else
            EXPECT_TRUE(destinations.empty()) << "reads its inputs alone";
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

namespace {

// The hexadecimal request of a raw loader call of `order` to the controller.
std::string RawRequest(std::uint32_t order) {
    RequestChargeur request;
    request.set_destinataire(5);
    request.set_ordre(order);
    const std::string bytes = request.SerializeAsString();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex().toUpper().toStdString();
}

std::string Hex(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toHex().toUpper().toStdString();
}

// The response buffer of a raw call is what the loader may fill: 40000 bytes
// when the recording gave no size, else the recorded size, as the entry sees
// it (an answer larger than the buffer does not fit: result 15).
TEST_F(LoaderCommandsTest, ARawLoaderCallHandsTheLoaderItsWholeResponseBuffer) {
    frame.loader = bridge.get();
    RecordingTrace& trace = Trace();
    const std::string answer(1000, '\x5A');
    struct Case {
        const char* tailleOut;
        const char* capacity;
        const char* entryResult;
    };
    const Case cases[] = {{"0", "40000", "0"}, {"1000", "1000", "0"}, {"100", "100", "15"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tailleOut);
        trace.lines.clear();
        Script(0, answer);
        const std::string dataIn =
            "<Data>" + RawRequest(1) + "</Data><TailleOut>" + c.tailleOut + "</TailleOut><ProgBar>0</ProgBar>";
        Replay(461, 98, dataIn.c_str());
        ASSERT_EQ(CallsOf(1), 1);
        EXPECT_TRUE(trace.Has(std::string("6:1:TailleOut=") + c.capacity));
        EXPECT_TRUE(trace.Has(std::string("7:") + c.entryResult + ":Data="));
        if (std::string(c.entryResult) == "0") {
            EXPECT_TRUE(trace.Has("7:0:Data=" + Hex(answer) + "\n")) << "the whole answer came back";
        }
    }
}

// Elements as the workshop's trace writes them into a recorded DATA_IN.
class RecordedElements {
public:
    RecordedElements() {
        host.userFolder = dir.path();
        CInstruClock clock{[] { return 1000u; }, [] { return QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)); }};
        session = std::make_unique<CInstruSession>(clock, &host);
        session->SetOptions(0xFFFF & ~kInstruRawResultFile);
        EXPECT_EQ(session->StartRecording(dir.path() + "/"), 0);
    }
    // The element `name` that `write` puts into a unit, as XML text.
    std::string Of(const char* name, const std::function<void(CInstruAcqUnit&)>& write) {
        CInstruAcqUnit* unit = session->OpenUnit(kTraceLoaderOrder);
        if (!unit)
            return {};
        write(*unit);
        unit->EndLog();
        const std::string text = unit->GetText();
        session->CloseUnit(unit);
        pugi::xml_document document;
        document.load_string(("<root>" + text + "</root>").c_str());
        const pugi::xml_node found = document.document_element().find_node(
            [name](const pugi::xml_node& node) { return std::string(node.name()) == name; });
        EXPECT_TRUE(found) << name << " in\n" << text;
        std::ostringstream out;
        found.print(out, "", pugi::format_raw);
        return out.str();
    }

private:
    QTemporaryDir dir;
    FakeInstruHost host;
    std::unique_ptr<CInstruSession> session;
};

std::uint8_t* PluginEntry(std::vector<std::uint8_t>& table, std::uint32_t index) {
    return table.data() + kPluginTableHeader + index * kPluginEntryBytes;
}

// A plug-in table of simulation entries (no controller binary) of these types.
std::vector<std::uint8_t> PluginTableOf(std::initializer_list<std::uint16_t> types) {
    std::vector<std::uint8_t> table(kPluginTableBytes, 0);
    std::uint32_t index = 0;
    for (const std::uint16_t type : types) {
        std::uint8_t* entry = PluginEntry(table, index++);
        entry[kPluginEntryType] = static_cast<std::uint8_t>(type);
        entry[kPluginEntryType + 1] = static_cast<std::uint8_t>(type >> 8);
        entry[kPluginEntryHandle] = 1;  // the trace writes entries that have one
    }
    table[0] = static_cast<std::uint8_t>(index);
    return table;
}

// One recording of each element the program commands read; each written once,
// since the trace writes "..." for bytes it traced last under the same key.
const std::map<std::string, std::string>& ProgramElements() {
    static const std::map<std::string, std::string> elements = [] {
        RecordedElements recorded;
        std::map<std::string, std::string> made;
        auto image = std::make_unique<CodeImage>();
        std::memset(image.get(), 0, sizeof(CodeImage));
        made["IS42"] = recorded.Of("IS42", [&](CInstruAcqUnit& unit) { WriteIS42(unit, kTraceDataIn, 9, image.get()); });
        CarteFilleData board{};
        made["PROG_CARTE_FILLE"] = recorded.Of(
            "PROG_CARTE_FILLE", [&](CInstruAcqUnit& unit) { WriteProgCarteFille(unit, kTraceDataIn, 9, &board); });
        std::vector<std::uint8_t> labels(kLabelTableBytes, 0);
        made["ZONE_LABEL"] = recorded.Of(
            "ZONE_LABEL", [&](CInstruAcqUnit& unit) { WriteZoneLabel(unit, kTraceDataIn, 9, labels.data()); });
        const std::vector<std::uint8_t> plugins = PluginTableOf({50001});
        made["FONC_MET"] =
            recorded.Of("FONC_MET", [&](CInstruAcqUnit& unit) { WriteFoncMet(unit, kTraceDataIn, 9, plugins.data()); });
        return made;
    }();
    return elements;
}

std::optional<RequestChargeur> TracedRequest(const RecordingTrace& trace, std::uint32_t order);

// What a program write and a comparison hand the bridge: the daughter-board
// image and the label table of a write only when the daughter board was
// recorded (the labels then even unrecorded), of a comparison each by its own
// reading.
TEST_F(LoaderCommandsTest, ProgramWriteAndCompareHandTheBridgeOnlyTheZonesTheirRecordingAllows) {
    frame.loader = bridge.get();
    RecordingTrace& trace = Trace();
    const auto& elements = ProgramElements();
    for (const char* name : {"IS42", "PROG_CARTE_FILLE", "ZONE_LABEL", "FONC_MET"})
        ASSERT_FALSE(elements.at(name).empty()) << name;
    struct Case {
        int code;
        std::vector<const char*> recorded;
        bool board;
        bool labels;
    };
    const Case cases[] = {
        {9, {"IS42", "ZONE_LABEL"}, false, false},
        {9, {"IS42", "FONC_MET"}, false, false},
        {9, {"IS42", "PROG_CARTE_FILLE"}, true, true},
        {9, {"IS42", "PROG_CARTE_FILLE", "ZONE_LABEL"}, true, true},
        {7, {"ZONE_LABEL"}, false, true},
        {7, {"PROG_CARTE_FILLE"}, true, false},
    };
    for (const Case& c : cases) {
        // Without DEST_CHARGEUR: the base's keywords keep a subclass from reading its own.
        std::string dataIn;
        std::string names;
        for (const char* name : c.recorded) {
            dataIn += elements.at(name);
            names += std::string(name) + " ";
        }
        SCOPED_TRACE(std::to_string(c.code) + " with " + names);
        trace.lines.clear();
        Script(0, std::string(64, '\0'));
        bridge->Area().transferPermission = 1;
        std::unique_ptr<CInstruCmdBase> command = Parsed(46, c.code, dataIn);
        ASSERT_NE(command, nullptr);
        EXPECT_TRUE(command->Execute(&frame));
        const std::string order = "6:" + std::to_string(c.code) + ":";
        ASSERT_TRUE(trace.Has("4:" + std::to_string(c.code) + ":DEST_CHARGEUR=5")) << "the order reached the converter";
        EXPECT_EQ(trace.Has(order + "PROG_CARTE_FILLE"), c.board);
        EXPECT_EQ(trace.Has(order + "ZONE_LABEL"), c.labels);
        if (c.code == 9) {
            EXPECT_TRUE(trace.Has(order + "IS42"));
            ASSERT_EQ(CallsOf(9), 1) << "the write reached the loader";
            // The converter builds plug-in zones for a plug-in load only: the
            // table a write carries does not show in its request.
            EXPECT_TRUE(TracedRequest(trace, 9).has_value());
        } else {
            EXPECT_EQ(Log().calls.load(), 0) << "a comparison calls no loader";
        }
    }
}

// The progress a replayed step tells, as the window's progress host receives it.
class RecordingProgress : public IDllProgressHost {
public:
    RecordingProgress() { SetDllProgressHost(this); }
    ~RecordingProgress() override { SetDllProgressHost(nullptr); }
    void LoaderProgress(std::int32_t total, std::uint32_t position, std::uint32_t attempt, std::int32_t mode) override {
        calls.push_back(std::to_string(total) + "," + std::to_string(position) + "," + std::to_string(attempt) + "," +
                        std::to_string(mode));
    }
    void FirmwareProgress(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t) override {}
    std::vector<std::string> calls;
};

// The step of a raw loader call of order 71 with that progress kind.
std::string RawCallWithProgress(int kind) {
    RequestChargeur request;
    request.set_destinataire(5);
    request.set_ordre(71);
    const std::string bytes = request.SerializeAsString();
    const QByteArray hex = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex().toUpper();
    return "<Data>" + hex.toStdString() + "</Data><TailleOut>0</TailleOut><ProgBar>" + std::to_string(kind) +
           "</ProgBar>";
}

// A replayed order whose blocks the loader tells to the transfer's bar ends
// as the workshop's worker ends one, with its completion (1, 1, 0, 1): the
// bar no longer stays as the order left it until another transfer. Orders
// that tell no progress, and a raw call without the loader's, tell nothing.
TEST_F(LoaderCommandsTest, AReplayedTransferTellsItsCompletionAsTheWorkshopsWorkerDoes) {
    frame.loader = bridge.get();
    struct Case {
        int family;
        int code;
        std::string dataIn;
        bool transfer;
    };
    const std::string destination = "<DEST_CHARGEUR>5</DEST_CHARGEUR>";
    const Case cases[] = {
        {46, 5, destination, true},   {46, 6, destination, true},          {46, 9, destination, true},
        {46, 14, destination, true},  {46, 78, destination, true},         {461, 98, RawCallWithProgress(1), true},
        {46, 1, destination, false},  {46, 71, destination, false},        {46, 77, destination, false},
        {461, 98, RawCallWithProgress(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.family) + ":" + std::to_string(c.code) + " " + c.dataIn);
        Script(0, std::string(64, '\0'));
        bridge->Area().transferPermission = 1;
        RecordingProgress progress;
        Replay(c.family, c.code, c.dataIn.c_str());
        if (c.transfer) {
            EXPECT_EQ(progress.calls, std::vector<std::string>{"1,1,0,1"});
        } else {
            EXPECT_EQ(progress.calls, std::vector<std::string>{});
        }
    }
}

class FakeRoutines : public IInstruPluginRoutines {
public:
    std::optional<std::uint32_t> FindRoutineIndex(std::uint16_t type) override {
        asked.push_back(type);
        if (type == 50001)
            return 0x0A0B0C0D;
        return std::nullopt;
    }
    std::vector<std::uint16_t> asked;
};

// The request bytes of the last loader call of `order` in the trace.
std::optional<RequestChargeur> TracedRequest(const RecordingTrace& trace, std::uint32_t order) {
    const std::string prefix = "11:" + std::to_string(order) + ":Data=";
    std::optional<RequestChargeur> found;
    for (const std::string& line : trace.lines) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(line.substr(prefix.size())));
        RequestChargeur request;
        if (request.ParseFromArray(bytes.constData(), static_cast<int>(bytes.size())))
            found = request;
    }
    return found;
}

std::uint32_t Le32At(const std::string& bytes, std::size_t at) {
    if (at + 4 > bytes.size())
        return 0xFFFFFFFF;
    std::uint32_t value = 0;
    for (int b = 3; b >= 0; --b)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(b)]);
    return value;
}

// A plug-in load puts the routine of the library serving each entry's type
// into the entry, which the loader receives in that entry's slot; an entry
// of a type no library serves keeps what was read (nothing: the recording
// holds no routine).
TEST_F(LoaderCommandsTest, APluginLoadGivesEachEntryTheRoutineOfTheLibraryServingItsType) {
    frame.loader = bridge.get();
    RecordingTrace& trace = Trace();
    std::string fonctions;
    {
        RecordedElements recorded;
        const std::vector<std::uint8_t> plugins = PluginTableOf({50001, 50009});
        fonctions = recorded.Of("FONC_MET",
                                [&](CInstruAcqUnit& unit) { WriteFoncMet(unit, kTraceDataIn, 13, plugins.data()); });
    }
    FakeRoutines routines;
    SetInstruPluginRoutines(&routines);
    Script(0, std::string(64, '\0'));
    std::unique_ptr<CInstruCmdBase> command;
    Replay(46, 13, fonctions.c_str(), &command);
    SetInstruPluginRoutines(nullptr);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(routines.asked, (std::vector<std::uint16_t>{50001, 50009}));
    ASSERT_EQ(CallsOf(13), 1);

    auto& metier = dynamic_cast<CInstruCmdChargerMetier&>(*command);
    const std::string table(reinterpret_cast<const char*>(metier.MetierTable()), kPluginTableBytes);
    EXPECT_EQ(Le32At(table, kPluginTableHeader + kPluginEntryHandle), 0x0A0B0C0Du) << "known type";
    EXPECT_EQ(Le32At(table, kPluginTableHeader + kPluginEntryBytes + kPluginEntryHandle), 0u) << "unknown type";

    const std::optional<RequestChargeur> request = TracedRequest(trace, 13);
    ASSERT_TRUE(request.has_value());
    ASSERT_TRUE(request->has_zonemetierslot());
    const std::string& slotZone = request->zonemetierslot().data();
    constexpr std::size_t kSlot = 256;
    EXPECT_EQ(Le32At(slotZone, 0 * kSlot + simu::kPluginRoutineIndex), 0x0A0B0C0Du) << "known type";
    EXPECT_EQ(Le32At(slotZone, 1 * kSlot + simu::kPluginRoutineIndex), 0u) << "unknown type";
}

// A trace that cannot take a unit, so that the bridge's call throws.
class ThrowingTrace : public IDllTraceSession {
public:
    IDllTraceUnit* OpenUnit(int) override { throw std::runtime_error("no room for the trace"); }
    void CloseUnit(IDllTraceUnit*) override {}
};

// A call that throws leaves the bridge's error display as the command found
// it, and the bridge usable.
TEST_F(LoaderCommandsTest, ACallThatThrowsRestoresTheErrorDisplay) {
    frame.loader = bridge.get();
    const std::string raw = "<Data>" + RawRequest(1) + "</Data><TailleOut>0</TailleOut><ProgBar>0</ProgBar>";
    struct Case {
        int family;
        int code;
        std::string dataIn;
    };
    const Case cases[] = {
        {46, 1, "<DEST_CHARGEUR>5</DEST_CHARGEUR>"},
        {46, 40, "<Data>01 02 03 04 00 00 00 00 00 00</Data>"},
        {46, 13, ProgramElements().at("FONC_MET")},
        {461, 98, raw},
    };
    FakeRoutines routines;
    SetInstruPluginRoutines(&routines);
    ThrowingTrace throwing;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.family) + "/" + std::to_string(c.code));
        std::unique_ptr<CInstruCmdBase> command = Parsed(c.family, c.code, c.dataIn);
        ASSERT_NE(command, nullptr);
        for (const int display : {1, 0}) {
            bridge->SetErrorDisplay(display);
            SetDllTraceSession(&throwing);
            EXPECT_THROW(command->Execute(&frame), std::runtime_error);
            SetDllTraceSession(nullptr);
            EXPECT_EQ(bridge->GetErrorDisplay(), display);
        }
    }
    SetInstruPluginRoutines(nullptr);
    Script(0, std::string(64, '\0'));
    bridge->SetErrorDisplay(1);
    Replay(46, 1, "<DEST_CHARGEUR>5</DEST_CHARGEUR>");
    EXPECT_EQ(CallsOf(1), 1) << "the bridge still answers";
    EXPECT_EQ(bridge->GetErrorDisplay(), 1);
}

}  // namespace

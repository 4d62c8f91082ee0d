// Units opened while others are open nest in them, on any thread; pauses and
// stops drop what they must and keep the file complete.
#include "TraceFixture.h"

#include "instru/InstruXmlDocument.h"

#include <atomic>
#include <thread>
#include <vector>

namespace nesting_test {

// The names written as <Nom> of every Log under `parent`, depth first.
void CollectLogs(const pugi::xml_node& parent, std::vector<std::string>& out, int depth = 0)
{
    // A parent comes before its children, and each level adds one '>': a CLOSE_PROG inside
    // OPEN_PK5 gives "OPEN_PK5", ">CLOSE_PROG". A Log without the name yields an empty string,
    // since pugixml's null nodes can be read.
    for (const pugi::xml_node log : parent.children("Log")) {
        out.push_back(std::string(static_cast<size_t>(depth), '>') +
                      log.child("COMMANDE").child("Nom").text().get());
        CollectLogs(log, out, depth + 1);
    }
}

// Reads the finished file back as a flat list of names. The file is taken from `lastPath`, so a
// test can point that at an earlier recording; stop the recording first, as the closing tags are
// needed for the load to succeed.
class NestingTest : public TraceTest {
protected:
    std::vector<std::string> LogsInFile()
    {
        pugi::xml_document doc;
        const InstruXmlResult loaded = LoadInstruXmlFile(doc, QString::fromStdString(lastPath));
        EXPECT_TRUE(loaded.ok()) << loaded.message.toStdString();
        std::vector<std::string> names;
        CollectLogs(doc.child("OSTRANE").child("LOGS"), names);
        return names;
    }

    // Opens a unit and gives it the command that names its Log. The caller owns the unit and must
    // pass it to CloseUnit, which also takes the null of a refused open.
    CInstruAcqUnit* Open(int code)
    {
        CInstruAcqUnit* unit = session->OpenUnit(kTraceUserCommand);
        EXPECT_NE(unit, nullptr);
        if (unit)
            unit->TraceStep(kTraceUserCommand, code);
        return unit;
    }
};

}  // namespace
using namespace nesting_test;

TEST_F(NestingTest, OuterClosedFirstHoldsTheOthersEachOnce)
{
    StartDefault();
    CInstruAcqUnit* a = Open(1);
    CInstruAcqUnit* b = Open(2);
    CInstruAcqUnit* c = Open(3);
    EXPECT_EQ(a->GetLevel(), 1);
    EXPECT_EQ(c->GetLevel(), 3);
    session->CloseUnit(a);   // closes C into B, B into A, A into the file
    // B and C were ended by A's close but not deleted, so the pointers are still valid; their own
    // CloseUnit calls free them.
    c->TraceStep(kTraceUserCommand, 9);   // ended by its parent: writes nothing more
    session->CloseUnit(c);
    session->CloseUnit(b);
    CInstruAcqUnit* d = Open(5);
    // A new level is one above the highest open unit, so 1 shows that all three have left the
    // registry.
    EXPECT_EQ(d->GetLevel(), 1);
    session->CloseUnit(d);
    session->StopRecording();

    EXPECT_EQ(LogsInFile(), (std::vector<std::string>{"OPEN_PK5", ">CLOSE_PROG", ">>COMPIL_PROG", "CHARGER_PROG"}));
    EXPECT_EQ(TraceText().find("STOP_PROG"), std::string::npos);
    // The child's Log sits at its own level's indentation.
    EXPECT_NE(TraceText().find("\n          <Log>\n            <!-- TIMESTMP"), std::string::npos);
    EXPECT_EQ(XmlLint(lastPath), 0);
}

// The clock moves by 100, 5000 and 70 ms, and the 5000 fall inside the pause. The second unit must
// therefore show 100 + 70 = 170 as its time and 70 as its distance from the first.
TEST_F(NestingTest, PauseDropsUnitsAndItsTimeNeverCounts)
{
    StartDefault();
    tick += 100;
    session->CloseUnit(Open(1));
    session->Pause(1);
    EXPECT_EQ(session->GetState(), CInstruSession::Paused);
    EXPECT_EQ(session->OpenUnit(kTraceUserCommand), nullptr);
    tick += 5000;
    session->Pause(0);
    tick += 70;
    session->CloseUnit(Open(2));

    // A unit opened while recording and closed while paused leaves nothing.
    CInstruAcqUnit* lost = Open(3);
    session->Pause(1);
    session->CloseUnit(lost);
    session->StopRecording();   // from the paused state

    const std::string text = TraceText();
    EXPECT_NE(text.find("TIMESTMP:100 ms, DELTA_T:100 ms"), std::string::npos);
    EXPECT_NE(text.find("TIMESTMP:170 ms, DELTA_T:70 ms"), std::string::npos);
    EXPECT_EQ(LogsInFile(), (std::vector<std::string>{"OPEN_PK5", "CLOSE_PROG"}));
    // Stopping while paused still has to write the closing tags.
    EXPECT_TRUE(TraceFile().ends_with("\r\n  </LOGS>\r\n</OSTRANE>\r\n"));
    EXPECT_EQ(session->GetState(), CInstruSession::Stopped);
}

// `old` keeps level 1, so `outer` gets 2 and the inner unit 3. The inner unit finds `outer` as its
// parent; `outer` skips `old`, whose recording number differs, and goes to the file as a top-level
// Log.
TEST_F(NestingTest, UnitLeftOpenFromAnEarlierRecordingNeitherWritesNorSwallows)
{
    StartDefault();
    CInstruAcqUnit* old = Open(1);
    session->StopRecording();
    const std::string first = lastPath;
    StartDefault();
    old->TraceStep(kTraceUserCommand, 2);
    CInstruAcqUnit* outer = Open(3);   // level 2, above the old unit
    session->CloseUnit(Open(5));       // level 3, nested in `outer`
    // Closing a unit ends the higher levels of the same recording only, which is why `outer` can
    // still take the report below.
    session->CloseUnit(old);           // does not end `outer`
    outer->TraceStep(kTraceReport, 0);
    session->CloseUnit(outer);
    session->StopRecording();
    EXPECT_EQ(LogsInFile(), (std::vector<std::string>{"COMPIL_PROG", ">CHARGER_PROG"}));
    EXPECT_NE(TraceText().find("<CMPT_RDU>0</CMPT_RDU>"), std::string::npos);
    EXPECT_EQ(XmlLint(lastPath), 0);
    // Back to the first file: `old` was still open when that recording stopped, so its Log never
    // got there.
    lastPath = first;
    EXPECT_TRUE(LogsInFile().empty());
}

// The threads share one registry, so a unit may nest in one opened by another thread. Depth and
// order vary from run to run; only the total of 8 * 50 = 400 Logs is fixed.
TEST_F(NestingTest, ManyThreadsGiveOneWellFormedFile)
{
    StartDefault();
    constexpr int kThreads = 8;
    constexpr int kUnits = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            const uint8_t data[4] = {static_cast<uint8_t>(t), 1, 2, 3};
            for (int i = 0; i < kUnits; ++i) {
                CInstruAcqUnit* unit = session->OpenUnit(kTraceUserCommand);
                // A refused open is not reported here, but leaves the counts below short.
                if (!unit)
                    continue;
                unit->WriteText(kTraceUserCommand, 7, QStringLiteral("file-%1-%2").arg(t).arg(i), "PK5_FILE");
                unit->WriteBytes(kTraceDataOut, 0, data, 4, "V");
                unit->TraceStep(kTraceReport, 0);
                session->CloseUnit(unit);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    session->StopRecording();
    EXPECT_EQ(XmlLint(lastPath), 0);
    EXPECT_EQ(Count(TraceText(), "<Log>"), size_t{kThreads * kUnits});
    EXPECT_EQ(Count(TraceText(), "</Log>"), size_t{kThreads * kUnits});
}

// A's close ends B while the other thread may still be writing to it. If B is ended that way, its
// remaining writes are dropped and its own CloseUnit only deletes it; if B finishes first, it
// nests as usual. The expected file is the same in both cases.
TEST_F(NestingTest, ParentClosedWhileTheChildIsWrittenOnAnotherThread)
{
    StartDefault();
    CInstruAcqUnit* a = Open(1);
    std::atomic<int> step{0};
    auto waitFor = [&](int n) {
        while (step.load() < n)
            std::this_thread::yield();
    };
    auto advance = [&] { ++step; };

    std::thread second([&] {
        CInstruAcqUnit* b = Open(2);
        advance();   // 1: B is open, nested in A
        const uint8_t data[64] = {};
        for (int i = 0; i < 2000; ++i) {
            b->WriteBytes(kTraceDataIn, 0, data, sizeof data, "V");
            if (i == 10)
                advance();   // 2: A may close now
        }
        session->CloseUnit(b);
    });
    // Step 2 comes after 11 writes, so B is open and has content, with up to 1989 writes still to
    // come.
    waitFor(2);
    session->CloseUnit(a);
    second.join();
    session->StopRecording();

    EXPECT_EQ(XmlLint(lastPath), 0);
    EXPECT_EQ(LogsInFile(), (std::vector<std::string>{"OPEN_PK5", ">CLOSE_PROG"}));
}

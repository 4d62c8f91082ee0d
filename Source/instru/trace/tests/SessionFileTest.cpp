// The trace file as a whole: its frame byte for byte, the options that decide
// what is traced, and the access rights of what the session creates.
#include "TraceFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// Line breaks stand before each line, not after it, so this text, the units and kFrameEnd can be
// joined without separators. The versions of 42, 43 and 45 are the texts FakeInstruHost returns;
// 46 has no case there and gets the host's default.
const std::string kFrameStart =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
    "\r\n<OSTRANE>"
    "\r\n  <HEADER>"
    "\r\n    <VIR_OSTRANE>1.4.00</VIR_OSTRANE>"
    "\r\n    <VR_DC42>3.1</VR_DC42>"
    "\r\n    <VR_DC43>2.7</VR_DC43>"
    "\r\n    <VR_DC45>1.0</VR_DC45>"
    "\r\n    <VR_DC46>255.255</VR_DC46>"
    "\r\n  </HEADER>"
    "\r\n  <LOGS>";

// Both times are 250 ms because the test moves the tick from 1000 to 1250 before opening the unit,
// and no earlier step exists to measure from. The & of the path is written as &amp;.
const std::string kSaveUnit =
    "\r\n      <Log>"
    "\r\n        <!-- TIMESTMP:250 ms, DELTA_T:250 ms -->"
    "\r\n        <COMMANDE>"
    "\r\n          <BLOC_DC>31</BLOC_DC><Num>7</Num><Nom>SAVE_PROG</Nom>"
    "\r\n        </COMMANDE>"
    "\r\n        <DATA_IN>"
    "\r\n          <PK5_FILE>/home/u/a&amp;b.pk7</PK5_FILE>"
    "\r\n        </DATA_IN>"
    "\r\n      </Log>";

const std::string kFrameEnd =
    "\r\n  </LOGS>"
    "\r\n</OSTRANE>"
    "\r\n";

// lstat looks at the path itself and does not follow a symbolic link. The mask drops the file type
// and keeps the permission, set-id and sticky bits, so 0600 can be compared directly.
mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

}  // namespace

TEST_F(TraceTest, GoldenFileOfOneSave)
{
    // With an empty path the session picks the place itself: the user folder of the host, which
    // the fixture sets to the temporary folder, and the default name.
    ASSERT_EQ(session->StartRecording(""), 0) << session->LastError().toStdString();
    lastPath = session->GetFilePath().toStdString();
    EXPECT_EQ(lastPath, Dir() + "/" + DefaultName());
    EXPECT_EQ(TraceFile(), kFrameStart);

    tick += 250;
    CInstruAcqUnit* unit = session->OpenUnit(kTraceUserCommand);
    ASSERT_NE(unit, nullptr);
    // Passing the command kind with code 7 writes the command header first and then puts the value
    // in a DATA_IN section, so no separate TraceStep is needed.
    unit->WriteText(kTraceUserCommand, 7, QStringLiteral("/home/u/a&b.pk7"), "PK5_FILE");
    EXPECT_EQ(TraceFile(), kFrameStart) << "a unit reaches the file only when it closes";
    session->CloseUnit(unit);
    EXPECT_EQ(TraceFile(), kFrameStart + kSaveUnit) << "a closed unit is in the file before stop";

    EXPECT_EQ(session->StopRecording(), 0);
    // Stopping adds just the end of the frame. Until then the file lacks its closing tags, which
    // is why xmllint runs after this point.
    EXPECT_EQ(TraceFile(), kFrameStart + kSaveUnit + kFrameEnd);
    EXPECT_EQ(XmlLint(lastPath), 0);
    EXPECT_EQ(session->StopRecording(), 1) << "nothing left to stop";
}

TEST_F(TraceTest, OptionsDecideWhatIsTraced)
{
    EXPECT_EQ(session->GetOptions(), kInstruDefaultOptions);
    EXPECT_EQ(session->OpenUnit(kTraceUserCommand), nullptr) << "stopped: nothing is traced";
    StartDefault();

    EXPECT_EQ(session->OpenUnit(kTraceCompiler), nullptr) << "compiler off by default";
    // SetOptions takes effect during a recording: the same kind that was refused above now gets a
    // unit.
    session->SetOptions(kInstruDefaultOptions | kInstruCompiler);
    CInstruAcqUnit* compile = session->OpenUnit(kTraceCompiler);
    EXPECT_NE(compile, nullptr);
    session->CloseUnit(compile);

    // Kind -> option bit; kinds without a bit follow the recording alone.
    const struct {
        int kind;
        // Two values are markers, not bits: 0 means enabled whatever the options, and 0xFFFF means
        // refused even with all of them set. Kind 1 with 0x0008 thus expects 0 and then 1, kind 6
        // expects 1 twice, and kind 10 expects 0 twice.
        uint16_t bit;
    } rows[] = {{1, 0x0008}, {2, 0x0010}, {3, 0x0020}, {4, 0x0040}, {5, 0x0080}, {11, 0x0100},
                {0, 0},      {6, 0},      {7, 0},      {8, 0},      {9, 0},      {12, 0},
                {10, 0xFFFF}, {13, 0xFFFF}, {-1, 0xFFFF}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        session->SetOptions(0);
        EXPECT_EQ(session->IsChannelEnabled(row.kind), row.bit == 0 ? 1 : 0);
        session->SetOptions(0xFFFF);
        EXPECT_EQ(session->IsChannelEnabled(row.kind), row.bit == 0xFFFF ? 0 : 1);
        // The pause is lifted at the end of each round, since the next row's checks expect a
        // running recording.
        session->Pause(1);
        EXPECT_EQ(session->OpenUnit(row.kind), nullptr) << "paused: no unit at all";
        session->Pause(0);
    }
}

TEST_F(TraceTest, RawResultOptionsNameTheFileAndWriteArraysInFull)
{
    session->SetOptions(0x0241);
    EXPECT_TRUE(session->IsKeepAliveLogged());
    EXPECT_TRUE(session->IsRawResultFile());
    StartDefault();
    // The raw option also changes the start of the file name: K52b here, K52f in DefaultName().
    EXPECT_EQ(std::filesystem::path(lastPath).filename(), "K52b-2026_03_05-07_08_09.Log");

    const uint8_t bytes[4] = {1, 2, 3, 4};
    // Two equal arrays under one key would normally end in dots the second time. A unit opened
    // with these options starts in compare mode 0, so both are written out.
    for (int i = 0; i < 2; ++i) {
        CInstruAcqUnit* unit = session->OpenUnit(kTraceLoaderOrder);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->GetCompareMode(), 0);
        unit->WriteBytes(kTraceLoaderOrder, 71, bytes, 4, "Data");
        session->CloseUnit(unit);
    }
    session->StopRecording();
    const std::string text = TraceText();
    EXPECT_EQ(Count(text, "<Nom>KEEP_ALIVE</Nom>"), 2u);
    EXPECT_EQ(Count(text, "<Data>01 02 03 04 </Data>"), 2u);
}

TEST_F(TraceTest, FilesAreOwnerOnlyAndLinksAreRefused)
{
    // A created folder is 0700, the file 0600.
    const std::string nested = Dir() + "/a/b";
    // Neither a nor b exists yet, so the start has to create both levels, and each is checked on
    // its own.
    ASSERT_EQ(session->StartRecording(QString::fromStdString(nested + "/t.Log")), 0);
    EXPECT_EQ(ModeOf(Dir() + "/a"), 0700u);
    EXPECT_EQ(ModeOf(nested), 0700u);
    EXPECT_EQ(ModeOf(nested + "/t.Log"), 0600u);
    session->StopRecording();

    // Replacing an old 0644 trace: 0600 before anything is written.
    ::chmod((nested + "/t.Log").c_str(), 0644);
    // The file from the first start is still there, with its rights widened. Creating a file with
    // mode 0600 does not change one that exists, so the start must also tighten the rights of an
    // old file.
    ASSERT_EQ(session->StartRecording(QString::fromStdString(nested + "/t.Log")), 0);
    EXPECT_EQ(ModeOf(nested + "/t.Log"), 0600u);
    session->StopRecording();

    // A symbolic link at the path refuses the start and its target is untouched.
    const std::string target = Dir() + "/target.txt";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the link is made.
    std::ofstream(target) << "keep me";
    std::filesystem::create_symlink(target, Dir() + "/link.Log");
    EXPECT_EQ(session->StartRecording(QString::fromStdString(Dir() + "/link.Log")), 1);
    // A refused start leaves the session stopped and an error text to show, not a half-open
    // recording.
    EXPECT_EQ(session->GetState(), CInstruSession::Stopped);
    EXPECT_FALSE(session->LastError().isEmpty());
    EXPECT_EQ(ReadFile(target), "keep me");
}

TEST_F(TraceTest, MaskedSecretLeavesNoByteOfItAndIsNeverRepeated)
{
    StartDefault();
    // The second round is the point of the test: dots there would tell a reader that the same
    // value was entered twice. WriteMasked is not even given the value, so the unit has nothing to
    // compare or store.
    for (int i = 0; i < 2; ++i) {
        CInstruAcqUnit* unit = session->OpenUnit(kTraceUserCommand);
        ASSERT_NE(unit, nullptr);
        unit->TraceStep(kTraceUserCommand, 4);
        unit->WriteMasked(kTraceDataIn, 0, "PwdPar");
        session->CloseUnit(unit);
    }
    session->StopRecording();
    const std::string text = TraceText();
    EXPECT_EQ(Count(text, "<PwdPar>********</PwdPar>"), 2u);
    EXPECT_EQ(text.find("..."), std::string::npos);
}

TEST_F(TraceTest, ProcessWideSessionAndLateHost)
{
    // The fixture's own session exists at this point but was not installed, so creating a session
    // does not make it the process-wide one.
    EXPECT_EQ(CInstruSession::Get(), nullptr) << "none installed: nothing is traced";
    {
        // This session is built without a host. SetHost has to come before StartRecording, because
        // the start writes the header with the host's version texts, as the check for 3.1 shows.
        CInstruSession own(CInstruClock{[this] { return tick.load(); }, [this] { return localNow; }});
        CInstruSession::Install(&own);
        EXPECT_EQ(CInstruSession::Get(), &own);
        own.SetHost(&host);
        ASSERT_EQ(own.StartRecording(QDir() + "/late.Log"), 0);
        own.StopRecording();
        EXPECT_NE(ReadFile(Dir() + "/late.Log").find("<VR_DC42>3.1</VR_DC42>"), std::string::npos);
    }
    EXPECT_EQ(CInstruSession::Get(), nullptr) << "a destroyed session uninstalls itself";
}

// Starting, stopping and where the trace goes; what a start refuses, and that
// a refused start never touches a file already there.
#include "TraceFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST_F(TraceTest, StartRecordingPathGivesFolderAndName)
{
    // A regular file standing where the last two rows need a folder; its content is compared at
    // the end to show that the refused starts left it alone.
    std::ofstream(Dir() + "/plain") << "x";
    const struct {
        const char* path;         // under the temporary folder
        int result;
        const char* file;         // expected trace, under the temporary folder
    } rows[] = {
        {"/dir/sub", 0, "/dir/K52f-2026_03_05-07_08_09.Log"},   // no extension: the folder above
        {"/dir/x.xml", 0, "/dir/x.xml"},
        {"/m1/m2/m3/t.Log", 0, "/m1/m2/m3/t.Log"},            // missing folders created
        {"/dir//", 0, "/dir/K52f-2026_03_05-07_08_09.Log"},     // trailing separators
        {"/plain/sub/t.Log", 1, nullptr},                     // a folder under a regular file
        {"/plain/t.Log", 1, nullptr},                         // the folder is a regular file
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        // Sets the folder anew, so that no row depends on what the row before left behind.
        session->SetFolder(QDir());
        EXPECT_EQ(session->StartRecording(QDir() + row.path), row.result);
        if (row.file) {
            EXPECT_EQ(session->GetFilePath().toStdString(), Dir() + row.file);
            EXPECT_EQ(session->StopRecording(), 0);
            EXPECT_TRUE(fs::is_regular_file(Dir() + row.file));
            // The first and fourth rows expect the same default name; a trace left in place would
            // turn the later one into a "_2" name.
            fs::remove(Dir() + row.file);
        } else {
            EXPECT_EQ(session->GetState(), CInstruSession::Stopped);
            // A refused start has to leave a reason behind as well as the stopped state.
            EXPECT_FALSE(session->LastError().isEmpty());
        }
    }
    EXPECT_EQ(ReadFile(Dir() + "/plain"), "x");
}

// GetFolder does more than read: a path given to it becomes the current folder, with its trailing
// separators reduced to one. An empty argument returns the current folder, or the host's user
// folder while none is set.
TEST_F(TraceTest, EmptyPathRecordsInTheUserFolderAndSetFolderNormalises)
{
    host.userFolder = QDir() + "/user//";
    EXPECT_EQ(session->GetFolder(""), QDir() + "/user/") << "no folder yet: the user folder, created";
    EXPECT_TRUE(fs::is_directory(Dir() + "/user"));
    EXPECT_EQ(session->GetFolder(QDir() + "/other///"), QDir() + "/other/");
    EXPECT_EQ(session->GetFolder(""), QDir() + "/other/") << "empty keeps the folder";

    // The name lands in "/other/", set by the GetFolder call above, not in the user folder.
    ASSERT_EQ(session->StartRecording("t.Log"), 0) << "a bare name: the current folder";
    EXPECT_EQ(session->GetFilePath().toStdString(), Dir() + "/other/t.Log");
    session->StopRecording();
}

// Both ways of starting are tried while a recording runs. Path and content must stay as they were,
// and the final stop must still succeed, so the refusals did not disturb the running recording.
TEST_F(TraceTest, SecondStartIsRefusedAndLeavesTheFirstFileAlone)
{
    StartDefault();
    const std::string before = TraceFile();
    EXPECT_EQ(session->StartRecording(""), 1);
    EXPECT_EQ(session->Start(QDir(), "other.Log"), 1);
    EXPECT_EQ(session->GetFilePath().toStdString(), lastPath);
    EXPECT_EQ(TraceFile(), before);
    EXPECT_FALSE(fs::exists(Dir() + "/other.Log"));
    EXPECT_EQ(session->StopRecording(), 0);
}

// The expected names carry the same time throughout, so each start meets a name already taken: the
// second trace gets "_2", the third "_3", and the first keeps its bytes.
TEST_F(TraceTest, DefaultNameNeverReplacesAnEarlierTrace)
{
    StartDefault();
    session->StopRecording();
    const std::string first = TraceFile();

    // Stopped and started again within the same second.
    ASSERT_EQ(session->StartRecording(QDir() + "/"), 0);
    EXPECT_EQ(session->GetFilePath().toStdString(), Dir() + "/K52f-2026_03_05-07_08_09_2.Log");
    session->StopRecording();
    ASSERT_EQ(session->StartRecording(QDir() + "/"), 0);
    EXPECT_EQ(session->GetFilePath().toStdString(), Dir() + "/K52f-2026_03_05-07_08_09_3.Log");
    session->StopRecording();
    EXPECT_EQ(TraceFile(), first);
}

// The content decides, not the extension. "old.Log" breaks off inside its header and still counts
// as a trace, while "other.xml" has the same XML declaration but another root element and is
// refused.
TEST_F(TraceTest, ExplicitNameReplacesOnlyAnEmptyFileOrATrace)
{
    const struct {
        const char* name;
        const char* content;
        int result;
    } rows[] = {
        {"empty.Log", "", 0},
        {"old.Log", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<OSTRANE>\r\n  <HEADER>", 0},
        {"notes.txt", "my own notes", 1},
        {"other.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<PROJECT/>", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = Dir() + "/" + row.name;
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before the start looks at it.
        std::ofstream(path) << row.content;
        EXPECT_EQ(session->StartRecording(QString::fromStdString(path)), row.result);
        if (row.result == 0) {
            session->StopRecording();
            // The closing tag at the very end shows that a complete new trace took the place of
            // the old content.
            EXPECT_TRUE(ReadFile(path).ends_with("</OSTRANE>\r\n"));
        } else {
            EXPECT_EQ(ReadFile(path), row.content) << "a refused start leaves the file untouched";
            EXPECT_TRUE(session->LastError().contains(QString::fromLatin1(row.name)));
        }
    }
}

// Each place is tried twice, once with a folder that would have to be created and once with only
// the file missing, because the two fail at different steps.
TEST_F(TraceTest, UnwritableFolderRefusesTheStart)
{
    // Nobody, not even root, creates folders or files in /proc.
    EXPECT_EQ(session->StartRecording("/proc/k52-trace-test/t.Log"), 1);
    // The message must name the place that failed, not just say that the start did.
    EXPECT_TRUE(session->LastError().contains(QStringLiteral("k52-trace-test")));
    EXPECT_EQ(session->StartRecording("/proc/t.Log"), 1);
    EXPECT_EQ(session->GetState(), CInstruSession::Stopped);

    if (::geteuid() == 0)
        return;   // root writes in any folder of ours
    const std::string locked = Dir() + "/locked";
    // Mode 0500 lets the owner list and enter the folder but create nothing in it. The mode is set
    // back at the end, since entries cannot be removed from such a folder either.
    fs::create_directory(locked);
    ::chmod(locked.c_str(), 0500);
    EXPECT_EQ(session->StartRecording(QString::fromStdString(locked + "/t.Log")), 1);
    EXPECT_EQ(session->StartRecording(QString::fromStdString(locked + "/sub/t.Log")), 1);
    EXPECT_EQ(session->GetState(), CInstruSession::Stopped);
    EXPECT_TRUE(session->LastError().contains(QStringLiteral("locked")));
    ::chmod(locked.c_str(), 0700);
}

// The atomic file writer when its work ends between the temporary copy and
// the rename, and which temporaries a later save or start removes.
#include "platform/FileReplace.h"

#include "ScratchFolder.h"
#include "StepEndingSink.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

namespace fs = std::filesystem;
using k52::platform::RemoveStaleTemporaries;
using k52::platform::ReplaceFileContents;

using Step = StepEndingSink::Step;

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The id of a process that has ended.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}  // namespace

TEST(FileReplace, AKillBeforeTheRenameLeavesTheOldFileAndTheNextSaveRemovesTheCopy)
{
    ScratchFolder scratch;
    const fs::path target = scratch.Write("Essai.pk7", "old project");
    StepEndingSink killed(Step::kRename, true);
    EXPECT_THROW(ReplaceFileContents(target, "new project", std::nullopt, &killed), KilledHere);
    EXPECT_EQ(scratch.Read("Essai.pk7"), "old project");
    const std::vector<std::string> left = Names(scratch.path());
    ASSERT_EQ(left.size(), 2u);
    // Recognisably ours, and whose: the file's name, our mark, the process.
    const std::string prefix = "Essai.pk7.k52new-" + std::to_string(::getpid()) + "-";
    EXPECT_EQ(left[1].rfind(prefix, 0), 0u) << left[1];
    EXPECT_EQ(scratch.Read(left[1]), "new project") << "a full copy";

    ASSERT_TRUE(ReplaceFileContents(target, "newer project"));
    EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{"Essai.pk7"});
    EXPECT_EQ(scratch.Read("Essai.pk7"), "newer project");
}

// A name near the system's limit is saved too: the temporary takes as much
// of it as fits, cut between characters, and the next save still finds it.
TEST(FileReplace, ATargetWhoseNameNearlyFillsTheLimitIsReplaced)
{
    std::string wide;
    for (int i = 0; i < 78; ++i)
        wide += "\u65e5";
    for (const std::string& name : {std::string(236, 'a') + ".pk7", wide + ".pk7"}) {
        SCOPED_TRACE(name.size());
        ScratchFolder scratch;
        const fs::path target = scratch.Write(name, "old project");
        StepEndingSink killed(Step::kRename, true);
        EXPECT_THROW(ReplaceFileContents(target, "new project", std::nullopt, &killed), KilledHere);
        EXPECT_EQ(Names(scratch.path()).size(), 2u);
        ASSERT_TRUE(ReplaceFileContents(target, "newer project")) << std::strerror(errno);
        EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{name});
        EXPECT_EQ(scratch.Read(name), "newer project");
    }
}

TEST(FileReplace, AFailedStepLeavesTheOldFileNoCopyAndSaysWhy)
{
    for (auto step : {Step::kCreate, Step::kWrite, Step::kSync, Step::kRename}) {
        SCOPED_TRACE(static_cast<int>(step));
        ScratchFolder scratch;
        const fs::path target = scratch.Write("Infos.env", "old");
        StepEndingSink failing(step, false);
        errno = 0;
        EXPECT_FALSE(ReplaceFileContents(target, "new", std::nullopt, &failing));
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{"Infos.env"});
        EXPECT_EQ(scratch.Read("Infos.env"), "old");
    }
}

TEST(FileReplace, OnlyTemporariesNoOneIsWritingAreStale)
{
    ScratchFolder scratch;
    const fs::path target = scratch.Write("PhoneBook.ak7", "book");
    const std::string mark = "PhoneBook.ak7.k52new-";
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {mark + std::to_string(EndedProcess()) + "-Ab12Cd", true},    // its program is gone
        {mark + std::to_string(::getpid()) + "-Ef34Gh", true},        // ours, and no save runs
        {mark + std::to_string(::getppid()) + "-Ij56Kl", false},      // a program still running
        {mark + "Mn78Op", false},                                     // the older form, young
        {mark + "notours", false},                                    // not a name we make
        {"Other.ak7.k52new-1-Qr90St", false},                         // another file's
    };
    for (const Case& c : cases)
        scratch.Write(c.name, "copy");
    RemoveStaleTemporaries(target);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(scratch.path() / c.name), !c.removed) << c.name;

    // Whatever wrote them, copies older than a minute are stale.
    const fs::path old = scratch.path() / cases[2].name;
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    RemoveStaleTemporaries(target);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_EQ(scratch.Read("PhoneBook.ak7"), "book");
}

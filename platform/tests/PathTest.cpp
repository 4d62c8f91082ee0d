/*
 * Checks how Windows-style names, with backslashes and any case, are matched to files on a system
 * that tells case apart. FindInFolder and FindPath give a result for what exists, in its stored
 * spelling, while ResolveInFolder also accepts a new name for a file yet to be made. Names that
 * could climb out of the given folder are refused by both folder functions, by the rule
 * IsContainedName tests.
 */
#include "platform/Path.h"

#include <gtest/gtest.h>

#include "ScratchFolder.h"

using namespace k52::platform;
namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so no test can find files another one wrote.
class PathTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
};

TEST_F(PathTest, FindsAStoredNameWhateverTheCaseOfEachComponent)
{
    scratch.Write("Catalogue/K7DC15_CTLG.TK7", "catalogue");

    const auto found = FindInFolder(scratch.path(), "catalogue\\k7dc15_ctlg.tk7");

    ASSERT_TRUE(found);
    EXPECT_EQ(*found, scratch.path() / "Catalogue" / "K7DC15_CTLG.TK7");
}

TEST_F(PathTest, FoldsTheAccentedLettersOfTheCodePage)
{
    // In Windows-1252 É and é lie 0x20 apart, as ASCII letters do, but Œ and œ (8C and 9C) only
    // 0x10, so one fixed offset would not fold both.
    scratch.Write("Été/Œuvre.txt");

    const auto found = FindInFolder(scratch.path(), "éTÉ/œUVRE.TXT");

    ASSERT_TRUE(found);
    EXPECT_EQ(*found, scratch.path() / "Été" / "Œuvre.txt");
}

TEST_F(PathTest, PrefersTheExactNameWhenSeveralDifferOnlyByCase)
{
    // These are three files only where the file system tells case apart. DATA.dat sorts first
    // because D (0x44) comes before d (0x64); folder listings have no fixed order, so the tie
    // needs a rule.
    scratch.Write("data.DAT", "upper");
    scratch.Write("data.dat", "lower");
    scratch.Write("DATA.dat", "mixed");

    EXPECT_EQ(FindInFolder(scratch.path(), "data.dat"), scratch.path() / "data.dat");
    EXPECT_EQ(FindInFolder(scratch.path(), "DATA.dat"), scratch.path() / "DATA.dat");
    // No exact match: the first in byte order, every time.
    EXPECT_EQ(FindInFolder(scratch.path(), "Data.Dat"), scratch.path() / "DATA.dat");
}

TEST_F(PathTest, MissingNamesAreNotFound)
{
    scratch.Write("Catalogue/K7DC15_CTLG.TK7");

    EXPECT_FALSE(FindInFolder(scratch.path(), "Catalogue/K7DC16_CTLG.TK7"));
    EXPECT_FALSE(FindInFolder(scratch.path(), "Other/K7DC15_CTLG.TK7"));
    // A missing starting folder gives no result rather than an exception.
    EXPECT_FALSE(FindInFolder(scratch.path() / "absent", "K7DC15_CTLG.TK7"));
}

TEST_F(PathTest, ResolvesANewNameUnderTheExistingFoldersAndKeepsItsCase)
{
    scratch.Write("K7User/old.pk7");

    // Components that exist take their stored spelling; from the first one that does not, the name
    // is kept as given.
    EXPECT_EQ(ResolveInFolder(scratch.path(), "k7user\\New.pk7"),
              scratch.path() / "K7User" / "New.pk7");
    EXPECT_EQ(ResolveInFolder(scratch.path(), "k7user\\Sub\\New.pk7"),
              scratch.path() / "K7User" / "Sub" / "New.pk7");
    EXPECT_EQ(ResolveInFolder(scratch.path(), "K7USER\\OLD.PK7"),
              scratch.path() / "K7User" / "old.pk7");
}

TEST_F(PathTest, NamesThatWouldLeaveTheirFolderAreRefused)
{
    scratch.Write("inside/file");
    scratch.Write("outside");  // next to "inside": reachable only by climbing
    const fs::path inside = scratch.path() / "inside";

    struct Case {
        const char* name;
        bool contained;
    };
    // Two dots are refused as a whole component, even in sub\..\file, which would end up inside
    // again; as part of a longer name they are fine. A leading separator of either kind and a
    // drive letter are refused too.
    const Case cases[] = {
        {"file", true},
        {"sub\\file", true},
        {"./file", true},
        {"..file", true},
        {"file..", true},
        {"", true},
        {"..", false},
        {"..\\outside", false},
        {"sub/../../outside", false},
        {"sub\\..\\file", false},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"C:\\Windows", false},
        {"c:file", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsContainedName(c.name), c.contained) << c.name;
        // Accepted names are not looked up here, since some of them, such as sub\file, do not
        // exist.
        if (!c.contained) {
            EXPECT_FALSE(FindInFolder(inside, c.name)) << c.name;
            EXPECT_FALSE(ResolveInFolder(inside, c.name)) << c.name;
        }
    }
    // The explicit length keeps the zero byte in the name. System calls stop at that byte and
    // would open "a" instead.
    EXPECT_FALSE(IsContainedName(std::string_view("a\0b", 3)));
}

TEST_F(PathTest, FindsAFullPathWhateverItsCase)
{
    scratch.Write("K7Wizard/Macro/text_0.ini");

    EXPECT_EQ(FindPath((scratch.path() / "k7wizard" / "MACRO" / "TEXT_0.INI").string()),
              scratch.path() / "K7Wizard" / "Macro" / "text_0.ini");
    EXPECT_EQ(FindPath(scratch.path().string() + "\\K7Wizard\\Macro"),
              scratch.path() / "K7Wizard" / "Macro");
    EXPECT_FALSE(FindPath((scratch.path() / "k7wizard" / "absent").string()));
    EXPECT_FALSE(FindPath("C:\\Program Files\\vexa"));
}

TEST(PathJoin, JoinsWithSlashes)
{
    // Joining works on the text: separators change, case does not.
    EXPECT_EQ(JoinPath("/opt/k52", "K7Images\\K7Images_Lang_0\\0001.bmp"),
              fs::path("/opt/k52/K7Images/K7Images_Lang_0/0001.bmp"));
    EXPECT_EQ(SlashSeparators("a\\b/c"), "a/b/c");
}

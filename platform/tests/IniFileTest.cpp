/*
 * Exercises INI reading and writing, first on small texts in memory and then on real files in a
 * scratch folder. Parse turns bytes into an object, GetString and GetInt look keys up in it,
 * SetString edits it, and Serialize or Write puts the result out; the one-call profile functions
 * do the same work straight on a path. Lookups are lenient about case, blanks and encoding, while
 * an edit has to leave the text of the other lines alone. The last test calls ReplaceFileContents
 * directly, for its temporaries and file rights.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "ScratchFolder.h"
#include "platform/FileReplace.h"

#include <sys/stat.h>

#include <chrono>

using namespace k52::platform;

namespace {

// One lookup and its answer. An expected "DEF" means the lookup must fail, which keeps a missing
// key apart from one that is present but empty and gives an empty string.
struct ReadCase {
    const char* label;
    const char* file;
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;  // with the default "DEF"
};

// The search stops at the first section that matches: with k only in the second [s], asking for S
// and k gives the default. Quotes are dropped only as a matching pair, after the outer blanks, so
// blanks inside them survive. A semicolon makes a comment only at the start of a line. Without a
// byte-order mark the bytes decide the encoding: E9 74 E9 is not valid UTF-8 and reads as
// Windows-1252, while C3 A9 74 C3 A9 is valid and reads as UTF-8.
const ReadCase kReadCases[] = {
    {"plain key", "[FM]\n00042=FALSE\n", u"FM", u"00042", u"FALSE"},
    {"section and key ignore case", "[Custom_Section]\nCompany_Name=ACME\n", u"CUSTOM_SECTION",
     u"COMPANY_NAME", u"ACME"},
    {"accented names ignore case", "[\xC9T\xC9]\n\xC9t\xE9=1\n", u"\u00E9t\u00E9", u"\u00C9T\u00C9", u"1"},
    {"first key wins", "[S]\nk=first\nK=second\n", u"S", u"k", u"first"},
    {"first section wins", "[S]\nk=first\n[s]\nk=second\n", u"S", u"k", u"first"},
    {"key of the first section only", "[S]\nother=1\n[s]\nk=second\n", u"S", u"k", u"DEF"},
    {"missing key", "[S]\nk=v\n", u"S", u"x", u"DEF"},
    {"missing section", "[S]\nk=v\n", u"T", u"k", u"DEF"},
    {"key of another section", "[A]\nk=a\n[B]\nj=b\n", u"B", u"k", u"DEF"},
    {"key before any section", "k=v\n[S]\n", u"S", u"k", u"DEF"},
    {"empty file", "", u"S", u"k", u"DEF"},
    {"values and names trimmed", "  [ S ]  \n\t k \t=  a value \t\r\n", u"S", u"k", u"a value"},
    {"present but empty", "[COMM_SETUP]\nCOM=\n", u"COMM_SETUP", u"COM", u""},
    {"quotes dropped", "[S]\nk=\" padded \"\n", u"S", u"k", u" padded "},
    {"single quotes dropped", "[S]\nk='x'\n", u"S", u"k", u"x"},
    {"unmatched quotes kept", "[S]\nk=\"x'\n", u"S", u"k", u"\"x'"},
    {"comment lines skipped", "[S]\n;k=commented\n  ; k=also\nk=real\n", u"S", u"k", u"real"},
    {"semicolon inside a value kept", "[S]\nk=a;b\n", u"S", u"k", u"a;b"},
    {"equals inside a value kept", "[S]\nk=a=b\n", u"S", u"k", u"a=b"},
    {"line without equals ignored", "[S]\nk\nk=v\n", u"S", u"k", u"v"},
    {"last line without line feed", "[S]\nk=v", u"S", u"k", u"v"},
    {"windows-1252 text", "[CHAINES]\n100=\x80 \xE9t\xE9\r\n", u"CHAINES", u"100",
     u"\u20AC \u00E9t\u00E9"},
    {"utf-8 text", "[CHAINES]\n100=\xE2\x82\xAC \xC3\xA9t\xC3\xA9\n", u"CHAINES", u"100",
     u"\u20AC \u00E9t\u00E9"},
    {"utf-8 byte-order mark", "\xEF\xBB\xBF[S]\nk=\xC3\xA9\n", u"S", u"k", u"\u00E9"},
};

}  // namespace

TEST(IniFileRead, FollowsTheProfileRules)
{
    for (const ReadCase& c : kReadCases) {
        const IniFile ini = IniFile::Parse(c.file);
        EXPECT_EQ(ini.GetString(c.section, c.key, u"DEF"), std::u16string(c.expected)) << c.label;
    }
}

TEST(IniFileRead, ReadsUtf16FilesWithAByteOrderMark)
{
    // The length is passed because the text holds zero bytes, where a plain literal would be taken
    // to end. It is 22: two bytes of mark and ten characters of two bytes, with the euro sign
    // stored low byte first as AC 20.
    const std::string bytes("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xAC\x20\r\0\n\0", 22);
    const IniFile ini = IniFile::Parse(bytes);
    EXPECT_EQ(ini.GetString(u"S", u"k", u"DEF"), u"\u20AC");
    EXPECT_EQ(ini.encoding(), IniFile::Encoding::Utf16LeWithBom);
}

TEST(IniFileRead, IntegersTakeTheLeadingNumber)
{
    // Reading stops at the first character that is not part of the number, so 250ms gives 250. A
    // key that is present without a number gives 0; the default of 5 is for a missing key. A
    // number too large for an int is held at INT_MAX instead of wrapping.
    const IniFile ini = IniFile::Parse(
        "[S]\nplain=42\nsigned=-7\nunits=250ms\nword=abc\nempty=\nhuge=99999999999\n");
    EXPECT_EQ(ini.GetInt(u"S", u"plain", 5), 42);
    EXPECT_EQ(ini.GetInt(u"S", u"signed", 5), -7);
    EXPECT_EQ(ini.GetInt(u"S", u"units", 5), 250);
    EXPECT_EQ(ini.GetInt(u"S", u"word", 5), 0);
    EXPECT_EQ(ini.GetInt(u"S", u"empty", 5), 0);
    EXPECT_EQ(ini.GetInt(u"S", u"huge", 5), INT_MAX);
    EXPECT_EQ(ini.GetInt(u"S", u"missing", 5), 5);
}

namespace {

// One edit and the exact bytes expected after it. Comparing the whole text shows a disturbed
// neighbour, line ending or encoding as well as a wrong value.
struct WriteCase {
    const char* label;
    const char* before;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
    const char* after;
};

// An added line takes the line ending the file already uses, and a last line without one is ended
// first. A new key goes after a=1 and before the blank line that separates [B]. A rewritten line
// keeps the spelling of its key but loses the blanks around it. One character that Windows-1252
// cannot hold moves the whole text to UTF-8: U+0100 becomes C4 80, and the E9 already on the k
// line becomes C3 A9.
const WriteCase kWriteCases[] = {
    {"new file", "", u"FM", u"00042", u"0", "[FM]\n00042=0\n"},
    {"rewrite keeps the other lines",
     "; visibility\r\n[FM]\r\n00042=1\r\n\r\n[Other]\r\nx=1\r\n", u"fm", u"00042", u"FALSE",
     "; visibility\r\n[FM]\r\n00042=FALSE\r\n\r\n[Other]\r\nx=1\r\n"},
    {"rewrite keeps the key as written", "[S]\n  Key = old \n", u"S", u"KEY", u"new",
     "[S]\nKey=new\n"},
    {"rewrite changes the first match only", "[S]\nk=1\nk=2\n", u"S", u"k", u"3",
     "[S]\nk=3\nk=2\n"},
    {"new key after the section's last line", "[A]\na=1\n\n[B]\nb=1\n", u"A", u"c", u"2",
     "[A]\na=1\nc=2\n\n[B]\nb=1\n"},
    {"new key in an empty last section", "[A]\na=1\n[B]", u"B", u"b", u"2",
     "[A]\na=1\n[B]\nb=2\n"},
    {"new section at the end", "[A]\r\na=1", u"B", u"b", u"2", "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
    {"commented key is not the key", "[S]\n;k=old\n", u"S", u"k", u"new", "[S]\n;k=old\nk=new\n"},
    {"windows-1252 kept", "[S]\nk=\xE9\n", u"S", u"j", u"\u0153", "[S]\nk=\xE9\nj=\x9C\n"},
    {"utf-8 when windows-1252 cannot hold it", "[S]\nk=\xE9\n", u"S", u"j", u"\u0100",
     "[S]\nk=\xC3\xA9\nj=\xC4\x80\n"},
};

}  // namespace

TEST(IniFileWrite, ChangesOnlyTheKeysLine)
{
    for (const WriteCase& c : kWriteCases) {
        IniFile ini = IniFile::Parse(c.before);
        ASSERT_TRUE(ini.SetString(c.section, c.key, c.value)) << c.label;
        EXPECT_EQ(ini.Serialize(), c.after) << c.label;
        // Parsing the output again checks that the written line is found by the reading rules, not
        // just that it looks right.
        EXPECT_EQ(IniFile::Parse(ini.Serialize()).GetString(c.section, c.key, u"DEF"),
                  std::u16string(c.value))
            << c.label;
    }
}

TEST(IniFileWrite, RefusesWhatWouldNotStayOneLine)
{
    IniFile ini = IniFile::Parse("[S]\nk=v\n");
    // A line feed or carriage return would end the line early, and the rest would be read as a
    // line of its own.
    EXPECT_FALSE(ini.SetString(u"S", u"k", u"two\nlines"));
    EXPECT_FALSE(ini.SetString(u"S", u"k", u"v\r"));
    // Written out, this would be k=j=v, which reads back as key k with the value j=v. In the same
    // way a leading semicolon would turn the key into a comment, and a bracket would end the
    // section name early.
    EXPECT_FALSE(ini.SetString(u"S", u"k=j", u"v"));
    EXPECT_FALSE(ini.SetString(u"S", u";k", u"v"));
    EXPECT_FALSE(ini.SetString(u"S", u" ", u"v"));
    EXPECT_FALSE(ini.SetString(u"S]x", u"k", u"v"));
    EXPECT_FALSE(ini.SetString(u"", u"k", u"v"));
    // A refused edit leaves the object as it was, so a caller can go on using it.
    EXPECT_EQ(ini.Serialize(), "[S]\nk=v\n");
}

TEST(IniFileWrite, OneCallFormsReadAndWriteTheFile)
{
    ScratchFolder scratch;
    const auto file = scratch.Write("FMVis.ini", "; kept\r\n[FM]\r\n00042=1\r\n");

    EXPECT_EQ(ReadProfileString(file, u"FM", u"00042", u"VIDE"), u"1");
    // An absent file reads like one without keys: the default comes back, not an error.
    EXPECT_EQ(ReadProfileString(scratch.path() / "absent.ini", u"FM", u"00042", u"VIDE"), u"VIDE");
    EXPECT_EQ(ReadProfileInt(file, u"FM", u"00042", 7), 1);

    ASSERT_TRUE(WriteProfileString(file, u"FM", u"00043", u"FALSE"));
    EXPECT_EQ(scratch.Read("FMVis.ini"), "; kept\r\n[FM]\r\n00042=1\r\n00043=FALSE\r\n");

    ASSERT_TRUE(WriteProfileString(scratch.path() / "New.ini", u"S", u"k", u"v"));
    EXPECT_EQ(scratch.Read("New.ini"), "[S]\nk=v\n");

    // Writing creates a file, as with New.ini above, but not the folder it belongs in.
    EXPECT_FALSE(WriteProfileString(scratch.path() / "no-folder" / "x.ini", u"S", u"k", u"v"));
}

TEST(IniFileWrite, ReplacesTheFileInOneStepKeepingItsRightsAndLinks)
{
    namespace fs = std::filesystem;
    ScratchFolder scratch;
    const auto target = scratch.Write("real/Custom.ini", "[CUSTOM_SECTION]\n");
    // These rights are 0640. A new file under the common umask of 022 would get 0644, so rights
    // lost in the replacement would show.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const auto link = scratch.path() / "Custom.ini";
    fs::create_symlink(target, link);

    ASSERT_TRUE(WriteProfileString(link, u"CUSTOM_SECTION", u"PRODUCT_NAME", u"vexa"));

    // A rename onto the link's own path would turn the link into a plain file and leave the real
    // one with its old content. The link has to be followed before the replacement.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(scratch.Read("real/Custom.ini"), "[CUSTOM_SECTION]\nPRODUCT_NAME=vexa\n");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The temporary is made beside the real file, so a single entry in that folder shows that none
    // was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);

    // Something that is not a file is left alone.
    EXPECT_FALSE(IniFile::Parse("[S]\n").Write(scratch.path() / "real"));
}

TEST(IniFileWrite, NamesWithOuterBlanksAndLookAlikeValuesRoundTrip)
{
    // The value is written under one spelling of the names and read back under both that one and
    // another.
    struct Case {
        const char* label;
        const char* file;
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
        const char16_t* readSection;  // as another caller asks for it
        const char16_t* readKey;
    };
    // The look-alike value U+00C3 U+00A9 is C3 A9 in Windows-1252, the same bytes as é in UTF-8.
    // In the first such case the E9 74 E9 on the other line keeps the file from being valid UTF-8.
    // A new file has no such line, so plain Windows-1252 bytes would come back as different text.
    const Case cases[] = {
        {"blanks around the key", "[S]\nk=old\n", u"S", u" k\t", u"new", u"S", u"k"},
        {"blanks around the section", "[S]\nk=old\n", u"  S ", u"k", u"new", u"s", u"K"},
        {"blanks around a new section", "", u" New ", u" key ", u"v", u"NEW", u"KEY"},
        {"mixed case", "[Sec]\nKey=old\n", u"SEC", u"kEY", u"new", u"sec", u"key"},
        {"windows-1252 look-alike of utf-8", "[S]\nother=\xE9t\xE9\n", u"S", u"k", u"\u00C3\u00A9", u"S", u"k"},
        {"look-alike in a new file", "", u"S", u"k", u"\u00C3\u00A9\u00C3\u00A8", u"S", u"k"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchFolder scratch;
        const auto file = scratch.Write("x.ini", c.file);
        // The second pass edits the file the first one wrote. A name stored in a form the lookup
        // does not match would gain a second line here.
        for (int time = 0; time < 2; ++time) {
            IniFile ini = IniFile::Read(file);
            ASSERT_TRUE(ini.SetString(c.section, c.key, c.value));
            ASSERT_TRUE(ini.Write(file));
        }
        const IniFile back = IniFile::Read(file);
        EXPECT_EQ(back.GetString(c.readSection, c.readKey, u"DEF"), c.value);
        EXPECT_EQ(back.GetString(c.section, c.key, u"DEF"), c.value);
        const std::string text = scratch.Read("x.ini");
        const bool otherKey = std::string(c.file).find("other") != std::string::npos;
        // No value in the table contains an equals sign, so counting them counts the keys.
        EXPECT_EQ(std::count(text.begin(), text.end(), '='), otherKey ? 2 : 1) << "one line per key: " << text;
        if (otherKey) {
            EXPECT_EQ(back.GetString(u"S", u"other", u""), u"\u00E9t\u00E9");
        }
    }
}

TEST(FileReplace, AFailedWriteLeavesTheOldFileAndStaleTemporariesGo)
{
    namespace fs = std::filesystem;
    ScratchFolder scratch;
    const auto target = scratch.Write("K52.ini", "[old]\n");
    const auto stale = scratch.Write("K52.ini.k52new-Ab12Cd", "left by a crash");
    const auto fresh = scratch.Write("K52.ini.k52new-Zz99Yy", "a save running now");
    const auto userFile = scratch.Write("K52.ini.backup", "the user's");
    // Neither temporary's name carries a process id, so age alone tells them apart: an hour old is
    // stale, while a new one may belong to a save still running.
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));

    {
        // The block ends this object's life before the later writes, which have to succeed.
        FileSizeLimit fullDisk(4);
        EXPECT_FALSE(ReplaceFileContents(target, "[a much longer new content]\n"));
    }
    EXPECT_EQ(scratch.Read("K52.ini"), "[old]\n");
    // The stale copy goes even though the save itself failed.
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(userFile));
    // The three are the target, the fresh temporary and the user's file; the failed save has
    // removed its own copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 3);

    // A new file gets the umask's rights, or those asked for; so does an old one.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(ReplaceFileContents(scratch.path() / "new.ini", "x"));
    // The usual 0666 less the umask's 022 gives 0644.
    EXPECT_EQ(fs::status(scratch.path() / "new.ini").permissions(), fs::perms(0644));
    // Rights asked for take the place of those the old file had, which a save otherwise keeps.
    ASSERT_TRUE(ReplaceFileContents(target, "[new]\n", 0600));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
    ::umask(mask);
    EXPECT_EQ(scratch.Read("K52.ini"), "[new]\n");
}

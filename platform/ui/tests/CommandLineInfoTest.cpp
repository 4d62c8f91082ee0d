/*
 * Checks how a command line is split into switches and plain words, and which shell command, file
 * name and run flags result. A recording subclass notes each ParseParam call before passing it on,
 * so one parse shows both the split and its outcome; a table then runs the plain class on whole
 * command lines.
 */
#include "platform/ui/CommandLineInfo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using k52::ui::CommandLineInfo;
using Shell = CommandLineInfo::ShellCommand;

struct Word {
    QString word;
    bool isSwitch;
    bool isLast;
    bool operator==(const Word&) const = default;
};

class RecordingLine : public CommandLineInfo {
public:
    void ParseParam(const QString& word, bool isSwitch, bool isLast) override
    {
        seen.push_back({word, isSwitch, isLast});
        // The base class must still get the word, since it is what sets fileName and shellCommand.
        CommandLineInfo::ParseParam(word, isSwitch, isLast);
    }
    std::vector<Word> seen;
};

TEST(CommandLineInfo, SplitsWordsIntoSwitchesAndPlainWordsOnlyDashMakesASwitch)
{
    RecordingLine line;
    // "-Rxyz" loses its dash and becomes a switch; a slash makes none, and a lone dash stays a
    // plain word.
    line.ParseCommandLine({"-Rxyz", "/home/u/p.pk7", "-", "-c"});
    const std::vector<Word> expected{{"Rxyz", true, false},
                                     {"/home/u/p.pk7", false, false},
                                     {"-", false, false},
                                     {"c", true, true}};
    EXPECT_EQ(line.seen, expected);
    EXPECT_EQ(line.fileName, "/home/u/p.pk7");
    EXPECT_EQ(line.shellCommand, Shell::FileOpen);
}

TEST(CommandLineInfo, KeepsTheFirstFileAndTheShellCommands)
{
    struct Row {
        QStringList words;
        Shell command;
        QString file;
        bool embedded;
        bool automated;
    };
    // Capitals do not matter, as "-REGSERVER" and "-unregserver" show, but a shortened "-Embed" is
    // unknown and leaves FileNew.
    const std::vector<Row> rows{
        {{}, Shell::FileNew, {}, false, false},
        {{"a.pk7", "b.pk7"}, Shell::FileOpen, "a.pk7", false, false},
        {{"-embedding"}, Shell::Automation, {}, true, false},
        {{"-Automation"}, Shell::Automation, {}, false, true},
        {{"-REGSERVER"}, Shell::AppRegister, {}, false, false},
        {{"-Register"}, Shell::AppRegister, {}, false, false},
        {{"-unregserver"}, Shell::AppUnregister, {}, false, false},
        {{"-Unregister"}, Shell::AppUnregister, {}, false, false},
        {{"-x", "-Embed"}, Shell::FileNew, {}, false, false},
    };
    for (const Row& row : rows) {
        CommandLineInfo line;
        line.ParseCommandLine(row.words);
        SCOPED_TRACE(row.words.join(' ').toStdString());
        EXPECT_EQ(line.shellCommand, row.command);
        EXPECT_EQ(line.fileName, row.file);
        EXPECT_EQ(line.runEmbedded, row.embedded);
        EXPECT_EQ(line.runAutomated, row.automated);
    }
}

}  // namespace

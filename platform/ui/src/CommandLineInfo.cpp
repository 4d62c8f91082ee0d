/*
 * Turns the argument words into a file name and a shell command: each word goes through ParseParam
 * without its leading dash, and the last switch that names a command wins.
 */
#include "platform/ui/CommandLineInfo.h"

namespace k52::ui {

void CommandLineInfo::ParseCommandLine(const QStringList& words)
{
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        // A lone "-" has nothing after the dash, so it counts as a file name.
        const bool isSwitch = word.size() > 1 && word.front() == QLatin1Char('-');
        ParseParam(isSwitch ? word.mid(1) : word, isSwitch, i + 1 == words.size());
    }
}

void CommandLineInfo::ParseParam(const QString& word, bool isSwitch, bool)
{
    if (!isSwitch) {
        if (fileName.isEmpty()) {
            fileName = word;
            // A switch outranks the file in either order: "-Register a.txt" records a.txt but
            // keeps AppRegister, and "a.txt -Register" overwrites FileOpen.
            if (shellCommand == ShellCommand::FileNew)
                shellCommand = ShellCommand::FileOpen;
        }
        return;
    }
    const auto is = [&word](const char* name) { return word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("Embedding")) {
        runEmbedded = true;
        shellCommand = ShellCommand::Automation;
    } else if (is("Automation")) {
        runAutomated = true;
        shellCommand = ShellCommand::Automation;
    } else if (is("Register") || is("Regserver")) {
        shellCommand = ShellCommand::AppRegister;
    } else if (is("Unregister") || is("Unregserver")) {
        shellCommand = ShellCommand::AppUnregister;
    }
}

}  // namespace k52::ui

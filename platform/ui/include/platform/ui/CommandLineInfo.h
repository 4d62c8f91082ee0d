// The program's command line as the shell reads it: each word is handed to
// ParseParam in order, with whether it is a switch (a leading '-', removed)
// and whether it is the last word. The base keeps what the shell does with
// the line: the file to open and the shell command. A program derives from it
// to keep switches of its own and passes the rest on to the base.
#pragma once

#include <QString>
#include <QStringList>

namespace k52::ui {

class CommandLineInfo {
public:
    enum class ShellCommand {
        FileNew,        // no file named: a new document, as the shell decides
        FileOpen,       // `fileName` is opened
        AppRegister,    // "Register", "Regserver"
        AppUnregister,  // "Unregister", "Unregserver"
        Automation,     // started by the automation service: no document
    };

    virtual ~CommandLineInfo() = default;

    // Hands every word of `words` (the arguments without the program) to
    // ParseParam. On Linux an absolute path starts with '/', so only '-'
    // introduces a switch.
    void ParseCommandLine(const QStringList& words);

    // One word; a switch arrives without its '-'.
    virtual void ParseParam(const QString& word, bool isSwitch, bool isLast);

    ShellCommand shellCommand = ShellCommand::FileNew;
    QString fileName;       // the first plain word
    bool runEmbedded = false;   // "Embedding"
    bool runAutomated = false;  // "Automation"
};

}  // namespace k52::ui

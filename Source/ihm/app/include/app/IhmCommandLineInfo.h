// The workshop's command line: the batch compilation (C), the values of the
// batch tasks (A, F, G, O, S), the developer options (E, R, W) and the
// automation mode ("INSTRU"). What the workshop does not keep goes to the
// command-line base, which keeps the file to open and the shell command.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QString>
#include <QStringList>

#include "app/ShellNeighbours.h"
#include "platform/ui/CommandLineInfo.h"

// Where the parser puts what it reads, and what it needs.
struct IhmCommandLineContext {
    // The five option texts: configuration file, firmware, user program,
    // output file, status file (CShellObjects::commandLineTexts).
    std::array<QString, 5>* texts = nullptr;
    bool* clipboardDump = nullptr;   // W
    bool* executionOrder = nullptr;  // R
    std::function<void(bool)> setCatalogueAuthoring;  // E
    // Put in front of a relative project path of C; ends in '/'.
    QString dataFolder;
    // The words after the program; the application's arguments when empty.
    std::function<QStringList()> words;
    // Opens the file the command line names; false when it did not open.
    std::function<bool(const QString&)> openFile;
};

class CIhmCommandLineInfo : public k52::ui::CommandLineInfo, public ICommandLine {
public:
    static constexpr std::uint32_t kSwitchA = 0x04;
    static constexpr std::uint32_t kSwitchC = 0x10;
    static constexpr std::uint32_t kSwitchF = 0x20;
    static constexpr std::uint32_t kSwitchG = 0x40;
    static constexpr std::uint32_t kSwitchO = 0x80;
    static constexpr std::uint32_t kSwitchS = 0x100;
    static constexpr std::uint32_t kValueSwitches = 0x1E4;
    static constexpr std::uint32_t kTextBadCommand = 42026;

    explicit CIhmCommandLineInfo(IhmCommandLineContext context);

    ::CommandLineInfo Parse() override;
    // Opens the file the command line named, when it named one.
    bool ProcessShellCommand() override;

    void ParseParam(const QString& word, bool isSwitch, bool isLast) override;

    std::uint32_t PendingSwitch() const { return m_pending; }
    std::uint32_t GivenSwitches() const { return m_given; }
    const ::CommandLineInfo& Info() const { return m_info; }

protected:
    // Gives a word to the command-line base.
    virtual void HandOver(const QString& word, bool isSwitch, bool isLast);

private:
    void ParseSwitch(const QString& word);
    // Keeps the message of the value switches given without their value;
    // Parse tells them once the whole line is read.
    void CheckMissingValues();
    // The option text of a value switch; null for another code.
    QString* ValueOf(std::uint32_t code);

    IhmCommandLineContext m_context;
    ::CommandLineInfo m_info;
    std::uint32_t m_pending = 0;
    std::uint32_t m_given = 0;
};

// -h, -H, --help and -? anywhere on the command line: no switch of the
// workshop starts with h or ?, so these only ask for the help.
bool AsksForHelp(const QStringList& words);

// The switches, one line each, and where relative paths start (`dataFolder`),
// from the texts of `text`.
QString CommandLineHelp(const std::function<QString(std::uint32_t)>& text, const QString& dataFolder);

// The texts of the workshop before any window exists, in the language its
// start-up will choose (the one chosen in the workshop, else the session's),
// its module beside the program; the program's own French texts when that
// module is missing.
std::function<QString(std::uint32_t)> StartupTexts();

// Prints the help on standard output, in the language of StartupTexts.
void PrintCommandLineHelp();

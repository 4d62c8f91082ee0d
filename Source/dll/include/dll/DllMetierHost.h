// What the plug-in library manager asks of the rest of the program: the list
// dialog, the choice dialog of libraries, and the folder operations that
// install and uninstall them. The program's seams answer "cancelled" and
// "failed" until the dialogs and folder operations exist; tests script them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

class CDllMetier;

class IDllMetierHost {
public:
    virtual ~IDllMetierHost() = default;
    // The list dialog: heading lines, then the lines; a question text (0
    // none) below them. True for OK.
    virtual bool ShowList(const QStringList& lines, std::uint32_t questionText) = 0;
    // The choice dialog over `offered`, captioned and prompted by text
    // numbers; `chosen` comes in with the libraries selected at first and
    // goes out with the user's choice. False when cancelled.
    virtual bool ChooseMetiers(std::uint32_t titleText, std::uint32_t promptText,
                               const std::vector<CDllMetier*>& offered, std::vector<CDllMetier*>& chosen) = 0;
    // A folder with all its content; true when it is gone.
    virtual bool DeleteDirectoryTree(const QString& folder) = 0;
    // A folder tree moved to `destination`, which does not exist; true when done.
    virtual bool MoveDirectoryTree(const QString& source, const QString& destination) = 0;
};

// The seams of the program until the dialogs and the folder operations
// exist: lists in a message box, the choice cancelled, nothing moved or
// deleted (never a pretended success).
class CDllMetierSeams : public IDllMetierHost {
public:
    bool ShowList(const QStringList& lines, std::uint32_t questionText) override;
    bool ChooseMetiers(std::uint32_t, std::uint32_t, const std::vector<CDllMetier*>&,
                       std::vector<CDllMetier*>&) override
    {
        return false;
    }
    bool DeleteDirectoryTree(const QString&) override { return false; }
    bool MoveDirectoryTree(const QString&, const QString&) override { return false; }
};

// Whether the program can use a library (its model against the simulator
// interface's version); the document's check, given by the program.
using MetierCompatibility = std::function<bool(CDllMetier&)>;

// The check the program installs (the document's); without one no library
// is taken as usable.
void SetMetierCompatibility(MetierCompatibility isCompatible);
bool IsMetierCompatible(CDllMetier& metier);

// The dialogs and folder operations of the program (not owned); the seams
// above while none is set.
void SetDllMetierHost(IDllMetierHost* host);
IDllMetierHost& GetDllMetierHost();

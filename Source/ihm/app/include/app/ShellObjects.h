// The shell's process-wide objects, built one after the other before
// start-up, in this order, and destroyed in the reverse order after the
// exit processing. `main` builds them explicitly: nothing here depends on
// the order of static initialisation.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QColor>
#include <QCursor>
#include <QLocale>
#include <QSize>
#include <QStringList>

#include "app/BaseRessources.h"
#include "app/Languages.h"

class CGfxPictoMaker;
class CIhmColorManager;
class COstraneApp;
class IMessagePresenter;

// Where the shell finds its platform: folders, profile files, modules, the
// settings key and the screen. Tests point all of it at doubles.
struct ShellEnvironment {
    QString programFolder;  // ending in '/'
    QString dataFolder;     // ending in '/'; empty: the user's data folder
    QLocale::Language systemLanguage = QLocale::system().language();
    CBaseRessources::ProfileReader profileReader;
    LangModuleLoader langModules;
    LanguageRegistry languageRegistry;
    IMessagePresenter* presenter = nullptr;
    // No display could be opened (a batch run on the offscreen platform):
    // nobody sees a box, and the window cannot show.
    bool withoutDisplay = false;
};

// Interface colours, read once at program start.
struct ShellColours {
    QColor window;       // background of windows
    QColor buttonFace;   // three users share it
    QColor highlight;
    QColor windowText;
    static ShellColours FromApplicationPalette();
};

// The thirteen cursors, loaded once: the language's cursors by their
// number, the others the system's.
enum class ShellCursor {
    Cursor226,
    Cross,
    No,
    SizeWestEast,
    SizeNorthSouth,
    SizeNorthWestSouthEast,
    SizeNorthEastSouthWest,
    SizeAll,
    Arrow,
    Cursor306,
    Cursor305,
    Wait,
    Cursor907,
    Count
};

class CShellObjects {
public:
    explicit CShellObjects(ShellEnvironment environment);
    ~CShellObjects();
    CShellObjects(const CShellObjects&) = delete;
    CShellObjects& operator=(const CShellObjects&) = delete;

    const ShellEnvironment& Environment() const { return m_environment; }

    // The five option texts of the command line: configuration file,
    // firmware, user program, output file, status file.
    std::array<QString, 5> commandLineTexts;
    // Developer options of the command line: the clipboard data of each
    // paste also written to "K5Buffer.bin" (W); execution order numbers
    // shown on the diagram's blocks (R).
    bool clipboardDump = false;
    bool executionOrderShown = false;
    // Files created during the run and deleted at exit.
    QStringList temporaryFiles;
    // The user folder and the last macro import and export folders;
    // start-up puts the data folder in front. Once start-up is over the user
    // folder changes under its lock, which a reader off the user-interface
    // thread takes too (the trace session starts recording from a
    // scenario's thread).
    QString userFolder = QStringLiteral("K7User/");
    mutable std::mutex userFolderLock;
    QString lastMacroImportFolder = QStringLiteral("K7User/");
    QString lastMacroExportFolder = QStringLiteral("K7User/");

private:
    ShellEnvironment m_environment;

public:
    std::unique_ptr<COstraneApp> app;
    std::unique_ptr<CBaseRessources> ressources;  // reads "Custom.ini" when built
    // The colour scheme and the pictogram maker of the bars, the diagram and
    // the pictures by number, which are the built-in ones.
    std::unique_ptr<CIhmColorManager> colorManager;
    std::unique_ptr<CGfxPictoMaker> pictoMaker;
    // How the diagram shows a binary value; loaded at start-up.
    QString valueTextTrue;
    QString valueTextFalse;
    ShellColours colours;
    // The cursors in the order of ShellCursor, made at their first use by
    // `makeCursors`, which start-up sets once the language is known: no
    // cursor shows before the window, so their pictures cost the start
    // nothing. Then the size of bitmap 543, which the bars and the pictogram
    // maker read, filled at start-up.
    std::vector<QCursor> cursors;
    std::function<std::vector<QCursor>()> makeCursors;
    QSize bitmap543Size;
};

// A cursor of start-up, made with the others at the first call; the arrow
// before start-up chose the language of the cursors.
QCursor GetShellCursor(ShellCursor cursor);

// The process's objects, null before `main` built them and after.
CShellObjects* GetShellObjects();

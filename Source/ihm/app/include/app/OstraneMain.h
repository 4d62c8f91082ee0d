// The program: builds the shell's process-wide objects, wires the services
// that exist, starts up, runs the message loop and shuts down. Needs the
// QApplication of `main`; returns the process exit code.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include <cstdint>

#include "app/QtFctHost.h"
#include "app/ShellNeighbours.h"
#include "fct/FctPages.h"

class IInstruFrame;
class QWidget;

// A main frame that is a window on the screen.
class IMainWindowFrame : public IMainFrame {
public:
    // The window, null while it does not exist.
    virtual QWidget* Window() const = 0;
    // The recent-file list of the frame's settings, null when it keeps none.
    virtual IRecentFiles* RecentFiles() { return nullptr; }
    // The template of project documents, null when the frame makes none.
    virtual IDocTemplate* DocTemplate() { return nullptr; }
    // The batch compilation and batch tasks, null when the frame runs none.
    virtual IBatchRoad* BatchRoad() { return nullptr; }
    // The automation server of the window, null when it serves none.
    virtual IAutomation* Automation() { return nullptr; }
    // What replayed scenarios address, null while there is no window.
    virtual IInstruFrame* InstruFrame() { return nullptr; }
    // Opens a project named on the command line; false when none opened.
    virtual bool OpenDocumentFile(const QString& path)
    {
        (void)path;
        return false;
    }
    // The list dialog that start-up asks its questions in before the window
    // exists: caption, header, the names, and the question's text number.
    // Returns the button chosen; a frame without the dialog answers Cancel
    // (2), which takes nothing new.
    virtual int ShowList(const QStringList& lines, std::uint32_t question)
    {
        (void)lines;
        (void)question;
        return 2;
    }
};

// What the program hands to the maker of its main frame.
struct MainFrameContext {
    std::function<QString()> title;
    QString company;  // the branding that names the settings key
    QString product;
    QString programFolder;
    std::function<int()> languageIndex;  // known once start-up chose it
};
using MainFrameFactory = std::function<std::unique_ptr<IMainWindowFrame>(const MainFrameContext&)>;

// The blocks' dialogs, from the parameter pages' library: the page factory,
// the parameter dialog and the plug-in blocks' generic page. Without them
// blocks open no dialog.
struct BlockDialogs {
    IFctPageFactory* pages = nullptr;
    ParamDialogMaker makeDialog;
    MetierPageMaker makeMetierPage;
};

// Without a factory a plain window stands in for the main frame.
int RunOstrane(const MainFrameFactory& makeFrame = {}, const BlockDialogs& blockDialogs = {});

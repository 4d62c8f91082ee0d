// The application's commands: a new program through the controller choice
// wizard, opening a project (by the menu, the recent files, a dropped file),
// each first closing what is open and asking about modified documents; the
// change of the active project's controller; the imports of a program and of
// a macro package, the print set-up, the recipient directory and the About
// box.
#pragma once

#include <QString>

#include "platform/ui/Commands.h"

namespace k52::ui {
class Document;
}

class CDevVexa;
class CIhmFrameProjetDoc;
class CProjectDocTemplate;

class CAppFileCommands : public k52::ui::CommandTarget {
public:
    static constexpr unsigned kCmdFileNew = 57600;
    static constexpr unsigned kCmdFileOpen = 57601;
    static constexpr unsigned kCmdEditionMode = 32811;
    static constexpr unsigned kCmdEndRemotePanel = 32955;
    static constexpr unsigned kCmdRecipientDirectory = 42201;
    static constexpr unsigned kCmdFilePrintSetup = 57606;
    static constexpr unsigned kCmdAppAbout = 57664;
    static constexpr unsigned kCmdImportProgram = 32898;
    static constexpr unsigned kCmdImportMacro = 42011;

    explicit CAppFileCommands(CProjectDocTemplate& templates);
    ~CAppFileCommands() override;
    CAppFileCommands(const CAppFileCommands&) = delete;
    CAppFileCommands& operator=(const CAppFileCommands&) = delete;
    // The commands of the running workshop, null when there is none.
    static CAppFileCommands* Current();

    // Prepares the workshop for another document: back to edition, the save
    // question for each modified document, then everything is closed (not
    // when the user cancelled); the remote front panel ends. True when no
    // document is left open.
    bool CloseDocumentsForOpen();
    // A new program once nothing is open: the gauge is reset, then the
    // controller choice makes the document.
    void OnFileNew();
    // Runs the controller choice wizard on the active document (start page 0
    // the controller, 1 the extensions) and applies the choice: a new
    // document on the chosen controller when none is open, else the
    // document's controller changed (one undo step when it really changes).
    // The wizard's result.
    int RunChoixModuleSheet(int startPage, int option);
    // A new program, shown and made current, on that controller (none: the
    // document's default one); null when no document could be made.
    CIhmFrameProjetDoc* NewProjectFor(const CDevVexa* controller);
    // The file chooser, then the project, once nothing is open.
    void OnFileOpen();
    // A program of the active document's type from another project file,
    // opened as an imported program.
    void OnImportProgram();
    // A macro package into the macro library and the function bar's MAC tab.
    void OnImportMacro();
    // The print configuration of the active document.
    void OnFilePrintSetup();
    // The versions of the workshop's components.
    void OnAppAbout();
    // The application's phone book with the active project's recipients.
    void OnRecipientDirectory();
    // Opens the project once nothing is open; in silent mode a missing file
    // is not tried. Null when nothing was opened.
    k52::ui::Document* OpenDocumentFile(const QString& path);

private:
    CProjectDocTemplate& m_templates;
};

class CDevVexa;

// The controller of the first row of the controller choice: the first
// catalogue controller named by the catalogue's choice categories, in their
// order; null without a catalogue or without such a controller.
CDevVexa* FirstChoiceController();

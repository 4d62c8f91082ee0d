// The application's commands: a new program, opening a project (by the
// menu, the recent files, a dropped file), each first closing what is open
// and asking about modified documents; and the recipient directory.
#pragma once

#include <QString>

#include "platform/ui/Commands.h"

namespace k52::ui {
class Document;
}

class CProjectDocTemplate;

class CAppFileCommands : public k52::ui::CommandTarget {
public:
    static constexpr unsigned kCmdFileNew = 57600;
    static constexpr unsigned kCmdFileOpen = 57601;
    static constexpr unsigned kCmdClosePreview = 0xE300;
    static constexpr unsigned kCmdEditionMode = 32811;
    static constexpr unsigned kCmdEndRemotePanel = 32955;
    static constexpr unsigned kCmdRecipientDirectory = 42201;

    explicit CAppFileCommands(CProjectDocTemplate& templates);

    // Prepares the workshop for another document: back to edition, the save
    // question for each modified document, then everything is closed (not
    // when the user cancelled); the remote front panel ends. True when no
    // document is left open.
    bool CloseDocumentsForOpen();
    // A new program once nothing is open: the gauge is reset and the new
    // document, marked modified, is shown and made current. The controller
    // choice wizard does not exist yet: the program takes the controller the
    // wizard proposes first (FirstChoiceController).
    void OnFileNew();
    // The file chooser, then the project, once nothing is open.
    void OnFileOpen();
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

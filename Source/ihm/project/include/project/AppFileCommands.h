// The application's file commands: a new program. Each first closes what is
// open, asking about modified documents.
#pragma once

#include "platform/ui/Commands.h"

class CProjectDocTemplate;

class CAppFileCommands : public k52::ui::CommandTarget {
public:
    static constexpr unsigned kCmdFileNew = 57600;
    static constexpr unsigned kCmdEditionMode = 32811;
    static constexpr unsigned kCmdEndRemotePanel = 32955;

    explicit CAppFileCommands(CProjectDocTemplate& templates);

    // Prepares the workshop for another document: back to edition, the save
    // question for each modified document, then everything is closed (not
    // when the user cancelled); the remote front panel ends. True when no
    // document is left open.
    bool CloseDocumentsForOpen();
    // A new program once nothing is open: the gauge is reset and the new
    // document, marked modified, is shown and made current. The controller
    // choice wizard does not exist yet: the program keeps the default
    // controller description.
    void OnFileNew();

private:
    CProjectDocTemplate& m_templates;
};

// The read from the controller on the workshop's window, connected to the
// controller emulator: projects written to it from their files, and the
// controller the read takes.
#pragma once

#include "WorkshopEmulator.h"

#include <memory>

#include "dev/DevVexa.h"
#include "instru/exec/InstruMessages.h"
#include "project/ReadFromController.h"

struct ReadFromController : CatalogueConnectedWorkshop {
    CReadFromController& Read() { return *workshop->ReadFromController(); }
    // The active project saved as `path` from the menu.
    bool SaveAs(const QString& path)
    {
        k52::ui::SetFileChooser([path](k52::ui::FileChoice& choice) {
            choice.fileName = path;
            return true;
        });
        const bool saved = Run(CIhmFrameProjetDoc::kCmdFileSaveAs);
        k52::ui::SetFileChooser(nullptr);
        return saved;
    }
    // The active project saved as `path`, written to the emulated controller
    // and closed. The application's silent mode, which the frame enters
    // around replayed messages, is not there without the application: the
    // test holds it from here until it pops it.
    bool SaveWriteAndClose(const QString& path)
    {
        const bool saved = SaveAs(path);
        BasePushSilentMode(1);
        const bool written = SendFromExecutor(Frame(), kInstruMsgUploadProgram) == 0;
        return saved && written && workshop->FileCommands().CloseDocumentsForOpen() && Documents().empty();
    }
    // The read takes the controller for that one (its identity alone does
    // not name a catalogue controller).
    void DescribeAs(const CDevVexa& controller)
    {
        Read().Services().describeController = [&controller](const std::uint8_t*) {
            auto description = std::make_unique<CDevVexa>();
            description->Assign(controller);
            return description;
        };
    }
};

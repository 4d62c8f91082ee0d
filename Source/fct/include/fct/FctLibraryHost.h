// What the macro library asks of the user interface: the shell's "open",
// the open-file dialog, the pictogram maker and bitmap writer of the diagram
// editor, and the wizard dialogs. The shell fills it in; tests record and
// script it. Without a host nothing opens and no picture is made.
#pragma once

#include "platform/Picture.h"

#include <QString>

class CBaseGestObjet;
class CFctWizardMacro;
class CFctWizardTimer;

class IFctLibraryHost {
public:
    virtual ~IFctLibraryHost() = default;
    // Opens the file with the desktop's "open" action; false when it failed.
    virtual bool ShellOpen(const QString& path) = 0;
    // The open-file dialog for one existing file; `startFolder` empty starts
    // in the user's documents folder. Empty when cancelled.
    virtual QString ChooseOpenFile(const QString& title, const QString& filterText, const QString& pattern,
                                   const QString& defaultExtension, const QString& startFolder) = 0;
    // A pictogram made from a picture file; null when the file is missing.
    virtual k52::platform::PictureHandle MakePictoByName(const QString& path) = 0;
    // Writes the bitmap as a ".bmp" file; throws CFctBitmapException.
    virtual void SaveBitmapToFile(const k52::platform::PictureHandle& bitmap, const QString& path) = 0;
    // The wizard dialogs: each adds the block graphic it made to the
    // receiver and answers the dialog's result.
    virtual int RunMacroWizardDialog(CFctWizardMacro& /*wizard*/, CBaseGestObjet& /*receiver*/) { return 0; }
    virtual int RunTimerWizardDialog(CFctWizardTimer& /*wizard*/, CBaseGestObjet& /*receiver*/) { return 0; }
};

// The process's library host (not owned); null: none.
void SetFctLibraryHost(IFctLibraryHost* host);
IFctLibraryHost* GetFctLibraryHost();

// A test's modal hook answers the dialogs its case is about. A wait dialog
// shows only when the work outlasts its first check, which depends on the
// machine's load: answering it would end the wait while the worker still
// runs. Under these hooks it runs as on screen, until its worker ends it.
#pragma once

#include <QDialog>

#include "dialogs/IhmDlgAnim.h"
#include "dialogs/IhmDlgAttenteProgress.h"
#include "dialogs/IhmDlgAttenteProgressMAJFirmware.h"
#include "platform/ui/ModalRun.h"

// A dialog that closes itself when the work it waits for ends.
inline bool IsWaitDialog(QDialog& shown)
{
    return dynamic_cast<CIhmDlgAnim*>(&shown) || dynamic_cast<CIhmDlgAttenteProgress*>(&shown)
        || dynamic_cast<CIhmDlgAttenteProgressMAJFirmware*>(&shown);
}

// The hook for the other dialogs; wait dialogs run to their end.
inline k52::ui::ModalHook LeavingWaitsAlone(k52::ui::ModalHook answer)
{
    return [answer = std::move(answer)](QDialog& shown) { return IsWaitDialog(shown) ? shown.exec() : answer(shown); };
}

// Every other dialog closed with OK at once (compile results and the like).
inline k52::ui::ModalHook AcceptingAllButWaits()
{
    return LeavingWaitsAlone([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
}

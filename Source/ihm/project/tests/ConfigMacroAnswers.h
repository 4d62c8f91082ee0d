// The macro configuration dialog answered as a user who names a new macro
// after its number ("M01" for macro 1) and presses OK; a wait dialog runs to
// its end and any other dialog is cancelled. For the window tests that make macros and are about something
// else.
#pragma once

#include "dialogs/IhmDlgConfigMacro.h"
#include "fct/FctMacroDef.h"
#include "WaitDialogRuns.h"
#include "platform/ui/Dialog.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

inline int AnswerConfigMacroWithOk(QDialog& shown)
{
    if (IsWaitDialog(shown))
        return shown.exec();
    auto* dialog = dynamic_cast<CIhmDlgConfigMacro*>(&shown);
    if (!dialog)
        return k52::ui::kIdCancel;
    auto* identifier = dialog->Item<QPlainTextEdit>(CIhmDlgConfigMacro::kIdentifier);
    if (identifier->toPlainText().trimmed().isEmpty() && dialog->GetMacroDef())
        QTest::keyClicks(identifier, QString::asprintf("M%02d", dialog->GetMacroDef()->GetKey() & 0xFF));
    QTest::mouseClick(dialog->Item<QPushButton>(CIhmDlgConfigMacro::kOk), Qt::LeftButton);
    return dialog->result();
}

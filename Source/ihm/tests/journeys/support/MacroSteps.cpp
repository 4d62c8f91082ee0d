/*
 * Steps that open a dialog queue its answer first, then make the gesture, because the answer runs
 * inside the dialog's own loop. They then wait until Sheet() gives the expected widget. A sheet's
 * pointer serves as its identity, so callers pass the sheet they start from or return to.
 */
#include "MacroSteps.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"

namespace journey {

QWidget* MakeMacroOf(Workshop& workshop, QWidget& sheet, const QRect& content, const QString& identifier,
                     const QString& name)
{
    // The band runs from below right to above left, 20 pixels outside `content`: for QRect(100,
    // 100, 50, 40) it goes from (169, 159) to (80, 80).
    const QPoint margin(20, 20);
    workshop.Drag(&sheet, content.bottomRight() + margin, &sheet, content.topLeft() - margin);
    workshop.WhenModalShows([&](QWidget& dialog) {
        if (const QList<QPlainTextEdit*> field = workshop.Shown<QPlainTextEdit>(&dialog); !field.isEmpty()) {
            workshop.Click(field.front()->viewport());
            workshop.Type(identifier);
        }
        if (QLineEdit* field = FieldAfter(workshop, dialog, QStringLiteral("Nom de la MACRO")))
            TypeOver(workshop, *field, name);
        ClickButton(workshop, dialog, QStringLiteral("OK"));
    });
    workshop.Key(Qt::Key_M, Qt::ControlModifier);
    QWidget* macroSheet = nullptr;
    // Until the macro's view comes in front, Sheet() may still give the starting sheet, or null;
    // both keep the wait going.
    const bool shown = workshop.ModalsAnswered() &&
                       Workshop::WaitFor([&] { return (macroSheet = Sheet(workshop)) && macroSheet != &sheet; });
    // After a failed wait `macroSheet` may hold the old sheet, hence the null.
    return shown ? macroSheet : nullptr;
}

bool BackToTheProgram(Workshop& workshop, QWidget& programSheet)
{
    QWidget* button = workshop.WithText(QStringLiteral("Vue programme"));
    if (!button)
        return false;
    workshop.Click(button);
    return Workshop::WaitFor([&] { return Sheet(workshop) == &programSheet; });
}

QWidget* ShowMacroFromItsBlock(Workshop& workshop, QWidget& programSheet, QPoint macroBlock)
{
    workshop.WhenModalShows(
        [&](QWidget& dialog) { ClickButton(workshop, dialog, QStringLiteral("Afficher la MACRO")); });
    workshop.DoubleClick(&programSheet, macroBlock);
    QWidget* macroSheet = nullptr;
    const bool shown = workshop.ModalsAnswered() &&
                       Workshop::WaitFor([&] { return (macroSheet = Sheet(workshop)) && macroSheet != &programSheet; });
    return shown ? macroSheet : nullptr;
}

}  // namespace journey

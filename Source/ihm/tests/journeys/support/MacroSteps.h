// Steps of the journeys that make a macro and go between its view and the
// program's sheet, made of real gestures only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

namespace journey {

class Workshop;

// The rubber band around `content`, then Ctrl+M answered with the
// identifier and the name: the macro's view in front, or null when none
// showed.
QWidget* MakeMacroOf(Workshop& workshop, QWidget& sheet, const QRect& content, const QString& identifier,
                     const QString& name);

// "Vue programme" brings the program's view back in front.
bool BackToTheProgram(Workshop& workshop, QWidget& programSheet);

// The macro block's dialog, opened by a double-click, shows the macro's
// view in front: its sheet, or null when it did not show.
QWidget* ShowMacroFromItsBlock(Workshop& workshop, QWidget& programSheet, QPoint macroBlock);

}  // namespace journey

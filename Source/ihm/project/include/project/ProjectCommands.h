// The project document's own commands on the window's command route: the
// program commands (properties, communication target, module choice,
// renumbering, the panel toggles, undo and redo with the step's name on the
// item) and the check, compare and write of the program, each with its
// update handler.
#pragma once

#include <cstdint>

#include <QString>

class CIhmFrameProjetDoc;
class CIhmProjetDoc;

void InstallProjectCommands(CIhmFrameProjetDoc& document);

// The Undo or Redo item's text when the step can be undone or redone: the
// command's word, the step's name and its shortcut, at most 256 characters.
QString UndoItemText(const CIhmProjetDoc& document, bool redo);

// Whether check, compare and write may run: only for an active project in
// edition mode that is neither imported nor the front panel's.
bool IsControllerOperationEnabled(const CIhmProjetDoc& document);

// Undo (57643) and redo (57644) as the window runs them: an open in-place
// text editor takes the undo for its typing; otherwise the views leave
// their gestures, the document takes back or does again one step, the views
// refresh (junction dots, scroll extent, repaint), the palette offers the
// blocks of the restored program's controller, the macro frame shows
// the macro it showed again by number or goes back to the program, and the
// child frame that was active keeps its place and stays active.
#pragma once

class CIhmFrameProjetDoc;

void RunUndoRedo(CIhmFrameProjetDoc& document, bool redo);

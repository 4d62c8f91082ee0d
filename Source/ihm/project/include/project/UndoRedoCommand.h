// Undo (57643) and redo (57644) as the window runs them: an open in-place
// text editor takes the undo for its typing; otherwise the document takes
// back or does again one step, its views are redrawn, and the child frame
// that was active keeps its place and stays active.
#pragma once

class CIhmFrameProjetDoc;

void RunUndoRedo(CIhmFrameProjetDoc& document, bool redo);

// The main frame's editing and view commands on the active document: the
// block search with its dialog, the comments and block numbers of the whole
// program, the program and parameter views, and the states of the edit,
// clipboard and document commands.
#pragma once

#include <cstdint>

#include "project/BlockSearch.h"

class CIhmMainFrame;
class IDialogBarFrameHost;
class CIhmFrameProjetDoc;

inline constexpr unsigned kCmdEditClear = 57632;
inline constexpr unsigned kCmdEditCopy = 57634;
inline constexpr unsigned kCmdEditCut = 57635;
inline constexpr unsigned kCmdEditFind = 57636;
inline constexpr unsigned kCmdEditPaste = 57637;
inline constexpr unsigned kCmdEditSelectAll = 57642;
inline constexpr unsigned kCmdCommentsAll = 32941;
inline constexpr unsigned kCmdCommentsNone = 32940;
inline constexpr unsigned kCmdNumbersAll = 33109;
inline constexpr unsigned kCmdNumbersNone = 33110;
inline constexpr unsigned kCmdProgramView = 36137;
inline constexpr unsigned kCmdParameterView = 33113;

// The found marker goes: the first view of its kind repaints where it was,
// with a margin, and the marker is bound to no view.
void ClearFoundMarker(CIhmMainFrame& frame);
// What the edit frames' dialog bars ask of the main frame when hidden: the
// search highlight goes with them.
IDialogBarFrameHost& FrameDialogBarHost();

// The process-wide search of the frame's find command.
CBlockSearch& FrameBlockSearch();

// Every block of the program shows or hides its comment (no undo step).
void ShowAllComments(CIhmFrameProjetDoc& document, bool show);
// Every block shows or hides its number, in one undo step; the
// all-block-numbers flag follows.
void ShowAllBlockNumbers(CIhmFrameProjetDoc& document, bool show);

void InstallFrameEditCommands(CIhmMainFrame& frame);

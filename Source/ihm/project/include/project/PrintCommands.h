// The frame's print and preview commands when no diagram view is active:
// they run on the active project's program view, as from that view.
#pragma once

class CIhmMainFrame;

void InstallPrintCommands(CIhmMainFrame& frame);

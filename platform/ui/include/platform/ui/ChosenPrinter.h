// The printer, paper size and orientation a person last chose in a page
// setup, print or preview dialog. Every printout, preview and page setup of
// the session starts from them, so that a landscape page chosen once stays
// chosen; margins are not part of it (each document keeps its own).
#pragma once

class QPrinter;

namespace k52::ui {

// Gives `printer` the last choice; leaves it as it is when nothing was chosen
// yet, or the chosen printer is gone.
void UseChosenPrinter(QPrinter& printer);
// Remembers what `printer` holds now, after a dialog the person confirmed.
void KeepChosenPrinter(const QPrinter& printer);
// Forgets the choice (tests start from the toolkit's defaults).
void ForgetChosenPrinter();

}  // namespace k52::ui

// The window a person has in front of them, for what the program shows
// above it (a box, a notice).
#pragma once

class QWidget;

// The modal window in front, else the active window, else `fallback`. A
// window shown without taking the front (the wait window of a controller
// call) closes by itself when its call ends: whatever it owned would go with
// it, so its own owner stands for it.
QWidget* FrontWindow(QWidget* fallback);

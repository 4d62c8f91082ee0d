// Finds the texts a laid-out window cuts: labels, buttons, group titles,
// list columns and headers, tabs narrower than their text, controls that
// stick out of their parent, and buttons that show nothing. Sizes are read
// after layout and measured with the widget's own font, as a person sees
// them on the screen.
#pragma once

#include <string>
#include <vector>

#include <QString>

class QWidget;

struct CutText {
    QString widget;  // class and object name or text
    QString text;    // the text cut, or what sticks out
    int needed = 0;  // pixels the text needs
    int room = 0;    // pixels it has
};

// Every cut text of the shown window and its visible children.
std::vector<CutText> FindCutTexts(QWidget& window);
// One line per cut text, for a test's failure message.
std::string DescribeCutTexts(const std::vector<CutText>& cuts);
// Shows the window and lets its layouts settle.
void ShowLaidOut(QWidget& window);

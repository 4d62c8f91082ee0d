// What the edit frame is made of that other parts of the workshop build:
// its panes, its block list, the windows hosted in its two bars and the
// analogue-input window. Each entry makes one part; null means the part
// cannot be made and the frame's creation fails. Parts that have not landed
// yet default to stand-ins carrying the part's id.
#pragma once

#include <QWidget>

#include <functional>

namespace k52::ui {
class View;
}  // namespace k52::ui

class CIhmLdParamView;

struct CEditFrameEntries {
    // The first pane (the program's edit view) and the pane of a split
    // (the clone view of `first`).
    std::function<k52::ui::View*(QWidget* parent)> editView;
    std::function<k52::ui::View*(QWidget* parent, k52::ui::View* first)> cloneView;
    std::function<CIhmLdParamView*(QWidget* parent)> paramView;
    // The simulated-time window of bar 59451 and the function-bar dialog
    // of bar 59443; each bar owns what it hosts.
    std::function<QWidget*()> simulatedTimeWindow;
    std::function<QWidget*()> functionBarDialog;
    // The analogue-input slider window, a hidden child of the frame.
    std::function<QWidget*(QWidget* frame)> analogInputWindow;
    // A simulated-time action for the hosted window (the document posts the
    // run action this way).
    std::function<void(QWidget* window, int action)> simulatedTimeAction;

    // The program edit view, its clone, the block list, the function-bar
    // dialog and the analogue-input sliders; an empty window with its id for
    // the simulated-time window.
    static CEditFrameEntries Defaults();
};

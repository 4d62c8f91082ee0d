// A child frame that holds several views of which one is active at a time
// (the edit frame's panes and block list, the macro frame's views): the
// command route starts at the view it names, not at whichever view has the
// focus or comes first among its children.
#pragma once

#include <QString>

class QWidget;

namespace k52::ui {
class View;
}  // namespace k52::ui

class IChildFrameViews {
public:
    virtual ~IChildFrameViews() = default;
    // The frame's active view; null when it has none.
    virtual k52::ui::View* GetActiveView() const = 0;
};

// A child frame that has status texts of its own for the controls of its
// bars whose commands have none.
class IIhmFrameMessageStrings {
public:
    virtual ~IIhmFrameMessageStrings() = default;
    virtual QString GetFrameMessageString(unsigned command) const = 0;
};

// A child frame of the editor that holds a bar of its own above its views
// (the program's title block, the macro bar).
class IChildFrameOwnBar {
public:
    virtual ~IChildFrameOwnBar() = default;
    // The bar; null while the frame has none.
    virtual QWidget* GetOwnBar() const = 0;
};

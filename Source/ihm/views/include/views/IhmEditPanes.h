// What a diagram view asks of the frame that holds it: whether the frame
// shows two panes of one sheet, each pane, the pane that is active, and the
// function bar docked under them. The program's edit frame implements it;
// a view in any other frame has no twin and no function bar.
#pragma once

class CIhmBaseView;
class CIhmBlocBarreFonct;
class QWidget;

class IIhmEditPanes {
public:
    virtual ~IIhmEditPanes() = default;

    // True while the second pane exists and is shown beside the first.
    virtual bool IsSplit() const = 0;
    // The first pane (the program's edit view), null before it is made.
    virtual CIhmBaseView* GetFirstPane() const = 0;
    // The second pane (the clone view), null when the frame is not split.
    virtual CIhmBaseView* GetSecondPane() const = 0;
    // The pane that last had the focus; the first pane when none had.
    virtual CIhmBaseView* GetActivePane() const = 0;
    // The function-bar dialog of the frame, null when it has none.
    virtual CIhmBlocBarreFonct* GetFunctionBar() const = 0;
};

// The panes of the first window holding the widget (the widget itself
// included) that implements them; null when none does.
IIhmEditPanes* FindEditPanes(const QWidget* widget);

// The other pane of a split frame for a view of that frame; the view itself
// when the frame is not split or the view is none of its panes.
CIhmBaseView* TwinPaneOf(const IIhmEditPanes& panes, CIhmBaseView* view);

/*
 * Finds the holder of the edit panes by climbing from a widget through its parents, and gives a
 * pane's twin, or the same view when there is no split or no match.
 */
#include "views/IhmEditPanes.h"

#include <QWidget>

IIhmEditPanes* FindEditPanes(const QWidget* widget)
{
    for (const QWidget* window = widget; window; window = window->parentWidget())
        if (auto* panes = dynamic_cast<IIhmEditPanes*>(const_cast<QWidget*>(window)))
            return panes;
    return nullptr;
}

CIhmBaseView* TwinPaneOf(const IIhmEditPanes& panes, CIhmBaseView* view)
{
    if (!view || !panes.IsSplit())
        return view;
    CIhmBaseView* first = panes.GetFirstPane();
    CIhmBaseView* second = panes.GetSecondPane();
    if (view == first && second)
        return second;
    if (view == second && first)
        return first;
    return view;
}

// The cursors of the shape view: the handle's size cursor and, while
// debugging or simulating, the mark of what a click acts on.
#include "views/IhmFormeView.h"

void CIhmFormeView::SetViewCursor(const QCursor& cursor)
{
    setCursor(cursor);
    Viewport()->setCursor(cursor);
}
void CIhmFormeView::SetHandleCursor() {}
void CIhmFormeView::SetMonitorCursor(BasePoint) {}

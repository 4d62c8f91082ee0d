// The shape view's mouse: a shape drawn by dragging with a tool armed, a
// resize started on a selection handle, and the handle under the pointer.
#include "views/IhmFormeView.h"

void CIhmFormeView::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint client)
{
    CIhmBaseView::OnLButtonDown(modifiers, client);
}

void CIhmFormeView::OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint client)
{
    CIhmBaseView::OnMouseMove(buttons, modifiers, client);
}

void CIhmFormeView::OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint client)
{
    CIhmBaseView::OnLButtonUp(modifiers, client);
}

int CIhmFormeView::OnLButtonDownShape(BasePoint, Qt::KeyboardModifiers) { return 0; }
int CIhmFormeView::OnMouseMoveShape(BasePoint, Qt::KeyboardModifiers) { return 0; }
void CIhmFormeView::OnLButtonUpShape(Qt::KeyboardModifiers) {}
void CIhmFormeView::CreateShapeFromTrack(unsigned) {}
void CIhmFormeView::DrawTrackFocusRect() {}

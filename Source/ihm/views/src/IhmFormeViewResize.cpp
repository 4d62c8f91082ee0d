// Selected shapes resized together by the handle the pointer took.
#include "views/IhmFormeView.h"

void CIhmFormeView::BeginResize() {}
void CIhmFormeView::MoveResizeOutlines(BasePoint) {}
void CIhmFormeView::DrawResizeOutlines() {}
void CIhmFormeView::CommitResize() {}

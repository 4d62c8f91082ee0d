// The style of new shapes and of the selected ones: width, colours and
// border, the colour dialogs, the picture choice and the drawing toolbar.
#include "views/IhmFormeView.h"

void CIhmFormeView::OnInsertImage() {}
void CIhmFormeView::OnLineWidth(unsigned) {}
void CIhmFormeView::OnApplyLineWidth() {}
void CIhmFormeView::OnApplyLineColor() {}
void CIhmFormeView::OnApplyFillColor() {}
void CIhmFormeView::OnBorder() {}
void CIhmFormeView::OnChooseLineColor() {}
void CIhmFormeView::OnChooseFillColor() {}
void CIhmFormeView::OnDrawingBarCommand(unsigned) {}
bool CIhmFormeView::IsDrawCommandEnabled(unsigned, bool* checked)
{
    if (checked)
        *checked = false;
    return true;
}
void CIhmFormeView::ApplyStyleToSelection(std::uint32_t) {}
void CIhmFormeView::UpdateColorButtons() {}

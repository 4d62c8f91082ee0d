// The shape view's state: the style of new shapes, the drawing tool and
// the view record.
#include "views/IhmFormeView.h"

CIhmFormeView::CIhmFormeView(QWidget* parent) : CIhmBaseView(parent)
{
    ResetEditState();
    UpdateColorButtons();
}

CIhmFormeView::~CIhmFormeView() = default;

std::uint32_t* CIhmFormeView::GetLineColor() { return &m_lineColour; }
std::uint32_t* CIhmFormeView::GetFillColor() { return &m_fillColour; }
std::uint8_t* CIhmFormeView::GetLineWidth() { return &m_lineWidth; }
std::uint32_t* CIhmFormeView::GetBorder() { return &m_border; }
QString CIhmFormeView::GetImagePath() const { return m_imagePath; }
void CIhmFormeView::SetImagePath(const QString& path) { m_imagePath = path; }
std::uint32_t* CIhmFormeView::GetHandleArmed() { return &m_handleArmed; }
std::uint32_t* CIhmFormeView::GetHandleCode() { return &m_handleCode; }
std::uint32_t* CIhmFormeView::GetDrawingTool() { return &m_drawingTool; }

void CIhmFormeView::ResetEditState()
{
    CIhmBaseView::ResetEditState();
    *GetLineWidth() = 1;
    *GetBorder() = 1;
    *GetDrawingTool() = 0;
    *GetHandleArmed() = 0;
    *GetHandleCode() = kHandleNone;
}

void CIhmFormeView::OnDrawTool(unsigned command)
{
    std::uint32_t& tool = *GetDrawingTool();
    if (tool == command) {
        tool = 0;
        SetEditState(kEditIdle);
    } else {
        tool = command;
        SetEditState(kEditToolChosen);
    }
}

bool CIhmFormeView::Serialize(CBaseBuffer& stream)
{
    return CIhmBaseView::Serialize(stream);
}

void CIhmFormeView::PostLoad(CBaseBuffer& stream)
{
    CIhmBaseView::PostLoad(stream);
}

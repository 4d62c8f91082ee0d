// The shape view's state: the style of new shapes, the drawing tool, the
// handle under the pointer and the view record.
#include "views/IhmFormeView.h"

#include "base/BaseBuffer.h"
#include "gfx/GfxGestVue.h"
#include "controls/IhmZone.h"

CIhmFormeView::CIhmFormeView(QWidget* parent) : CIhmBaseView(parent)
{
    InstallShapeCommands();
    ResetEditState();
    UpdateColorButtons();
}

CIhmFormeView::~CIhmFormeView() = default;

std::uint32_t* CIhmFormeView::GetLineColor() { return &ShapeStateOwner().m_lineColour; }
std::uint32_t* CIhmFormeView::GetFillColor() { return &ShapeStateOwner().m_fillColour; }
std::uint8_t* CIhmFormeView::GetLineWidth() { return &ShapeStateOwner().m_lineWidth; }
std::uint32_t* CIhmFormeView::GetBorder() { return &ShapeStateOwner().m_border; }
QString CIhmFormeView::GetImagePath() const { return m_imagePath; }
void CIhmFormeView::SetImagePath(const QString& path) { m_imagePath = path; }
std::uint32_t* CIhmFormeView::GetHandleArmed() { return &ShapeStateOwner().m_handleArmed; }
std::uint32_t* CIhmFormeView::GetHandleCode() { return &ShapeStateOwner().m_handleCode; }
std::uint32_t* CIhmFormeView::GetDrawingTool() { return &ShapeStateOwner().m_drawingTool; }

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
    if (!CIhmBaseView::Serialize(stream))
        return false;
    // A record without a grid geometry or routing mask zone still gets one.
    if (!stream.IsStoring()) {
        if (!GetGrille()->GetZone())
            GetGrille()->SetZone(std::make_unique<CIhmZone>());
        if (!Objects().GetMasque().GetZone())
            Objects().GetMasque().SetZone(std::make_unique<CIhmZone>());
    }
    return true;
}

void CIhmFormeView::PostLoad(CBaseBuffer& stream)
{
    CIhmBaseView::PostLoad(stream);
    // Programs of the oldest family were drawn for the window's size.
    if (stream.GetFamily() == 1)
        FitSheetToWindow();
}

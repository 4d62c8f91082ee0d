// The cursors of the shape view: the handle's size cursor and, while
// debugging or simulating, the mark of what a click acts on.
#include "views/IhmFormeView.h"

#include "app/ShellObjects.h"
#include "fct/FctBase.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxKinds.h"

namespace {

constexpr std::uint32_t kStandardFamily = 0x1000;
constexpr int kParameterOutputGroup = 2;

}  // namespace

void CIhmFormeView::SetViewCursor(const QCursor& cursor)
{
    setCursor(cursor);
}

void CIhmFormeView::SetHandleCursor()
{
    switch (*GetHandleCode()) {
    case kHandleLeft:
    case kHandleRight:
        SetViewCursor(GetShellCursor(ShellCursor::SizeWestEast));
        break;
    case kHandleTop:
    case kHandleBottom:
        SetViewCursor(GetShellCursor(ShellCursor::SizeNorthSouth));
        break;
    case kHandleTopLeft:
    case kHandleBottomRight:
        SetViewCursor(GetShellCursor(ShellCursor::SizeNorthWestSouthEast));
        break;
    case kHandleTopRight:
    case kHandleBottomLeft:
        SetViewCursor(GetShellCursor(ShellCursor::SizeNorthEastSouthWest));
        break;
    case kHandleMove:
        SetViewCursor(GetShellCursor(ShellCursor::SizeAll));
        break;
    default:
        break;
    }
}

void CIhmFormeView::SetMonitorCursor(BasePoint point)
{
    bool acts = false;
    CGfxObjet* object = TopObjectAt(point);
    if (auto* block = dynamic_cast<CGfxFonction*>(object)) {
        const CFctBase* function = block->GetGraphicBlock();
        acts = function && function->GetFamily() == kStandardFamily && function->GetPsCount() == 0;
    } else if (auto* pin = dynamic_cast<CGfxConnexion*>(object)) {
        // Linked inputs show the value of their source; parameter outputs
        // are not acted on.
        acts = !(pin->IsInput() && pin->GetLinkedPin()) && pin->GetGroup() != kParameterOutputGroup;
    }
    SetViewCursor(GetShellCursor(acts ? ShellCursor::Cursor907 : ShellCursor::Arrow));
}

// What a transfer record needs of the diagram graphics: the drag rectangles
// of the selected frames, the placeholders of locked macros and a frame
// fitted to a lone graphic. Installed by the first diagram view.
#include "views/IhmBaseView.h"

#include "doc/IhmProjetDoc.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxSelection.h"

class CIhmViewSelectionTransfer : public IIhmSelectionTransfer {
public:
    CBaseObjet* CreateFrameFor(CGfxObjet& graphic) override
    {
        return NewFrameAround(graphic);
    }
    void CollectDragRects(CGfxGestSelection& selection, BaseRect& bounds, CIhmDragRect* drags, int depth) override
    {
        selection.CollectDragRects(bounds, drags, depth);
    }
    void MaskLockedMacros(CGfxGestSelection& selection, IFctDocument* document) override
    {
        const auto* project = dynamic_cast<CIhmProjetDoc*>(document);
        selection.MaskLockedMacros(project && project->AreMacrosLocked());
    }
};

void InstallViewSelectionTransfer()
{
    static CIhmViewSelectionTransfer transfer;
    if (!GetSelectionTransfer())
        SetSelectionTransfer(&transfer);
}

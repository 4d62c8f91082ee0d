// What a graphic needs of the view that shows it. The diagram view base
// implements it; tests use a fake view. Graphics never reach a widget.
#pragma once

#include "base/BaseTypes.h"
#include "platform/DrawSurface.h"

#include <cstdint>
#include <vector>

class CBasePos;
class CFctBase;
class CFctMacroDef;
class CGfxGestVue;
class CGfxLien;
class CGfxObjet;
class CIhmGrille;
class CIhmProjetDoc;
class CIhmZoom;
class CIhmZoomMapping;
class IGfxInPlaceEdit;

class IGfxDiagramView {
public:
    virtual ~IGfxDiagramView() = default;

    // The view's kind code (0x10000001 edit view, 0x10010000 preview ...).
    virtual uint32_t GetViewKind() const = 0;
    // Zoom, scroll position and the conversions between document units and
    // the client area.
    virtual const CIhmZoomMapping& GetZoomMapping() const = 0;
    // Invalidates a document rectangle of the window (with erasing when
    // asked); nothing without a live window or while drawing is disabled.
    virtual void InvalidateDocRect(const BaseRect& rect, bool erase) = 0;
    // The view has a window that can be invalidated.
    virtual bool HasLiveWindow() const = 0;
    // The view has completed its initial update.
    virtual bool HasCompletedInitialUpdate() const = 0;
    // Off until the initial update ends: the view then draws nothing.
    virtual bool IsDrawEnabled() const = 0;
    // The sheet: extent, grid and snapping; null when the view has none.
    virtual CIhmGrille* GetGrille() = 0;
    // The project document shown; null for a view without one.
    virtual CIhmProjetDoc* GetProjetDoc() = 0;
    // The font of the view's texts, sized for its zoom.
    virtual k52::platform::SurfaceFont GetTextFont() const = 0;
    // The font its texts take at another zoom; a view whose font does not
    // follow the zoom has the one font.
    virtual k52::platform::SurfaceFont GetTextFontAt(const CIhmZoom& /*zoom*/) const { return GetTextFont(); }
    // The dependency display is on and the graphic is among those it shows.
    virtual bool IsDependencyHighlighted(const CGfxObjet* /*graphic*/) const { return false; }
    // Opens the view's in-place edit control over the client rectangle
    // (window coordinates) with the edit style; null when it cannot.
    virtual IGfxInPlaceEdit* OpenInPlaceEdit(const BaseRect& /*clientRect*/, uint32_t /*style*/) { return nullptr; }

    // --- Links. Only the edit and macro views search their links; the
    // other views find none.
    // The view's object list, or null.
    virtual CGfxGestVue* GetObjectList() { return nullptr; }
    // The connection point where the link being drawn starts, or null.
    virtual CGfxObjet* GetLinkStart() const { return nullptr; }
    // Every strict crossing of a vertical link segment with the open segment
    // AB, appended to `out`; 1 when there was any.
    virtual int CollectLinkCrossings(BasePoint /*a*/, BasePoint /*b*/, std::vector<BasePoint>& /*out*/) { return 0; }
    // From `position` on (the head when empty), the first link with a
    // segment overlapping AB (CGfxLien::OverlapsSegment); the position is
    // left after it. Null at the end.
    virtual CGfxLien* FindOverlappingLink(BasePoint /*a*/, BasePoint /*b*/, CBasePos& /*position*/,
                                          CGfxLien* /*asking*/, int /*index*/)
    {
        return nullptr;
    }
    // The macro definition a macro view shows, or null.
    virtual CFctMacroDef* GetShownMacroDef() { return nullptr; }
    // Size of the value boxes' texts in tenths of a point.
    virtual int GetValueTextSize() const { return 65; }
    // The graphic took a new size and its pins new places: a selection
    // frame around it fits it again.
    virtual void RefitFrameOf(CGfxObjet& /*graphic*/) {}
    // The graphic has left the view's object list, removed or deleted with
    // it; the view forgets what it kept of it. Called during the graphic's
    // destruction too: only its identity may be read.
    virtual void OnGraphicLeft(CGfxObjet& /*graphic*/) {}
};

// The mode of the program the view shows (edition without a view or a
// program). A graphic shows the live values of its own view's program,
// whichever program is active.
int ShownDocMode(IGfxDiagramView* view);
// That program simulates or is monitored: its pins show their values.
bool ShowsLiveValues(IGfxDiagramView* view);
// That program's simulated controller is in a power cut: its outputs are
// off, whatever its stopped program last gave them.
bool ShowsPowerCut(IGfxDiagramView* view);
// A block that drives one of the controller's outputs: it shows off during
// a power cut.
bool DrivesControllerOutput(const CFctBase& block);

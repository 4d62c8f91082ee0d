// A diagram view seen at another zoom: its kind, document, sheet and links,
// with a zoom of its own and the text font the view takes at that zoom. A
// graphic lays out and measures through it what it would show at that zoom
// without changing the view's. It opens no in-place edit.
#pragma once

#include "gfx/GfxDiagramView.h"
#include "gfx/IhmZoomMapping.h"

class CGfxViewAtZoom final : public IGfxDiagramView {
public:
    // No scroll: the conversions to use are the no-scroll ones.
    CGfxViewAtZoom(IGfxDiagramView& view, int level);

    uint32_t GetViewKind() const override { return m_view.GetViewKind(); }
    const CIhmZoomMapping& GetZoomMapping() const override { return m_mapping; }
    void InvalidateDocRect(const BaseRect& rect, bool erase) override { m_view.InvalidateDocRect(rect, erase); }
    bool HasLiveWindow() const override { return m_view.HasLiveWindow(); }
    bool HasCompletedInitialUpdate() const override { return m_view.HasCompletedInitialUpdate(); }
    bool IsDrawEnabled() const override { return m_view.IsDrawEnabled(); }
    CIhmGrille* GetGrille() override { return m_view.GetGrille(); }
    CIhmProjetDoc* GetProjetDoc() override { return m_view.GetProjetDoc(); }
    k52::platform::SurfaceFont GetTextFont() const override { return m_view.GetTextFontAt(m_mapping.Zoom()); }
    k52::platform::SurfaceFont GetTextFontAt(const CIhmZoom& zoom) const override { return m_view.GetTextFontAt(zoom); }
    bool IsDependencyHighlighted(const CGfxObjet* graphic) const override
    {
        return m_view.IsDependencyHighlighted(graphic);
    }
    CGfxGestVue* GetObjectList() override { return m_view.GetObjectList(); }
    CGfxObjet* GetLinkStart() const override { return m_view.GetLinkStart(); }
    int CollectLinkCrossings(BasePoint a, BasePoint b, std::vector<BasePoint>& out) override
    {
        return m_view.CollectLinkCrossings(a, b, out);
    }
    CGfxLien* FindOverlappingLink(BasePoint a, BasePoint b, CBasePos& position, CGfxLien* asking, int index) override
    {
        return m_view.FindOverlappingLink(a, b, position, asking, index);
    }
    CFctMacroDef* GetShownMacroDef() override { return m_view.GetShownMacroDef(); }
    int GetValueTextSize() const override { return m_view.GetValueTextSize(); }
    void RefitFrameOf(CGfxObjet& graphic) override { m_view.RefitFrameOf(graphic); }

private:
    IGfxDiagramView& m_view;
    CIhmZoomMapping m_mapping;
};

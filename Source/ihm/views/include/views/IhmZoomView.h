// The scrolling base of the diagram, print and front-face views: a scroll
// view with a zoom. Its conversions between document units and the client
// area are those of CIhmZoomMapping, kept in step with the scroll bars.
#pragma once

#include "frame/FrameNeighbours.h"
#include "gfx/IhmZoomMapping.h"
#include "platform/ui/ScrollView.h"

class CIhmZoomView : public k52::ui::ScrollView, public IZoomableView {
    Q_OBJECT
public:
    explicit CIhmZoomView(QWidget* parent = nullptr);
    ~CIhmZoomView() override;

    const CIhmZoomMapping& GetZoomMapping() const { return m_mapping; }
    CIhmZoom& Zoom() { return m_mapping.Zoom(); }

    // Levels 0 to 9 of CIhmZoom.
    int GetZoomLevel() const override { return m_mapping.Zoom().GetLevel(); }
    // Steps the zoom to the level, lets the view resize its sheet, repaints
    // and asks the main frame to show the new percentage.
    void SetZoomLevel(int level) override;
    int GetZoomPercent() const override { return m_mapping.Zoom().GetPercent(); }

    BasePoint ClientToDocPoint(BasePoint point, int flag) const { return m_mapping.ClientToDocPoint(point, flag); }
    BaseRect ClientToDocRect(const BaseRect& rect, int flag) const { return m_mapping.ClientToDocRect(rect, flag); }
    BasePoint DocToClientPoint(BasePoint point, int flag) const { return m_mapping.DocToClientPoint(point, flag); }
    BaseRect DocToClientRect(const BaseRect& rect, int flag) const { return m_mapping.DocToClientRect(rect, flag); }
    BasePoint ClientToDocSize(BasePoint size) const { return m_mapping.ClientToDocSize(size); }
    BasePoint DocToClientSize(BasePoint size) const { return m_mapping.DocToClientSize(size); }

protected:
    // The zoom changed: a derived view updates its scroll sizes and fonts.
    virtual void OnZoomChanged() {}
    void OnScrolled(QPoint position) override;

private:
    CIhmZoomMapping m_mapping;
};

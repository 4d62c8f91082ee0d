// The sheet of a diagram view: the rectangle the diagram is drawn in, its
// grid lines, the grid geometry used for snapping, and the sheet edges that
// terminals keep to. Stored with the view.
#pragma once

#include "base/BaseObjet.h"
#include "base/BaseTypes.h"
#include "platform/DrawSurface.h"

#include <QString>

#include <cstdint>
#include <memory>

class CGfxBitmap;
class CIhmZone;
class IGfxDiagramView;

class CIhmGrille : public CBaseObjet {
public:
    // Sheet edge codes, those of the selection frame handles.
    static constexpr int kEdgeNone = 0;
    static constexpr int kEdgeRight = 2;
    static constexpr int kEdgeBottom = 6;
    static constexpr int kEdgeBottomRight = 8;
    // Sides of ClampToEdge.
    static constexpr int kSideNearest = 0;
    static constexpr int kSideLeft = 1;
    static constexpr int kSideRight = 2;
    static constexpr k52::platform::SurfaceColour kLineColour = k52::platform::SurfaceRgb(225, 226, 228);

    CIhmGrille();
    ~CIhmGrille() override;

    // Header (skipped on reading), grid-visible byte, sheet, a 0 byte and the
    // picture file name, with the fields of older archives dropped.
    bool Serialize(CBaseBuffer& stream) override;

    const BaseRect& GetRect() const { return m_sheet; }
    // The background picture follows the sheet.
    void SetRect(const BaseRect& rect);
    // Makes the background picture anew, over the sheet, without outline.
    void SetZone(std::unique_ptr<CIhmZone> zone);
    CIhmZone* GetZone() const { return m_zone.get(); }
    void DeleteZone();
    uint16_t GetStep() const;
    void SnapPoint(BasePoint& point) const;
    void SnapCoord(int& value) const;
    void SnapRectTopLeft(BaseRect& rect) const;
    void SnapAndOffset(BasePoint& point, int dx, int dy) const;
    void ToggleGrid() { m_gridVisible = !m_gridVisible; }
    bool IsGridVisible() const { return m_gridVisible; }
    void SetGridVisible(bool visible) { m_gridVisible = visible; }
    // Also the background picture's fill.
    void SetBackColour(k52::platform::SurfaceColour colour);
    k52::platform::SurfaceColour GetBackColour() const { return m_backColour; }
    const QString& GetImageFileName() const { return m_imageFile; }
    void SetImageFileName(const QString& fileName) { m_imageFile = fileName; }
    CGfxBitmap* GetBackgroundPicture() const { return m_picture.get(); }
    void SetPictureVisible(bool visible) { m_pictureVisible = visible; }
    bool IsPictureVisible() const { return m_pictureVisible; }
    // Right and bottom exclusive.
    bool Contains(BasePoint point) const;
    // The rectangle sticks out of the sheet (an empty one never does).
    bool ExceedsSheet(const BaseRect& rect) const;
    // Puts the point on the left or right edge and within the sheet's height;
    // answers the side taken.
    int ClampToEdge(BasePoint& point, int side) const;
    int PlaceOnEdge(BasePoint& point, int dx, int dy, int side) const;
    // The resize handle of the sheet under the point.
    int EdgeHit(BasePoint point) const;
    // The background picture when shown, then grid lines every two pitches,
    // thicker with the zoom, within the clip rectangle (document units).
    void Draw(k52::platform::IDrawSurface& surface, const BaseRect& clip, IGfxDiagramView* view) const;

private:
    QString m_imageFile;
    BaseRect m_sheet;
    bool m_gridVisible = false;
    bool m_pictureVisible = true;
    k52::platform::SurfaceColour m_backColour = 0xFFFFFF;
    std::unique_ptr<CIhmZone> m_zone;
    std::unique_ptr<CGfxBitmap> m_picture;
};

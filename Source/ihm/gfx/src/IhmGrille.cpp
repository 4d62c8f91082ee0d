/*
 * Holds the drawing sheet: its rectangle, the snapping zone, the background picture and the grid
 * lines. Snapping is delegated to the zone and changes nothing while there is none. The picture is
 * created by SetZone from the current sheet, file and colour, after which SetRect and
 * SetBackColour keep it in step. Edge functions place points on the left or right side or tell
 * which border is under a point, and Draw paints the picture before the lines.
 */
#include "gfx/IhmGrille.h"

#include "base/BaseBuffer.h"
#include "controls/IhmZone.h"
#include "gfx/GfxBitmap.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmZoomMapping.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kEdgeTolerance = 10;
constexpr uint8_t kLastArchiveWithOldFields = 39;
constexpr uint8_t kFirstArchiveWithSheetMargin = 50;
constexpr int32_t kSheetLeft = 121;

}  // namespace

CIhmGrille::CIhmGrille() = default;
// Defined where CIhmZone is a complete type, which a unique_ptr needs in order to delete it.
CIhmGrille::~CIhmGrille() = default;

void CIhmGrille::SetBackColour(k52::platform::SurfaceColour colour)
{
    m_backColour = colour;
    if (m_picture)
        m_picture->SetFillColour(colour);
}

bool CIhmGrille::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        // The kind code of the header is never read back.
        stream.WriteDword(0);
        stream.WriteDword(GetId());
        stream.WriteByte(m_gridVisible ? 1 : 0);
        stream.WriteRect(m_sheet);
        stream.WriteByte(0);
        stream.WriteString(m_imageFile);
        return true;
    }
    const uint8_t version = stream.GetFormatVersion();
    const bool oldFields = version <= kLastArchiveWithOldFields;
    // Covers the fixed fields up to the image name: 26 bytes, or 46 when the old fields are
    // present.
    stream.RequireBytes(8 + 1 + (oldFields ? 2 * 2 + 16 : 0) + 16 + 1);
    stream.Skip(8);
    uint8_t gridVisible = 0;
    stream.ReadByte(gridVisible);
    if (oldFields)
        stream.Skip(2 * 2 + 16);
    BaseRect sheet;
    stream.ReadRect(sheet);
    if (version < kFirstArchiveWithSheetMargin) {
        // The edges come from the file: their distance, and the right edge
        // moved with the sheet, may not fit a coordinate.
        const int64_t width = int64_t{sheet.right} - sheet.left;
        // Older sheets are shifted to the fixed left edge with their width kept: 100 to 900
        // becomes 121 to 921. Top and bottom stay as read.
        sheet.left = kSheetLeft;
        sheet.right = static_cast<int32_t>(std::clamp<int64_t>(kSheetLeft + width, std::numeric_limits<int32_t>::min(),
                                                                std::numeric_limits<int32_t>::max()));
    }
    stream.Skip(1);
    QString imageFile;
    stream.ReadString(imageFile);
    // The old formats also have 6 bytes after the image name, which must be passed for the next
    // object to be read correctly.
    if (oldFields) {
        stream.RequireBytes(4 + 2);
        stream.Skip(4 + 2);
    }
    m_gridVisible = gridVisible != 0;
    m_imageFile = imageFile;
    // Goes through SetRect rather than a plain assignment so that an existing picture takes the
    // new place and size.
    SetRect(sheet);
    return true;
}

void CIhmGrille::SetRect(const BaseRect& rect)
{
    m_sheet = rect;
    if (m_picture) {
        m_picture->MoveTo({rect.left, rect.top});
        m_picture->SetSize({rect.right - rect.left, rect.bottom - rect.top});
    }
}

void CIhmGrille::SetZone(std::unique_ptr<CIhmZone> zone)
{
    m_zone = std::move(zone);
    // The image name is used only here, so it has to be loaded before this call for the picture to
    // show it.
    m_picture.reset(CreateGfxBitmap({m_sheet.left, m_sheet.top},
                                    {m_sheet.right - m_sheet.left, m_sheet.bottom - m_sheet.top}, m_imageFile));
    m_picture->SetFillColour(m_backColour);
    m_picture->SetPenVisible(false);
    m_picture->SetPenWidth(0);
}

void CIhmGrille::DeleteZone()
{
    // The picture stays and can still be drawn; the step becomes 0, snapping stops and the lines
    // disappear.
    m_zone.reset();
}

uint16_t CIhmGrille::GetStep() const
{
    return m_zone ? m_zone->GetPitch() : 0;
}

void CIhmGrille::SnapPoint(BasePoint& point) const
{
    if (m_zone)
        point = m_zone->SnapPoint(point);
}

void CIhmGrille::SnapCoord(int& value) const
{
    if (m_zone)
        value = m_zone->SnapCoord(value);
}

void CIhmGrille::SnapRectTopLeft(BaseRect& rect) const
{
    BasePoint corner{rect.left, rect.top};
    SnapPoint(corner);
    // The whole rectangle moves by the shift of its corner, so its size is kept even if that is no
    // multiple of the step.
    rect = gfx::OffsetRect(rect, {corner.x - rect.left, corner.y - rect.top});
}

void CIhmGrille::SnapAndOffset(BasePoint& point, int dx, int dy) const
{
    // The shift comes after snapping, so the result lies exactly dx, dy away from a snapped point.
    SnapPoint(point);
    point.x += dx;
    point.y += dy;
}

bool CIhmGrille::Contains(BasePoint point) const
{
    return gfx::PointInRect(m_sheet, point);
}

bool CIhmGrille::ExceedsSheet(const BaseRect& rect) const
{
    // The union grows only if some part sticks out; a rectangle that touches the edge from inside
    // does not exceed.
    return gfx::UnionRect(m_sheet, rect) != m_sheet;
}

int CIhmGrille::ClampToEdge(BasePoint& point, int side) const
{
    int answer = kSideRight;
    // With a sheet from 0 to 1000, kSideNearest sends x = 499 to the left and x = 500 to the
    // right. Any side other than left or nearest means right.
    if (side == kSideLeft || (side == kSideNearest && point.x < (m_sheet.left + m_sheet.right) / 2)) {
        point.x = m_sheet.left;
        answer = kSideLeft;
    } else {
        point.x = m_sheet.right;
    }
    if (point.y > m_sheet.bottom)
        point.y = m_sheet.bottom;
    if (point.y < m_sheet.top)
        point.y = m_sheet.top;
    return answer;
}

int CIhmGrille::PlaceOnEdge(BasePoint& point, int dx, int dy, int side) const
{
    const int found = ClampToEdge(point, side);
    // Snapping follows the clamp and acts on x as well, so the final point may leave the edge
    // line.
    SnapAndOffset(point, dx, dy);
    return found;
}

int CIhmGrille::EdgeHit(BasePoint p) const
{
    const BaseRect& s = m_sheet;
    const int t = kEdgeTolerance;
    // The bottom band stops short of the right edge to leave the corner to the next test. With
    // right 1000 and bottom 800, (500, 805) is the bottom, (1005, 400) the right and (995, 795)
    // the corner.
    if (s.bottom - t < p.y && p.y < s.bottom + t && s.left - t < p.x && p.x < s.right - t)
        return kEdgeBottom;
    if (s.right - t < p.x && p.x < s.right + t && s.top - t < p.y && p.y < s.bottom + t)
        return p.y > s.bottom - t ? kEdgeBottomRight : kEdgeRight;
    return kEdgeNone;
}

void CIhmGrille::Draw(k52::platform::IDrawSurface& surface, const BaseRect& clip, IGfxDiagramView* view) const
{
    using namespace k52::platform;
    if (view && m_picture && m_pictureVisible)
        m_picture->Draw(surface, view);
    if (!view || !m_gridVisible || !m_zone || m_zone->GetPitch() == 0)
        return;
    const CIhmZoomMapping& mapping = view->GetZoomMapping();
    const int width = std::max(1, mapping.Zoom().Scale(1));
    const int step = 2 * m_zone->GetPitch();
    const SurfacePenScope pen(surface, SurfacePen{SurfacePen::kSolid, 1, kLineColour});
    const int xEnd = std::min(m_sheet.right, clip.right + 1);
    const int yEnd = std::min(m_sheet.bottom, clip.bottom + 1);
    // Counting starts at the sheet and not at the clip, so partial repaints put the lines in the
    // same places.
    for (int y = m_sheet.top + step; y < yEnd; y += step) {
        const BasePoint from = mapping.DocToClientPointNoScroll({m_sheet.left + 1, y});
        const BasePoint to = mapping.DocToClientPointNoScroll({xEnd - 1, y});
        // A thick line is made of one-pixel strokes set before the position: width 3 at y = 100
        // draws 97, 98 and 99.
        for (int k = width; k >= 1; --k)
            surface.DrawLine(from.x, from.y - k, to.x, to.y - k);
    }
    for (int x = m_sheet.left + step; x < xEnd; x += step) {
        const BasePoint from = mapping.DocToClientPointNoScroll({x, m_sheet.top + 1});
        const BasePoint to = mapping.DocToClientPointNoScroll({x, yEnd - 1});
        for (int k = width; k >= 1; --k)
            surface.DrawLine(from.x - k, from.y, to.x - k, to.y);
    }
}

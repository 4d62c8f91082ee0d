// A link: the orthogonal polyline from an output (or parameter output) to an
// input. It binds the two pins in the program model, follows them when they
// move, draws itself in the colour of the value it carries with gaps where
// it crosses other links, and is stored with its bends.
#pragma once

#include "fct/FctConnexionPoint.h"
#include "gfx/GfxForme.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class CGfxConnexion;
class CGfxGestLien;
class CGfxGestVue;
class CGfxLienText;

// One bend of a route; the flag is stored but carries nothing.
struct CCoude {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t flag = 0;
    BasePoint Point() const { return {x, y}; }
    friend bool operator==(const CCoude&, const CCoude&) = default;
};

// One vertex as drawn: kind 1 starts a gap up to the next vertex.
struct CGfxJonctionType {
    BasePoint point;
    int32_t kind = 0;
};

class CGfxLien : public CGfxForme, public IFctLinkGraphic {
public:
    // Bends of files before this version carry no flag byte and an old point
    // list; before 50 the sheet sat 41 units further left.
    static constexpr uint8_t kFirstArchiveWithBendFlags = 59;
    // Across a segment the hit band reaches this far.
    static constexpr int kHitHalfWidth = 4;
    // Half the width of the gap over a crossing link.
    static constexpr int kGapHalfWidth = 4;
    // Route stubs out of a source and into a destination, and into a
    // destination above a flow pin.
    static constexpr int kSourceStub = 15;
    static constexpr int kDestinationStub = 21;
    static constexpr int kFlowDestinationStub = 26;

    CGfxLien();  // kind 0x40004000: pen width 2, hollow, pen invisible
    // Leaves both pins' lists and every publisher.
    ~CGfxLien() override;

    bool Serialize(CBaseBuffer& stream) override;
    // Binds the pins again; a list without text takes the source's name.
    void PostLoad(CBaseBuffer& stream) override;
    int Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size) override;
    void Offset(BasePoint delta) override;
    bool HitTest(BasePoint point) const override;
    void GetBoundingRect(BaseRect& rect, int depth) override;
    void ApplyValueChange(int32_t mode, int documentMode) override;
    void NotifyChanged(int depth, uint32_t value) override;
    uint32_t GetMaskKind() const override { return 0; }
    CBaseObjet* GetFarBlockGraphic(const CBaseObjet* from) override;

    // 1 when the model accepted the connection.
    int Connect();
    void DrawLink(k52::platform::IDrawSurface& surface, IGfxDiagramView* view);
    // The pen colour from the mode of the program its view shows and the
    // carried value.
    void UpdateColour();
    void SetSelected(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }
    bool IsConnectedBothEnds() const { return m_source && m_destination; }
    int GetLinkKind() const;
    int GetSourceGroup() const;
    bool IsDrawnAsLine() const;
    void SetDrawAsLine(bool asLine);
    QString GetLinkText() const;
    void SetLinkText(const QString& text);
    BaseRect GetTextRect(int end) const;
    BaseRect GetBoundsWithTexts() const;
    // Orientation of the last hit segment (0 vertical, 1 horizontal, 2
    // none) and its four points.
    int GetHitSegment(std::array<BasePoint, 4>& points) const;
    int GetHitSegmentIndex() const { return m_hitIndex; }
    // Match mode 1 whole word, 2 equal, else substring; the source pin
    // (end set) or the destination, null without match.
    CGfxConnexion* FindByText(const QString& text, bool matchCase, int matchMode, bool sourceEnd) const;
    bool OverlapsSegment(BasePoint a, BasePoint b, const CGfxLien* asking, int index) const;
    bool CollectCrossings(BasePoint a, BasePoint b, std::vector<BasePoint>& out, bool inclusive) const;
    bool CrossesRect(BasePoint topLeft, BasePoint bottomRight, CBaseObjet* blockGraphic) const;
    bool IsAttachedTo(CBaseObjet* object) const;
    BasePoint DivergencePoint(const CGfxLien& other) const;
    void UpdateDrawingVertices();
    void SetMoveTogether()
    {
        m_skipNextMove = true;
        m_moveBends = false;
    }

    // --- Routing.
    void Route(int mode);
    void ResetRoute(int mode);
    void BuildInitialRoute(BasePoint start, BasePoint end, int mode, int sourcePosition, int destinationPosition,
                           int pitch);
    void UpdateEnds(const CCoude& start, const CCoude& end, int mode, int sourcePosition, int destinationPosition,
                    int pitch);
    void RemoveLoops();
    void SimplifyRoute(int mode);
    int AvoidObstacles(int segment, int preferred, int mode, int probeMode);
    void ShiftSegment(int segment, BasePoint point);
    void MoveSegment(BasePoint q0, BasePoint q1, BasePoint q2, BasePoint q3);
    void SnapToGrid(BasePoint& point, uint32_t flags) const;
    void RecomputeRect();
    bool GetSegment(int index, BasePoint& a, BasePoint& b) const;
    int GetSegmentCount() const { return static_cast<int>(m_bends.size()) - 1; }

    CGfxConnexion* GetSource() const { return m_source; }
    CGfxConnexion* GetDestination() const { return m_destination; }
    const std::vector<CCoude>& GetBends() const { return m_bends; }
    void SetBends(std::vector<CCoude> bends) { m_bends = std::move(bends); }
    const std::vector<CGfxJonctionType>& GetDrawingVertices() const { return m_vertices; }
    const std::vector<BasePoint>& GetCrossings() const { return m_crossings; }
    bool IsReversed() const { return m_reversed; }
    CGfxLienText* GetStartText() const { return m_startText.get(); }
    CGfxLienText* GetEndText() const { return m_endText.get(); }
    // The end texts when missing: end 1 at the first pin, 0 at the second.
    void CreateTexts(CGfxConnexion* first, CGfxConnexion* second);
    // The view list the source's link list belongs to, or null.
    CGfxGestVue* GetViewList() const;

private:
    void DrawVertices(k52::platform::IDrawSurface& surface, IGfxDiagramView* view, int offset);
    void DrawHandles(k52::platform::IDrawSurface& surface, IGfxDiagramView* view);
    void DetachFromPins();
    void InvalidateSegments();
    int Pitch() const;
    int PositionOf(const CGfxConnexion* pin) const;
    bool IsFlow() const;

    std::unique_ptr<CGfxLienText> m_startText;
    std::unique_ptr<CGfxLienText> m_endText;
    bool m_reversed = false;
    bool m_selected = false;
    // The last hit test's segment: its index and four points.
    mutable std::array<BasePoint, 4> m_hitPoints{};
    mutable int m_hitIndex = 0;
    std::vector<CCoude> m_bends;
    std::vector<BasePoint> m_crossings;
    std::vector<CGfxJonctionType> m_vertices;
    bool m_skipNextMove = false;
    bool m_moveBends = false;
    CGfxConnexion* m_source = nullptr;
    CGfxConnexion* m_destination = nullptr;
};

// A link between two pins in either order; with the check flag the pins are
// bound in the program, and a refusal shows 37019 and leaves no link.
CGfxLien* CreateGfxLien(CGfxConnexion* first, CGfxConnexion* second, bool check);
CGfxLien* AsLien(CBaseObjet* object);

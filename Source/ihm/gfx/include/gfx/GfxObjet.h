// The base of every graphic of a diagram sheet: its rectangle in document
// units, its owner list, its visibility and an optional text by number.
// Graphics follow each other through subscriptions: a graphic that moves
// tells its followers, which move by the same delta; a graphic asked for its
// bounding rectangle asks its followers too. Every change of the rectangle
// keeps the routing mask of the owner's view list up to date.
#pragma once

#include "base/BaseAbonne.h"
#include "base/BaseTypes.h"
#include "platform/DrawSurface.h"

#include <QString>

#include <cstdint>

class CGfxGestVue;
class IGfxDiagramView;
class QRegion;

// What a graphic hands to the selection frame drawn around it.
struct GfxDrawAttributes {
    uint16_t frameStyle = 0;
    uint32_t diagonal = 0;
    uint32_t handles = 0;
    friend bool operator==(const GfxDrawAttributes&, const GfxDrawAttributes&) = default;
};

// A mask value that links may cross: nothing, or shapes only.
bool IsPassableKind(uint32_t maskValue);

class CGfxObjet : public CBaseAbonne {
public:
    // Texts longer than this are cut.
    static constexpr int kMaxTextLength = 80;

    CGfxObjet();  // kind 0x40000000, empty rectangle, visible
    // Leaves the owner list (mask, place and overlap map included), then the
    // subscriptions both ways.
    ~CGfxObjet() override;

    // Kind and id, the rectangle twice (a reader keeps the second), two
    // dropped bytes before archive 40, the visible byte.
    bool Serialize(CBaseBuffer& stream) override;
    // The other graphic's rectangle, nothing else: no mask, no event.
    void CopyFrom(const CBaseObjet& source) override;
    int Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size) override;

    // Moves by the delta, keeping the mask, then tells the followers.
    virtual void Offset(BasePoint delta);
    // Left and top inclusive, right and bottom exclusive.
    virtual bool HitTest(BasePoint point) const;
    // Against the normalised rectangle; an empty graphic meets nothing.
    virtual bool IntersectsRect(const BaseRect& rect) const;
    // One of the two holds the other; a zero width or height of the graphic
    // is widened by 1 on both sides first.
    virtual bool IsNestedWith(const BaseRect& rect) const;
    // Keeps the top-left and the mask; no event.
    virtual void SetSize(BasePoint size);
    // Moves the top-left there, keeping size and mask, then tells the
    // followers the delta.
    virtual void MoveTo(BasePoint point);
    virtual BasePoint GetTopLeft() const;
    // With a depth, first the followers to that depth; then, when visible,
    // this graphic's rectangle is added to the union.
    virtual void GetBoundingRect(BaseRect& rect, int depth);
    virtual void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view);
    // Makes the object follow this graphic.
    virtual void AddSubscriber(CBaseAbonne* object);
    virtual void SetTextId(uint32_t number);
    // Null without a text id; else the text of the number, cut to 80
    // characters, valid until the next call.
    virtual const QString* GetText();
    virtual void GetRect(BaseRect& rect) const;
    // No mask upkeep and no event: callers inside a view keep the mask.
    virtual void SetRect(const BaseRect& rect);
    virtual void SetOwner(CBaseGestObjet* list, uint8_t flag);
    // The bits this graphic puts in its view's routing mask; 0 keeps it out.
    virtual uint32_t GetMaskKind() const;
    virtual void SetVisible(bool visible);
    virtual bool IsVisible() const;
    virtual void GetDrawAttributes(GfxDrawAttributes& attributes) const;
    virtual void SetDrawAttributes(const GfxDrawAttributes& attributes);
    // Takes the rectangle out of the view list's mask; the cells it covered
    // are then rebuilt from the other graphics of the list.
    virtual void RemoveFromMasque();
    virtual void ApplyValueChange(int32_t value, int mode);
    // Sends event 14 to the followers down to the depth; nothing with depth
    // 0 or outside a view.
    virtual void NotifyChanged(int depth, uint32_t value);
    // A selection frame shows itself highlighted while its list draws it
    // first among several; other graphics ignore it.
    virtual void SetHighlighted(bool /*highlighted*/) {}
    // A pinned selection frame (a group's, a terminal's) belongs to the list
    // of permanent frames and outlives the user's selection.
    virtual bool IsPinned() const { return false; }
    // A block graphic whose block drives a physical output; lists leave such
    // graphics out of some measures.
    virtual bool HasPhysicalOutputBlock() const { return false; }

    void AddToMasque();
    // The owner when it is a view list, else null.
    CGfxGestVue* GetGestVue() const;
    // The view of the owner view list, or null.
    IGfxDiagramView* GetView() const;
    void SetTopLeft(BasePoint point);
    // When visible and in a view, the client rectangle (scroll applied) is
    // combined into the region by the mode; then, with a depth, the followers.
    void CombineRegion(QRegion& region, int mode, int depth);

    const BaseRect& Rect() const { return m_rect; }
    uint32_t GetTextId() const { return m_textId; }

protected:
    explicit CGfxObjet(uint32_t kind);
    // Leaves the owner list now. A derived class whose mask kind is not its
    // kind code calls it in its own destructor, while its overrides still
    // answer.
    void LeaveOwner();
    // Tells the followers a move by the delta.
    void SendMoved(BasePoint delta);

    BaseRect m_rect;
    uint32_t m_textId = 0;
    QString m_textCache;
    bool m_visible = true;
};

// The graphic behind an object, or null when it is none.
CGfxObjet* AsGfx(CBaseObjet* object);

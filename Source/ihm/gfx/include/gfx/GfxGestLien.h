// The links that leave one output: the name they share, whether they show
// as lines or as name texts, and the junction dots where their routes part.
// The list draws its links, so links are drawn by the pins they leave.
#pragma once

#include "base/BaseDocument.h"
#include "base/BaseGestObjet.h"
#include "base/BaseTypes.h"
#include "platform/DrawSurface.h"

#include <QString>

#include <vector>

class CGfxGestVue;
class CGfxLien;
class IGfxDiagramView;

class CGfxGestLien : public CBaseGestObjet, public IBaseLinkHolder {
public:
    static constexpr int kJunctionDotSize = 10;

    CGfxGestLien();  // kind 0x20000008: not owning, drawn as lines, no text
    ~CGfxGestLien() override;

    // The object part, link count, draw-as-lines byte, text (one byte 0 when
    // empty) and the member-list record.
    bool Serialize(CBaseBuffer& stream) override;
    // Removes every occurrence; an emptied list leaves its pin at once and
    // is freed at the end of the current operation.
    bool Remove(CBaseObjet* object) override;
    void TransferLinks(bool all, CBaseGestObjet& destination) override;
    // A list read from a stream whose output subscribed instead to the list
    // its first link made: the output takes this one, with the links of that
    // list, and that list is freed; links of other outputs leave this one.
    void JoinSourcePin() override;

    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view);
    void GetBoundingRect(BaseRect& rect);
    void UpdateJunctionPoints();
    void UpdateLinkJunctions();
    void SerializeLinks(CBaseBuffer& stream);

    CGfxGestVue* GetOwner() const { return m_owner; }
    void SetOwner(CGfxGestVue* owner) { m_owner = owner; }
    bool IsDrawnAsLines() const { return m_drawAsLines; }
    void SetDrawAsLines(bool asLines) { m_drawAsLines = asLines; }
    const QString& GetText() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }
    const std::vector<BasePoint>& GetJunctionPoints() const { return m_junctions; }
    CGfxLien* FirstLink() const;
    bool IsDying() const { return m_dying; }
    // Leaves the pin and every follower now, forgets its links and is freed
    // at the end of the current operation (once).
    void Abandon();

private:
    void DetachAndDefer();

    CGfxGestVue* m_owner = nullptr;
    bool m_drawAsLines = true;
    QString m_text;
    std::vector<BasePoint> m_junctions;
    bool m_dying = false;
    bool m_read = false;  // read from a stream
};

CGfxGestLien* AsGestLien(CBaseObjet* object);

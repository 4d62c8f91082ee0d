#include "gfx/IhmDragRect.h"

#include "gfx/GfxObjet.h"
#include "gfx/GfxRect.h"

CIhmRect::CIhmRect() = default;

void CIhmRect::AddObjectRect(const CGfxObjet* graphic)
{
    if (!graphic)
        return;
    const BaseRect& rect = graphic->Rect();
    // The main rectangle is taken while it is still empty.
    if (gfx::IsRectEmpty(m_mainRect)) {
        m_mainRect = m_drawnRect = m_loadedRect = rect;
        m_mainKind = graphic->GetMaskKind();
        return;
    }
    m_subRects.push_back(rect);
    m_drawnSubRects.push_back(rect);
    m_subKinds.push_back(graphic->GetMaskKind());
}

const BaseRect* CIhmRect::GetSubRect(int index) const
{
    if (index < 0 || index >= GetSubCount())
        return nullptr;
    return &m_subRects[static_cast<size_t>(index)];
}

uint32_t CIhmRect::GetSubKind(int index) const
{
    if (index < 0 || index >= GetSubCount())
        return 0;
    return m_subKinds[static_cast<size_t>(index)];
}

CIhmDragRect::CIhmDragRect() : CBaseGestObjet(true) {}

CIhmRect* CIhmDragRect::AddRecord()
{
    auto* record = new CIhmRect;
    record->SetOwner(this);
    Add(record);
    return record;
}

std::vector<CIhmRect*> CIhmDragRect::Records() const
{
    std::vector<CIhmRect*> records;
    for (CBaseObjet* element : Elements())
        if (auto* record = dynamic_cast<CIhmRect*>(element))
            records.push_back(record);
    return records;
}

/*
 * Keeps and stores the rectangles of dragged graphics. A CIhmRect has one main rectangle with its
 * kind and id, then any number of followers held in parallel vectors; CIhmDragRect is the list of
 * such records. AddObjectRect fills a record graphic by graphic, the first non-empty one becoming
 * the main one, so the order of calls matters. Serialize writes and reads the fields in one fixed
 * order, and loading resets the drawn rectangles to the loaded ones.
 */
#include "gfx/IhmDragRect.h"

#include "gfx/GfxObjet.h"
#include "gfx/GfxRect.h"

#include "base/BaseBuffer.h"

namespace {
// The smallest stored record: header, rectangle, kind, count, reference.
constexpr uint64_t kMinRectRecordSize = 8 + 16 + 4 + 2 + 4;
constexpr uint64_t kSubRectSize = 16 + 4;
constexpr uint8_t kLastPaddedFormat = 39;
}  // namespace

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
        m_mainReference = graphic->GetId();
        return;
    }
    // The three vectors share one index and must grow together.
    m_subRects.push_back(rect);
    m_drawnSubRects.push_back(rect);
    m_subKinds.push_back(graphic->GetMaskKind());
}

const BaseRect* CIhmRect::GetSubRect(int index) const
{
    if (index < 0 || index >= GetSubCount())
        return nullptr;
    // Points into the vector: a later AddObjectRect may move the elements and leave it dangling.
    return &m_subRects[static_cast<size_t>(index)];
}

uint32_t CIhmRect::GetSubKind(int index) const
{
    if (index < 0 || index >= GetSubCount())
        return 0;
    return m_subKinds[static_cast<size_t>(index)];
}

bool CIhmRect::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteRect(m_mainRect);
        stream.WriteDword(m_mainKind);
        stream.WriteWord(static_cast<uint16_t>(m_subRects.size()));
        for (size_t i = 0; i < m_subRects.size(); ++i) {
            stream.WriteRect(m_subRects[i]);
            stream.WriteDword(m_subKinds[i]);
        }
        stream.WriteDword(m_mainReference);
        return true;
    }
    stream.ReadRect(m_mainRect);
    stream.ReadDword(m_mainKind);
    uint16_t count = 0;
    stream.ReadWord(count);
    // Checked before the vectors are sized from the file's count. The extra 4 are the reference
    // after the followers: 3 followers need 3 * 20 + 4 = 64 bytes.
    stream.RequireBytes(count * kSubRectSize + 4);
    m_subRects.assign(count, BaseRect{});
    m_subKinds.assign(count, 0);
    for (uint16_t i = 0; i < count; ++i) {
        stream.ReadRect(m_subRects[i]);
        stream.ReadDword(m_subKinds[i]);
    }
    stream.ReadDword(m_mainReference);
    m_drawnRect = m_loadedRect = m_mainRect;
    m_drawnSubRects = m_subRects;
    m_firstDraw = true;
    return true;
}

CIhmDragRect::CIhmDragRect() : CBaseGestObjet(true) {}

bool CIhmDragRect::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        CBaseObjet::Serialize(stream);
        const std::vector<CIhmRect*> records = Records();
        stream.WriteWord(static_cast<uint16_t>(records.size()));
        for (CIhmRect* record : records)
            record->Serialize(stream);
        return true;
    }
    // Loading starts at the count: the header written by the storing branch must already have been
    // consumed by the caller.
    uint16_t count = 0;
    stream.ReadWord(count);
    // A lower bound, as followers add to it: 10 records need at least 340 bytes. Each record then
    // checks its own followers.
    stream.RequireBytes(count * kMinRectRecordSize);
    for (uint16_t i = 0; i < count; ++i) {
        stream.Skip(8);  // the record's header: a drag record is never looked up by id
        AddRecord()->Serialize(stream);
    }
    // Formats up to 39 have two more bytes after the records; skipping them leaves the stream at
    // the next object.
    if (stream.GetFormatVersion() <= kLastPaddedFormat)
        stream.Skip(2);
    return true;
}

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

/*
 * Keeps a list of history entries, each a number with a fixed set of texts, and reads and writes
 * both as tagged records. The list numbers its entries from 1 and closes gaps or makes room by
 * renumbering when entries are added or removed. That number, not the position in the list, gives
 * an entry its place, so lookups scan the elements. Copying a list goes through the same adding
 * path as a single entry, while loading keeps the numbers as they were stored.
 */
#include "base/BaseHisto.h"

#include "base/BaseBuffer.h"
#include "base/BaseTypes.h"

#include <algorithm>
#include <vector>

CBaseHisto::CBaseHisto()
{
    SetKind(BaseKind::kHisto);
}

CBaseHisto::CBaseHisto(uint16_t index) : m_index(index)
{
    SetKind(BaseKind::kHisto);
}

CBaseHisto::CBaseHisto(uint16_t index, const Texts& texts) : m_index(index), m_texts(texts)
{
    SetKind(BaseKind::kHisto);
}

void CBaseHisto::CopyFrom(const CBaseObjet& source)
{
    // A source of another class leaves this entry as it was.
    if (const auto* other = dynamic_cast<const CBaseHisto*>(&source)) {
        m_index = other->m_index;
        m_texts = other->m_texts;
    }
}

bool CBaseHisto::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        stream.WriteDword(BaseKind::kHisto);
        stream.WriteWord(m_index);
        for (const QString& text : m_texts)
            stream.WriteString(text);
        return true;
    }
    uint32_t kind = 0;
    stream.ReadDword(kind);
    // The tag has been consumed by now, but the index and the texts are still untouched.
    if (kind != BaseKind::kHisto)
        return false;
    stream.ReadWord(m_index);
    for (QString& text : m_texts)
        stream.ReadString(text);
    return true;
}

// ---------------------------------------------------------------------------

namespace {

CBaseHisto* AsHisto(CBaseObjet* object)
{
    // The cast is unchecked and relies on the list holding nothing but CBaseHisto, which Add,
    // AppendInOrder and Serialize keep up.
    return static_cast<CBaseHisto*>(object);
}

}  // namespace

CBaseGestHisto::CBaseGestHisto() : CBaseGestObjet(true)
{
    SetKind(BaseKind::kGestHisto);
}

bool CBaseGestHisto::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        stream.WriteDword(BaseKind::kGestHisto);
        stream.WriteWord(static_cast<uint16_t>(GetCount()));
        for (CBaseObjet* entry : Elements())
            entry->Serialize(stream);
        return true;
    }
    uint32_t kind = 0;
    stream.ReadDword(kind);
    // The old entries go before the tag is judged, so a stream without a history record leaves an
    // empty list instead of the previous one.
    DeleteAll();
    if (kind != BaseKind::kGestHisto) {
        stream.UnreadDword();  // a file from before histories existed
        return true;
    }
    uint16_t count = 0;
    stream.ReadWord(count);
    // Each entry takes at least 4 + 2 + 4 strings of one byte.
    stream.RequireBytes(10ull * count);
    for (uint16_t i = 0; i < count; ++i) {
        auto* entry = new CBaseHisto;
        bool read = false;
        try {
            read = entry->Serialize(stream);
        } catch (...) {
            // The entry is not in the list yet, so DeleteAll would not free it.
            delete entry;
            DeleteAll();
            throw;
        }
        if (!read) {
            delete entry;
            DeleteAll();
            return false;
        }
        // AppendElement, unlike Add, leaves the stored index alone and shifts no other entry.
        AppendElement(entry);
    }
    return true;
}

void CBaseGestHisto::CopyFrom(const CBaseObjet& source)
{
    const auto* other = dynamic_cast<const CBaseGestHisto*>(&source);
    // Copying onto itself has to stop here, because DeleteAll would destroy the entries about to
    // be read.
    if (!other || other == this)
        return;
    DeleteAll();
    std::vector<CBaseHisto*> entries;
    for (CBaseObjet* entry : other->Elements())
        entries.push_back(AsHisto(entry));
    // Add caps an index at the highest plus one, so the order of adding matters. Unsorted 3, 2
    // would give the first 1 and leave the second at 2, which reverses them; sorted 2, 5 become 1,
    // 2.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CBaseHisto* a, const CBaseHisto* b) { return a->GetIndex() < b->GetIndex(); });
    for (const CBaseHisto* entry : entries) {
        auto* copy = new CBaseHisto;
        copy->CopyFrom(*entry);
        if (!Add(copy))
            delete copy;
    }
}

CBasePos CBaseGestHisto::Add(CBaseObjet* object)
{
    CBaseHisto* entry = object ? dynamic_cast<CBaseHisto*>(object) : nullptr;
    // An empty position means the entry was refused and still belongs to the caller, as CopyFrom
    // shows by deleting it.
    if (!entry || entry->GetIndex() == 0)
        return {};
    const uint16_t highest = GetMaxIndex();
    // A full range refuses even a low index, since the shift below would push the highest entry
    // past kMaxIndex.
    if (highest == kMaxIndex)
        return {};
    if (entry->GetIndex() > highest + 1)
        entry->SetIndex(static_cast<uint16_t>(highest + 1));
    // Inserting 2 into 1, 2, 3 turns the old 2 and 3 into 3 and 4. The new entry still goes to the
    // end of the list.
    if (entry->GetIndex() <= highest) {
        for (CBaseObjet* other : Elements()) {
            if (AsHisto(other)->GetIndex() >= entry->GetIndex())
                AsHisto(other)->SetIndex(static_cast<uint16_t>(AsHisto(other)->GetIndex() + 1));
        }
    }
    return AppendElement(entry);
}

CBasePos CBaseGestHisto::AppendInOrder(CBaseHisto* entry)
{
    if (!entry || GetCount() >= kMaxIndex)
        return {};
    entry->SetIndex(static_cast<uint16_t>(GetCount() + 1));
    return AppendElement(entry);
}

bool CBaseGestHisto::Remove(CBaseObjet* object)
{
    const CBaseHisto* given = object ? dynamic_cast<CBaseHisto*>(object) : nullptr;
    if (!given || GetCount() == 0 || given->GetIndex() == 0 || given->GetIndex() > GetMaxIndex())
        return false;
    // The given entry serves only for its index and need not be in the list. The index is copied
    // because the deletion below may free that entry.
    const uint16_t index = given->GetIndex();
    CBaseHisto* victim = FindByIndex(index);
    if (!victim)
        return false;
    CBaseGestObjet::Remove(victim);
    delete victim;  // may be the given entry itself
    // Closes the gap: removing 2 from 1, 2, 3 turns 3 into 2.
    for (CBaseObjet* other : Elements()) {
        if (AsHisto(other)->GetIndex() > index)
            AsHisto(other)->SetIndex(static_cast<uint16_t>(AsHisto(other)->GetIndex() - 1));
    }
    return true;
}

uint16_t CBaseGestHisto::GetMaxIndex() const
{
    uint16_t highest = 0;
    for (CBaseObjet* entry : Elements())
        highest = std::max(highest, AsHisto(entry)->GetIndex());
    return highest;
}

uint16_t CBaseGestHisto::GetMinIndex() const
{
    // Without this test an empty list would answer kMaxIndex, the start value of the search.
    if (GetCount() == 0)
        return 0;
    uint16_t lowest = kMaxIndex;
    for (CBaseObjet* entry : Elements())
        lowest = std::min(lowest, AsHisto(entry)->GetIndex());
    return lowest;
}

CBaseHisto* CBaseGestHisto::FindByIndex(uint16_t index) const
{
    for (CBaseObjet* entry : Elements()) {
        if (AsHisto(entry)->GetIndex() == index)
            return AsHisto(entry);
    }
    return nullptr;
}

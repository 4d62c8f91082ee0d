// The program history: numbered entries of four texts, indexes 1 to n without
// gaps. Its records carry no id and are written by the history itself.
#pragma once

#include "base/BaseGestObjet.h"

#include <QString>

#include <array>
#include <cstdint>

class CBaseHisto : public CBaseObjet {
public:
    using Texts = std::array<QString, 4>;

    CBaseHisto();
    explicit CBaseHisto(uint16_t index);
    CBaseHisto(uint16_t index, const Texts& texts);

    void CopyFrom(const CBaseObjet& source) override;
    // Storing: u32 0x20000011, u16 index, four strings. Loading: FALSE
    // unless the kind read is 0x20000011.
    bool Serialize(CBaseBuffer& stream) override;

    uint16_t GetIndex() const { return m_index; }
    void SetIndex(uint16_t index) { m_index = index; }
    const Texts& GetTexts() const { return m_texts; }
    void SetText(int column, const QString& text) { m_texts.at(static_cast<std::size_t>(column)) = text; }

private:
    uint16_t m_index = 0;
    Texts m_texts;
};

class CBaseGestHisto : public CBaseGestObjet {
public:
    static constexpr uint16_t kMaxIndex = 65535;

    CBaseGestHisto();

    // Storing: u32 0x20000012, u16 count, the entries. Loading: a stream
    // without a history leaves it empty and the position unchanged.
    bool Serialize(CBaseBuffer& stream) override;
    // Copies the source's entries in ascending index order, renumbered 1..n.
    void CopyFrom(const CBaseObjet& source) override;
    // Inserts an entry at its index (lowered to m + 1), moving later entries
    // up; refuses index 0 and a full history.
    CBasePos Add(CBaseObjet* entry) override;
    // Removes and deletes the entry at the given entry's index, moving later
    // entries down.
    bool Remove(CBaseObjet* entry) override;
    // Appends an entry to a history being filled in index order from empty:
    // it takes the index after the count, with no look for the highest index,
    // so that filling a full history takes linear time. Refuses a full history.
    CBasePos AppendInOrder(CBaseHisto* entry);

    uint16_t GetMaxIndex() const;
    uint16_t GetMinIndex() const;
    CBaseHisto* FindByIndex(uint16_t index) const;
};

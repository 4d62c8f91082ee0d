// The program history: indexes 1 to n without gaps, and its own records.
#include "BaseTestSupport.h"

#include "base/BaseException.h"
#include "base/BaseHisto.h"

namespace {

class HistoTest : public BaseTest {
protected:
    void Fill(std::initializer_list<int> indexes)
    {
        for (int index : indexes) {
            auto* entry = new CBaseHisto(static_cast<uint16_t>(index),
                                         {QString("t%1").arg(index), "", "", ""});
            // The test does not delete the entry afterwards: an entry that is added belongs to the
            // history.
            history.Add(entry);
        }
    }
    // Index of each entry, in list order, with the first text that names it.
    std::vector<std::pair<int, QString>> Entries() const
    {
        std::vector<std::pair<int, QString>> result;
        // The order is that of the list, which need not follow the indexes: an entry added late at
        // a low index still comes last.
        for (CBaseObjet* o : history.Elements()) {
            auto* entry = static_cast<CBaseHisto*>(o);
            result.emplace_back(entry->GetIndex(), entry->GetTexts()[0]);
        }
        return result;
    }
    using E = std::vector<std::pair<int, QString>>;

    CBaseGestHisto history;
};

TEST_F(HistoTest, AddPlacesAnEntryAtItsIndexAndKeepsIndexesWithoutGaps)
{
    Fill({1, 2, 3});
    auto* seven = new CBaseHisto(7, {"new", "", "", ""});
    EXPECT_TRUE(history.Add(seven));
    // With three entries, index 7 would leave a gap, so it is brought down to the next free one,
    // 4.
    EXPECT_EQ(seven->GetIndex(), 4);

    auto* two = new CBaseHisto(2, {"two", "", "", ""});
    history.Add(two);
    // The new entry takes 2 and the old 2, 3 and 4 move up by one; only the numbers change, and
    // "two" is stored at the end of the list.
    EXPECT_EQ(Entries(), (E{{1, "t1"}, {3, "t2"}, {4, "t3"}, {5, "new"}, {2, "two"}}));

    // Remove looks for the entry by index, so a separate object holding 2 serves as the key. "two"
    // goes, and 3, 4 and 5 move back to 2, 3 and 4.
    CBaseHisto key(2);
    EXPECT_TRUE(history.Remove(&key));
    EXPECT_EQ(Entries(), (E{{1, "t1"}, {2, "t2"}, {3, "t3"}, {4, "new"}}));
    EXPECT_EQ(history.GetMaxIndex(), 4);
    EXPECT_EQ(history.GetMinIndex(), 1);
    EXPECT_EQ(history.FindByIndex(3)->GetTexts()[0], "t3");
}

TEST_F(HistoTest, AddRefusesIndexZeroAndAFullHistory)
{
    // Entries meant to be refused stand on the stack, because the history must not take them over.
    CBaseHisto zero(0);
    EXPECT_FALSE(history.Add(&zero));
    EXPECT_FALSE(history.Add(nullptr));

    auto* last = new CBaseHisto(1);
    history.Add(last);
    last->SetIndex(CBaseGestHisto::kMaxIndex);  // as a damaged file could leave it
    CBaseHisto more(3);
    // Refused although the history holds a single entry: what counts is the highest index, which
    // leaves no next number.
    EXPECT_FALSE(history.Add(&more));
    EXPECT_EQ(history.GetCount(), 1);

    CBaseHisto beyond(9);
    EXPECT_FALSE(CBaseGestHisto().Remove(&beyond));
}

// The page's list is filled this way from the document: 65535 entries
// numbered as they come, whatever index they held, and no more.
TEST_F(HistoTest, AppendInOrderNumbersEntriesAsTheyComeUntilTheHistoryIsFull)
{
    EXPECT_TRUE(history.AppendInOrder(new CBaseHisto(9, {"a", "", "", ""})));
    // Unlike Add, AppendInOrder accepts index 0, since the number is replaced anyway: 9 and 0
    // become 1 and 2.
    EXPECT_TRUE(history.AppendInOrder(new CBaseHisto(0, {"b", "", "", ""})));
    EXPECT_FALSE(history.AppendInOrder(nullptr));
    EXPECT_EQ(Entries(), (E{{1, "a"}, {2, "b"}}));

    while (history.GetCount() < CBaseGestHisto::kMaxIndex)
        ASSERT_TRUE(history.AppendInOrder(new CBaseHisto));
    EXPECT_EQ(history.GetMaxIndex(), CBaseGestHisto::kMaxIndex);
    // The highest number has to belong to the entry appended last, so the numbering did not wrap
    // round on the way.
    EXPECT_EQ(history.FindByIndex(CBaseGestHisto::kMaxIndex), history.Elements().back());
    CBaseHisto more(1);
    EXPECT_FALSE(history.AppendInOrder(&more));
    EXPECT_EQ(history.GetCount(), int{CBaseGestHisto::kMaxIndex});
}

TEST_F(HistoTest, CopyRenumbersInAscendingIndexOrder)
{
    CBaseGestHisto source;
    for (int index : {3, 1, 7}) {
        // Each entry is added at 1, which moves the earlier ones up, and is then given its own
        // index. The final numbers may therefore differ from 3, 1 and 7, but their order is still
        // t1, t3, t7, and the copy depends on that order alone.
        auto* entry = new CBaseHisto(1, {QString("t%1").arg(index), "", "", ""});
        source.Add(entry);
        entry->SetIndex(static_cast<uint16_t>(index));  // gaps, as in the source
    }
    history.CopyFrom(source);
    EXPECT_EQ(Entries(), (E{{1, "t1"}, {2, "t3"}, {3, "t7"}}));
    EXPECT_EQ(source.GetCount(), 3);  // the source keeps its own entries
}

TEST_F(HistoTest, RecordsCarryNoIdAndRoundTrip)
{
    Fill({1, 2});
    const QByteArray bytes = WriteToMemory([&](CBaseBuffer& s) { history.Serialize(s); });
    // The list's four-byte mark and a two-byte count, low byte first; then for each entry its
    // mark, its index and four texts. A text is 0xFF, two bytes per character and a two-byte zero,
    // so an empty one is FF 00 00.
    const QByteArray expected = Bytes({0x12, 0, 0, 0x20, 2, 0,
                                       0x11, 0, 0, 0x20, 1, 0, 0xFF, 't', 0, '1', 0, 0, 0,
                                       0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0,
                                       0x11, 0, 0, 0x20, 2, 0, 0xFF, 't', 0, '2', 0, 0, 0,
                                       0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0});
    EXPECT_EQ(Hex(bytes), Hex(expected));

    // Attach is given a writable pointer, and bytes is const, so the reader works on a copy.
    QByteArray block = bytes;
    CBaseBuffer reader(false, kBaseMediumFile);
    reader.Attach(block.data(), static_cast<uint32_t>(block.size()));
    CBaseGestHisto loaded;
    EXPECT_TRUE(loaded.Serialize(reader));
    EXPECT_TRUE(reader.IsEnd());
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.FindByIndex(2)->GetTexts()[0], "t2");
}

TEST_F(HistoTest, AStreamWithoutHistoryLeavesItEmptyAndThePositionUnchanged)
{
    Fill({1});
    // The first byte is 07 where a history starts with 12. This counts as success, and the four
    // bytes looked at are given back, so whatever reads next finds its record whole.
    QByteArray block = Bytes({0x07, 0, 0, 0x20, 9, 9});
    CBaseBuffer reader(false, kBaseMediumFile);
    reader.Attach(block.data(), static_cast<uint32_t>(block.size()));
    EXPECT_TRUE(history.Serialize(reader));
    EXPECT_EQ(history.GetCount(), 0);
    EXPECT_EQ(reader.GetPosition(), 0u);
}

TEST_F(HistoTest, ABadEntryEmptiesTheHistoryAndAnOversizedCountThrows)
{
    // The entry's mark starts with 99 instead of 11: a complete but wrong record gives false,
    // without an exception.
    QByteArray wrongKind = Bytes({0x12, 0, 0, 0x20, 1, 0, 0x99, 0, 0, 0x20, 1, 0, 0, 0, 0, 0});
    CBaseBuffer reader(false, kBaseMediumFile);
    reader.Attach(wrongKind.data(), static_cast<uint32_t>(wrongKind.size()));
    EXPECT_FALSE(history.Serialize(reader));
    EXPECT_EQ(history.GetCount(), 0);

    // The count announces 65535 entries, but only the mark of the first one follows.
    QByteArray huge = Bytes({0x12, 0, 0, 0x20, 0xFF, 0xFF, 0x11, 0, 0, 0x20});
    CBaseBuffer second(false, kBaseMediumFile);
    second.Attach(huge.data(), static_cast<uint32_t>(huge.size()));
    EXPECT_THROW(history.Serialize(second), CBaseException);
    EXPECT_EQ(history.GetCount(), 0);

    // The entry is of the right kind, but its first text stops after one byte of a two-byte
    // character. Whatever had been read by then must not stay in the history.
    QByteArray cut = Bytes({0x12, 0, 0, 0x20, 1, 0, 0x11, 0, 0, 0x20, 1, 0, 0xFF, 0x41});
    CBaseBuffer third(false, kBaseMediumFile);
    third.Attach(cut.data(), static_cast<uint32_t>(cut.size()));
    EXPECT_THROW(history.Serialize(third), CBaseException);
    EXPECT_EQ(history.GetCount(), 0);
}

}  // namespace

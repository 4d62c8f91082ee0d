// The "..." rule: an array traced again unchanged under the same key is
// written "...", and only when the earlier copy really is in the file.
#include "TraceFixture.h"

#include <array>

namespace repeat_rule_test {

class RepeatRuleTest : public TraceTest {
protected:
    // Tests may change this array between two TraceOnce calls to make the next copy differ from
    // the stored one.
    std::array<uint8_t, 16> bytes{};

    RepeatRuleTest()
    {
        // The factor 17 gives bytes with two equal hex digits: 0 is 00, 1 is 11, and 15 * 17 = 255
        // is FF, which still fits a byte. kFull is this array in written form.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 17);
    }

    // One loader order whose DATA_OUT holds the array; its value as traced.
    std::string TraceOnce(int sectionKind, int code = 20)
    {
        // A fresh unit is opened per call, so a repeat found by the second call must come from a
        // store that outlives the unit. EXPECT is used with an early return because ASSERT cannot
        // leave a function that returns a value.
        CInstruAcqUnit* unit = session->OpenUnit(kTraceLoaderOrder);
        EXPECT_NE(unit, nullptr);
        if (!unit)
            return {};
        unit->TraceStep(kTraceLoaderOrder, code);
        // kTraceInside writes into an element that is already open, so BeginItem has to open one
        // first and EndItem has to close it with the same kind and name.
        if (sectionKind == kTraceInside) {
            int kind = kTraceDataOut;
            unit->BeginItem(kind, 0, true, "Zone");
            unit->WriteBytes(kTraceInside, 0, bytes.data(), bytes.size(), "V");
            unit->EndItem(kind, "Zone");
        } else {
            unit->WriteBytes(sectionKind, 0, bytes.data(), bytes.size(), "V");
        }
        // The text is copied out before CloseUnit, after which the unit is no longer used here.
        const std::string text = unit->GetText();
        session->CloseUnit(unit);
        // The 3 skips "<V>" itself, so that what is returned is just the text between the tags.
        const size_t at = text.find("<V>") + 3;
        return text.substr(at, text.find("</V>") - at);
    }

    // The space after FF belongs to the form: each byte is written as two digits and a space.
    static constexpr const char* kFull = "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF ";
};

}  // namespace
using namespace repeat_rule_test;

TEST_F(RepeatRuleTest, SecondIdenticalArrayOfASectionIsDots)
{
    session->SetOptions(kInstruLoaderOrder);
    StartDefault();
    EXPECT_EQ(TraceOnce(kTraceDataOut), kFull);
    EXPECT_EQ(TraceOnce(kTraceDataOut), "...");
    EXPECT_EQ(TraceOnce(kTraceDataOut, 21), kFull) << "another code, another key";
    EXPECT_EQ(TraceOnce(kTraceDataIn), kFull) << "another section kind, another key";
    // One changed byte, FF to 00 at the end, is enough for the whole array to be written again,
    // not just the part that differs.
    bytes[15] = 0;
    EXPECT_EQ(TraceOnce(kTraceDataOut), "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE 00 ");
}

TEST_F(RepeatRuleTest, InsideAnOpenElementAlwaysFull)
{
    session->SetOptions(kInstruLoaderOrder);
    StartDefault();
    EXPECT_EQ(TraceOnce(kTraceInside), kFull);
    EXPECT_EQ(TraceOnce(kTraceInside), kFull);
}

TEST_F(RepeatRuleTest, NewRecordingAndRawOptionWriteInFull)
{
    session->SetOptions(kInstruLoaderOrder);
    StartDefault();
    EXPECT_EQ(TraceOnce(kTraceDataOut), kFull);
    // The options and the array stay the same across the stop, so the new start is what makes the
    // next copy full.
    session->StopRecording();
    StartDefault();
    EXPECT_EQ(TraceOnce(kTraceDataOut), kFull) << "the store is emptied at each start";
    session->StopRecording();

    session->SetOptions(kInstruLoaderOrder | kInstruRawResultFile);
    StartDefault();
    EXPECT_EQ(TraceOnce(kTraceDataOut), kFull);
    EXPECT_EQ(TraceOnce(kTraceDataOut), kFull);
}

TEST_F(RepeatRuleTest, CompareModeOffWritesInFullAndStoresNothing)
{
    session->SetOptions(kInstruLoaderOrder);
    StartDefault();
    CInstruAcqUnit* unit = session->OpenUnit(kTraceLoaderOrder);
    ASSERT_NE(unit, nullptr);
    unit->TraceStep(kTraceLoaderOrder, 20);
    // SetCompareMode returns the mode it replaces: 1 is what the unit opened with, and the call
    // below gets back the 0 set here.
    EXPECT_EQ(unit->SetCompareMode(0), 1);
    unit->WriteBytes(kTraceDataOut, 0, bytes.data(), bytes.size(), "V");
    EXPECT_EQ(unit->SetCompareMode(1), 0);
    // Switching the mode back on must not bring the array in afterwards: the size 0 shows that no
    // copy was kept while it was off. The full text from TraceOnce below confirms it from the
    // outside.
    EXPECT_EQ(unit->GetStoredSize(kTagBytes), 0u);
    session->CloseUnit(unit);
    EXPECT_EQ(TraceOnce(kTraceDataOut), kFull);
}

TEST_F(RepeatRuleTest, DroppedTextNeverStandsBehindDots)
{
    session->SetOptions(kInstruLoaderOrder);
    StartDefault();
    // Traced while recording, but closed while paused: its text is lost.
    CInstruAcqUnit* unit = session->OpenUnit(kTraceLoaderOrder);
    ASSERT_NE(unit, nullptr);
    unit->TraceStep(kTraceLoaderOrder, 20);
    unit->WriteBytes(kTraceDataOut, 0, bytes.data(), bytes.size(), "V");
    // The order matters: the array is written while recording, and the pause comes before the
    // close. A copy left in the store would make the next unit write dots for text that the file
    // does not hold.
    session->Pause(1);
    session->CloseUnit(unit);
    session->Pause(0);
    EXPECT_EQ(TraceOnce(kTraceDataOut), kFull);
    session->StopRecording();
    // One Log element proves that the paused unit really was dropped and that the full array came
    // from the second one.
    EXPECT_EQ(Count(TraceText(), "<Log>"), 1u);
}

TEST_F(TraceTest, StoreOfCopies)
{
    const CInstruStorageKey key{4, 9, 7, 48};
    const uint8_t a[3] = {1, 2, 3};
    const uint8_t b[3] = {1, 2, 4};
    // The results told apart here are 0 for the same, 2 for a copy that differs in content or
    // length, and 3 for no copy under the key.
    EXPECT_EQ(session->CompareStored(a, 3, key, 1), 3);
    session->StoreData(a, 0, key);
    EXPECT_EQ(session->CompareStored(a, 0, key, 1), 3) << "a copy of length 0 counts as none";
    session->StoreData(a, 3, key);
    EXPECT_EQ(session->CompareStored(a, 3, key, 1), 0);
    EXPECT_EQ(session->CompareStored(b, 3, key, 1), 2);
    // The first two bytes do match the stored three, but a different length is already a
    // difference.
    EXPECT_EQ(session->CompareStored(a, 2, key, 1), 2);
    EXPECT_EQ(session->CompareStored(b, 1, key, 0), 0) << "compare not 1: any copy is the same";
    EXPECT_EQ(session->CompareStored(a, 3, CInstruStorageKey{4, 9, 7, 52}, 1), 3);

    // The 99 is a marker: it must become 3 when a copy is found and 0 after ClearStorage, so the
    // size is written on failure too.
    size_t size = 99;
    EXPECT_TRUE(session->GetStoredSize(key, &size));
    EXPECT_EQ(size, 3u);
    // The sevens show whether ReadStored touched the buffer. A caller can learn the needed size
    // from the result and must compare it with its own buffer before using the bytes.
    uint8_t small[2] = {7, 7};
    EXPECT_EQ(session->ReadStored(small, sizeof small, key), 3u) << "too small: the size, nothing copied";
    EXPECT_EQ(small[0], 7);
    uint8_t out[8] = {};
    EXPECT_EQ(session->ReadStored(out, sizeof out, key), 3u);
    EXPECT_EQ(out[2], 3);

    session->ClearStorage();
    EXPECT_FALSE(session->GetStoredSize(key, &size));
    EXPECT_EQ(size, 0u);
}

// The monitoring bridge: the monitoring image, and the data, parameter and
// screen operations under the library lock shared with the loader bridge.
#include <cstring>
#include <future>
#include <mutex>
#include <vector>

#include <gmock/gmock.h>

#include "DllFixture.h"
#include "MonitoringRecords.h"
#include "TraceRecorder.h"
#include "dll/DllDC43.h"

using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

// The loader bridge as the monitoring operations see it: a real re-entrant
// lock, the two orders logged into the shared call log.
class FakeLoader : public IDllMonitoringLoader {
public:
    // Serves both as the return value of the two orders and as the choice between error 0 and
    // orderError, so it should stay 0 or 1.
    int ordersSucceed = 1;
    std::int32_t orderError = 10;
    // Starts as true so that a test expecting false also proves that WriteParams ran.
    bool otherThreadGotLock = true;
    std::uint8_t blockMark = 0;

    void EnterDllLock() override
    {
        // The depth is raised after the lock is taken and lowered before it is released, so it
        // counts only holds that are in force.
        m_lock.lock();
        ++m_depth;
        dlltest::Log("loader enter");
    }
    void LeaveDllLock() override
    {
        // Logged while the lock is still held, so another thread's "loader enter" cannot slip in
        // before this entry.
        dlltest::Log("loader leave");
        --m_depth;
        m_lock.unlock();
    }
    int WriteParams(std::uint32_t destination, std::uint8_t*, const std::uint8_t* block, const DES_K7*,
                    std::int32_t* error) override
    {
        dlltest::Log("loader write params to " + std::to_string(destination));
        // Keeps the first byte of the block, enough for a test to see that a filled block arrived
        // rather than an empty one.
        blockMark = block[0];
        // The attempt must run on another thread, because a recursive mutex lets its owner lock it
        // again. The get() waits for the outcome, and a lock that was obtained is released on the
        // thread that took it.
        otherThreadGotLock = std::async(std::launch::async, [this] {
                                 const bool got = m_lock.try_lock();
                                 if (got)
                                     m_lock.unlock();
                                 return got;
                             }).get();
        return Answer(error);
    }
    int ReadEcran(std::uint32_t destination, std::uint8_t* screen, const DES_K7*, std::int32_t* error) override
    {
        dlltest::Log("loader read screen from " + std::to_string(destination));
        // The screen is overwritten even when the order fails. The 0xEE bytes would then show up
        // in the caller's buffer if the bridge passed a failed read on.
        std::memset(screen, ordersSucceed ? 0x31 : 0xEE, kScreenRecordSize);
        return Answer(error);
    }
    // Tells whether some thread holds the lock, not which one.
    bool Held() const { return m_depth > 0; }

private:
    // Writes through error without a check, so the bridge has to pass a valid pointer with each
    // order.
    int Answer(std::int32_t* error)
    {
        *error = ordersSucceed ? 0 : orderError;
        return ordersSucceed;
    }
    std::recursive_mutex m_lock;
    // Atomic so that Held can be called without taking the lock.
    std::atomic<int> m_depth{0};
};

// A message host that notes whether the library lock was held while a box showed.
class LockWatchingHost : public k52::platform::MessageHost {
public:
    explicit LockWatchingHost(const FakeLoader& loader) : m_loader(loader) {}
    bool HasMainWindow() const override { return true; }
    int ShowMessageBox(const QString& text, unsigned) override
    {
        texts.push_back(text);
        // Once set, the flag stays set, so a single box shown under the lock is enough to fail a
        // test that shows several.
        heldDuringBox = heldDuringBox || m_loader.Held();
        return 1;
    }
    QStringList texts;
    bool heldDuringBox = false;

private:
    const FakeLoader& m_loader;
};

// Connects a bridge with the test library loaded to the fake loader and a recording trace. The
// loader is reached through a callback, which lets a test replace it with one that returns null.
class MonitoringBridgeTest : public DllTest {
protected:
    MonitoringBridgeTest()
    {
        Install(ModuleFile(K52_MODULE_MONITORING));
        bridge.SetLoaderSource([this] { return &loader; });
    }
    void SetUp() override
    {
        ASSERT_EQ(bridge.Load(PathOf(ModuleFile(K52_MODULE_MONITORING))), 1);
        // Loading comes first, then the log is cleared and the trace attached, so the tests can
        // compare whole call lists and trace lines without entries from the load.
        dlltest::ClearCalls();
        SetDllTraceSession(&trace);
    }
    // The trace is a member of the fixture, so it is detached here before it is destroyed.
    void TearDown() override { SetDllTraceSession(nullptr); }

    Dc43DataArgs DataArgs()
    {
        // Destination 5 comes back in the loader log and in the trace. The last argument is null
        // because no controller description is given.
        return {5, program.get(), targetData.data(), &result, nullptr};
    }

    CDllDC43 bridge;
    FakeLoader loader;
    RecordingTrace trace;
    std::unique_ptr<ProgramTable> program = std::make_unique<ProgramTable>();
    std::vector<std::uint8_t> targetData = std::vector<std::uint8_t>(kTargetDataSize);
    // Neither 0 nor one of the error codes used here, so a result that was not written stands out.
    std::int32_t result = -1;
};

TEST(MonitoringImageTest, ValuesLandWhereTheAreaCodedAddressSays)
{
    CDllDC43 bridge;
    // Fetched once and read after later writes, so the test relies on GetImage returning the live
    // buffer and not a copy.
    const std::uint8_t* image = bridge.GetImage();
    std::int32_t value = 0;

    // Index 0 of area 0x40 starts at byte 36, and the high byte comes first: 0x12, then 0x34.
    ASSERT_EQ(bridge.WriteImageValue(0x40, 0, CDllDC43::kWord, 0x1234), 1);
    EXPECT_EQ(image[36], 0x12);
    EXPECT_EQ(image[37], 0x34);
    ASSERT_EQ(bridge.ReadImageValue(0x40, 0, CDllDC43::kWord, &value), 1);
    EXPECT_EQ(value, 0x1234);

    // 66051 is 0x00010203, which gives each byte its own value. Area 0x00 starts its words at byte
    // 4 and index 2 adds 2 * 2, so the value fills bytes 8 to 11.
    ASSERT_EQ(bridge.WriteImageValue(0x00, 2, CDllDC43::kDoubleWord, 66051), 1);
    EXPECT_THAT(std::vector<int>(image + 8, image + 12), ElementsAre(0, 1, 2, 3));
    ASSERT_EQ(bridge.ReadImageValue(0x00, 2, CDllDC43::kDoubleWord, &value), 1);
    EXPECT_EQ(value, 66051);

    bridge.ClearImage();
    EXPECT_EQ(image[36], 0);
}

// Words and double words of the three known areas land at their place; any
// other area is refused and leaves the image as it was. 0xFF is the address a
// block with no physical number (0 - 1) asks for: it must not reach the
// digital input bytes at the start of the image.
TEST(MonitoringImageTest, WordsOfKnownAreasLandAtTheirPlaceOthersAreRefused)
{
    struct Case {
        std::uint8_t address;
        std::uint32_t index;
        int kind;
        int offset;  // -1: refused
    };
    // An accepted offset is the start of the area (4, 36 or 52) plus twice the index, for double
    // words as well: 0x7F with index 1 gives 52 + 2 = 54. The low address bits do not move a word,
    // as 0x05, 0x47 and 0x7F show.
    const Case cases[] = {
        {0x00, 0, CDllDC43::kWord, 4},        {0x05, 1, CDllDC43::kWord, 6},
        {0x40, 0, CDllDC43::kWord, 36},       {0x47, 2, CDllDC43::kDoubleWord, 40},
        {0x60, 0, CDllDC43::kWord, 52},       {0x7F, 1, CDllDC43::kDoubleWord, 54},
        {0x21, 3, CDllDC43::kWord, -1},       {0x20, 0, CDllDC43::kDoubleWord, -1},
        {0x80, 0, CDllDC43::kWord, -1},       {0xA0, 0, CDllDC43::kWord, -1},
        {0xC0, 0, CDllDC43::kDoubleWord, -1}, {0xFF, 0, CDllDC43::kWord, -1},
        {0xFF, 0, CDllDC43::kDoubleWord, -1}, {0xFF, 0, CDllDC43::kBit, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "address " << int{c.address} << " index " << c.index);
        // A new bridge for each case keeps the values of earlier cases out of the image
        // comparison.
        CDllDC43 bridge;
        // Inputs already set: a stray write would show on them.
        ASSERT_EQ(bridge.WriteImageValue(0x00, 0, CDllDC43::kBit, 1), 1);
        ASSERT_EQ(bridge.WriteImageValue(0x09, 0, CDllDC43::kBit, 1), 1);
        // Copied rather than kept as a pointer, because the image changes under it. The two bits
        // set above make bytes 0 and 1 read 0x01 and 0x02.
        const std::vector<std::uint8_t> before(bridge.GetImage(), bridge.GetImage() + CDllDC43::kImageSize);
        // The bytes of each value differ from one another, so a swapped order would be noticed.
        const std::int32_t written = c.kind == CDllDC43::kDoubleWord ? 0x11223344 : 0x5566;
        std::int32_t value = -1;
        if (c.offset < 0) {
            EXPECT_EQ(bridge.LocateValue(c.address, c.index, c.kind), nullptr);
            EXPECT_EQ(bridge.WriteImageValue(c.address, c.index, c.kind, written), 0);
            EXPECT_EQ(bridge.ReadImageValue(c.address, c.index, c.kind, &value), 0);
            // A refused read must leave the caller's variable alone, so it still holds its
            // starting value.
            EXPECT_EQ(value, -1);
            EXPECT_EQ(std::vector<std::uint8_t>(bridge.GetImage(), bridge.GetImage() + CDllDC43::kImageSize),
                      before);
            continue;
        }
        EXPECT_EQ(bridge.LocateValue(c.address, c.index, c.kind), bridge.GetImage() + c.offset);
        ASSERT_EQ(bridge.WriteImageValue(c.address, c.index, c.kind, written), 1);
        ASSERT_EQ(bridge.ReadImageValue(c.address, c.index, c.kind, &value), 1);
        EXPECT_EQ(value, written);
        // The expected image is the earlier one with only the written bytes replaced, so comparing
        // it whole also catches a write anywhere else.
        std::vector<std::uint8_t> expected = before;
        const int size = c.kind == CDllDC43::kDoubleWord ? 4 : 2;
        // High byte first: for the word 0x5566, i = 0 shifts by 8 and gives 0x55, i = 1 shifts by
        // 0 and gives 0x66.
        for (int i = 0; i < size; ++i)
            expected[c.offset + i] = static_cast<std::uint8_t>(written >> (8 * (size - 1 - i)));
        EXPECT_EQ(std::vector<std::uint8_t>(bridge.GetImage(), bridge.GetImage() + CDllDC43::kImageSize),
                  expected);
    }
}

TEST(MonitoringImageTest, BitsByArea)
{
    struct Case {
        std::uint8_t address;
        int byte;  // -1: not located
        int bit;
    };
    // The low address bits pick the bit. Area 0x00 covers two bytes, so 0x09 is byte 1, bit 1, and
    // 0x10 is already outside. Areas 0x40 and 0x60 have one byte each, so 0x43 is byte 2, bit 3,
    // while 0x48 and 0x68 are refused.
    const Case cases[] = {{0x00, 0, 0}, {0x07, 0, 7}, {0x09, 1, 1}, {0x0F, 1, 7}, {0x43, 2, 3},
                          {0x63, 3, 3}, {0x23, -1, 0}, {0x10, -1, 0}, {0x48, -1, 0}, {0x68, -1, 0},
                          {0x83, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        CDllDC43 bridge;
        std::int32_t value = -1;
        if (c.byte < 0) {
            EXPECT_EQ(bridge.LocateValue(c.address, 0, CDllDC43::kBit), nullptr);
            EXPECT_EQ(bridge.WriteImageValue(c.address, 0, CDllDC43::kBit, 1), 0);
            EXPECT_EQ(bridge.ReadImageValue(c.address, 0, CDllDC43::kBit, &value), 0);
            continue;
        }
        ASSERT_EQ(bridge.WriteImageValue(c.address, 0, CDllDC43::kBit, 1), 1);
        // Compares the whole byte, so a neighbouring bit set by mistake fails as well; for 0x43
        // the byte must be exactly 8.
        EXPECT_EQ(bridge.GetImage()[c.byte], 1 << c.bit);
        ASSERT_EQ(bridge.ReadImageValue(c.address, 0, CDllDC43::kBit, &value), 1);
        EXPECT_EQ(value, 1);
        EXPECT_EQ(bridge.WriteImageValue(c.address, 0, CDllDC43::kBit, 2), 1);  // neither 0 nor 1: no change
        EXPECT_EQ(bridge.GetImage()[c.byte], 1 << c.bit);
        EXPECT_EQ(bridge.WriteImageValue(c.address, 0, CDllDC43::kBit, 0), 1);
        EXPECT_EQ(bridge.GetImage()[c.byte], 0);
    }
}

TEST(MonitoringImageTest, ValuesNotWhollyInsideAndOtherKindsFail)
{
    CDllDC43 bridge;
    std::int32_t value = 0;
    // 3 is not one of the value kinds, so both directions refuse it even at a valid address.
    EXPECT_EQ(bridge.WriteImageValue(0x00, 0, 3, 1), 0);
    EXPECT_EQ(bridge.ReadImageValue(0x00, 0, 3, &value), 0);
    EXPECT_EQ(bridge.WriteImageValue(0x60, 40, CDllDC43::kWord, 0x7777), 0);          // 52 + 80
    EXPECT_EQ(bridge.WriteImageValue(0x60, 37, CDllDC43::kDoubleWord, 0x7777), 0);    // 126..129
    // Twice this index is 2^32, which becomes 0 in 32 bits; an unchecked sum would then point at
    // byte 4 and overwrite a valid word.
    EXPECT_EQ(bridge.WriteImageValue(0x00, 0x80000000u, CDllDC43::kWord, 0x7777), 0);  // no wrap-around
    ASSERT_EQ(bridge.WriteImageValue(0x60, 37, CDllDC43::kWord, 0x7777), 1);          // 126, 127
    const std::uint8_t* image = bridge.GetImage();
    // The refused word and double-word writes carried 0x7777 too, so exactly two such bytes prove
    // that only the last write reached the image.
    EXPECT_EQ(std::count(image, image + CDllDC43::kImageSize, 0x77), 2);
}

TEST_F(MonitoringBridgeTest, WriteParamFillsThenWritesWithinOneLockHold)
{
    ASSERT_EQ(bridge.WriteParam(DataArgs()), 1);
    EXPECT_EQ(result, 0);
    // A single enter and leave pair surrounds both steps. Releasing the lock between them would
    // let another thread use the library before the filled block is sent.
    EXPECT_THAT(dlltest::Calls(), ElementsAre("loader enter", "K7dc43_Monitoring command 2",
                                              "loader write params to 5", "loader leave"));
    // The mark starts at 0, so this value shows that the loader received the block after command 2
    // had filled it.
    EXPECT_EQ(loader.blockMark, 0xA2);
    // False means that a second thread was shut out while the loader was writing.
    EXPECT_FALSE(loader.otherThreadGotLock);
    EXPECT_EQ(trace.channel, 2);
    // Each input in a section of its own; no controller description was
    // given, so none is written.
    EXPECT_THAT(trace.lines, ElementsAre("open", "2:2:DEST_CHARGEUR=5", "6:2:DATA_CIBLE[92160]", "6:2:G_APPLI[2048]",
                                         "8:0:DATA_CIBLE[92160]", "close"));
}

TEST_F(MonitoringBridgeTest, FailingLoaderWriteIsReportedWithTheMonitoringTextsAfterTheLock)
{
    // Takes the place of the fixture's message host within this scope, so the messages are found
    // in host.texts and not through Shown().
    LockWatchingHost host(loader);
    k52::platform::MessageHostScope scope(host);
    loader.ordersSucceed = 0;
    // The loader's own code goes into result unchanged, but the text shown for it is the
    // monitoring bridge's, marked DC43.
    loader.orderError = 1;
    EXPECT_EQ(bridge.WriteParam(DataArgs()), 0);
    EXPECT_EQ(result, 1);
    EXPECT_THAT(host.texts, ElementsAre(QStringLiteral("Problème de communication avec la cible\n(erreur n° DC43_1)")));
    // A box waits for an answer; shown under the lock, it would keep other threads out of the
    // library for that long.
    EXPECT_FALSE(host.heldDuringBox);
    EXPECT_THAT(trace.lines, Contains("9:1:ERREUR=Problème de communication avec la cible"));
}

TEST_F(MonitoringBridgeTest, FailingCommand2SendsNothingToTheLoader)
{
    // Makes command 2 itself answer with error 2, before the loader has been given anything.
    dlltest::SetKnob("K7dc43_Monitoring.result.2", 2);
    bridge.SetErrorDisplay(0);
    EXPECT_EQ(bridge.WriteParam(DataArgs()), 0);
    EXPECT_EQ(result, 2);
    // The lock is released on this early way out too, and no write order lies between the command
    // and the release.
    EXPECT_THAT(dlltest::Calls(), ElementsAre("loader enter", "K7dc43_Monitoring command 2", "loader leave"));
    // Turning the display off suppresses only the box; the code still reaches result.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MonitoringBridgeTest, WithoutALoaderBridgeNothingIsWritten)
{
    // The source can be called but yields no bridge, so WriteParam has to test the returned
    // pointer; it then fails with code 3.
    bridge.SetLoaderSource([] { return nullptr; });
    bridge.SetErrorDisplay(0);
    EXPECT_EQ(bridge.WriteParam(DataArgs()), 0);
    EXPECT_EQ(result, 3);
}

TEST_F(MonitoringBridgeTest, DataReadsRunTheirCommandUnderTheLock)
{
    ASSERT_EQ(bridge.ReadDataParam(DataArgs()), 1);
    ASSERT_EQ(bridge.ReadParam(DataArgs()), 1);
    // Each read takes and releases the lock for itself, and the command numbers do not follow the
    // order of the calls: ReadDataParam runs 4, ReadParam runs 3.
    EXPECT_THAT(dlltest::Calls(), ElementsAre("loader enter", "K7dc43_Monitoring command 4", "loader leave",
                                              "loader enter", "K7dc43_Monitoring command 3", "loader leave"));
    EXPECT_THAT(trace.lines, Contains("8:0:G_APPLI[2048]"));

    // Set after the two successful reads, so only the third call fails; the command's code 4
    // becomes both the result and the number in the message.
    dlltest::SetKnob("K7dc43_Monitoring.result.4", 4);
    EXPECT_EQ(bridge.ReadDataParam(DataArgs()), 0);
    EXPECT_EQ(result, 4);
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("Erreur lors du chargement d'une DLL\n(erreur n° DC43_4)")));
}

TEST_F(MonitoringBridgeTest, ScreenReadDecodesIntoTheStartOfTheBuffer)
{
    // Longer than the 156-byte record and filled with a known value, so that a write beyond the
    // record can be seen.
    std::vector<std::uint8_t> screen(200, 0x55);
    ASSERT_EQ(bridge.ReadEcran({3, screen.data(), &result, nullptr}), 1);
    EXPECT_EQ(result, 0);
    // The loader fetches the raw screen first and command 6 then decodes it, both within the same
    // hold of the lock.
    EXPECT_THAT(dlltest::Calls(), ElementsAre("loader enter", "loader read screen from 3",
                                              "K7dc43_Monitoring command 6", "loader leave"));
    EXPECT_EQ(screen[0], 0x31);      // decoded from the raw screen the loader read
    EXPECT_EQ(screen[155], 0xA6);    // the rest of the record
    EXPECT_EQ(screen[156], 0x55);    // beyond the record: untouched
    EXPECT_THAT(trace.lines, Contains("8:0:AFFICHER[156]"));
}

TEST_F(MonitoringBridgeTest, FailingScreenReadLeavesTheBufferAndReportsAfterTheLock)
{
    LockWatchingHost host(loader);
    k52::platform::MessageHostScope scope(host);
    std::vector<std::uint8_t> screen(156, 0x55);

    // First failure: the loader cannot read the screen, so its code 3 is passed on and the library
    // is not called at all.
    loader.ordersSucceed = 0;
    loader.orderError = 3;
    EXPECT_EQ(bridge.ReadEcran({5, screen.data(), &result, nullptr}), 0);
    EXPECT_EQ(result, 3);
    EXPECT_THAT(CallsOf("K7dc43_Monitoring"), ::testing::IsEmpty());

    // Second failure: the screen is read, but command 6 fails to decode it and answers 2.
    loader.ordersSucceed = 1;
    dlltest::SetKnob("K7dc43_Monitoring.result.6", 2);
    EXPECT_EQ(bridge.ReadEcran({5, screen.data(), &result, nullptr}), 0);
    EXPECT_EQ(result, 2);

    // All 156 bytes keep their value after both failures. Neither the loader's fill bytes nor a
    // partly decoded record may reach the caller, so the buffer can be written only after success.
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 0x55), 156);
    // One message for each failure, and neither of them was shown while the lock was held.
    EXPECT_EQ(host.texts.size(), 2);
    EXPECT_FALSE(host.heldDuringBox);
}

}  // namespace

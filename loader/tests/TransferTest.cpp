// Transfer primitives and sessions against the recording K52_COMM.
#include "LoaderHarness.h"

namespace loadertest {
namespace {

// Keeps the address and count of the three read commands in call order. Opens, closes and writes
// are dropped, so a test can compare the transfer plan on its own.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Reads(const std::vector<CommCall>& calls)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reads;
    for (const CommCall& call : calls)
        if (call.command == kCommReadBase || call.command == kCommReadCf || call.command == kCommReadExtension)
            reads.emplace_back(call.address, call.count);
    return reads;
}

// A block holds at most 2048 bytes, so 2049 bytes become a full block at 0x80000 and one byte at
// 0x80800. A read that succeeds reports progress for its blocks except the last, hence 0, 1 and 1.
// The row with offset 0x10 ends with 15 after one read at 0x80010, and that block has already been
// reported.
TEST_F(ChargeurTest, ReadsGoInBlocksWithTheirRemainder)
{
    struct Case {
        std::uint32_t length;
        std::uint32_t offset;
        std::int32_t result;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> reads;
        std::size_t progress;
    } cases[] = {
        {2048, 0, 0, {{0x80000, 2048}}, 0},
        {2049, 0, 0, {{0x80000, 2048}, {0x80800, 1}}, 1},
        {4096, 0, 0, {{0x80000, 2048}, {0x80800, 2048}}, 1},
        {4096, 0x10, 15, {{0x80010, 2048}}, 1},
    };
    for (const Case& c : cases) {
        // The recorder and the progress list outlive a row. Without clearing them, the counts
        // would add up and front() would still show the first row's open.
        Comm().calls.clear();
        ProgressCalls().clear();
        RequestChargeur request = Request(5, 73);
        Serial(request);
        SetLength(request.mutable_zoneparam(), c.length);
        request.set_adressedeplacement(c.offset);
        EXPECT_EQ(Call(request), c.result) << c.length;
        EXPECT_EQ(Reads(Comm().calls), c.reads) << c.length;
        EXPECT_EQ(ProgressCalls().size(), c.progress) << c.length;
        EXPECT_EQ(Comm().calls.front().command, kCommOpen);
        EXPECT_EQ(Comm().calls.front().mode, 2u);
        // The close is expected on the row that returns 15 as well, so an error partway through
        // must not leave the serial link open.
        EXPECT_EQ(Comm().calls.back().command, kCommClose) << "a serial read closes an unheld link";
    }
}

// The data-log area is read by block numbers, a whole block each; the last
// block is reported by the end of the read, not by a progress call, so the
// progress never shows a full read while the order still runs.
TEST_F(ChargeurTest, ANumberedReadReportsEveryBlockButItsLast)
{
    // The address rises by one per block, 0x48200000 then 0x48200001, although each read takes
    // 2048 bytes. The first progress entry carries the total size and the later ones carry 2048
    // each, so three blocks give one size entry and two block entries.
    struct Case {
        std::uint32_t length;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> reads;
        std::vector<Progress> progress;
    } cases[] = {
        {2048, {{0x48200000, 2048}}, {{2048, 0, 1, 1}}},
        {3 * 2048,
         {{0x48200000, 2048}, {0x48200001, 2048}, {0x48200002, 2048}},
         {{3 * 2048, 0, 1, 1}, {0, 2048, 1, 0}, {0, 2048, 1, 0}}},
    };
    for (const Case& c : cases) {
        Comm().calls.clear();
        ProgressCalls().clear();
        RequestChargeur request = Request(1, 75);
        Ethernet(request, 42424);
        request.set_sizezonedata(c.length);
        RespChargeur response;
        EXPECT_EQ(Call(request, &response, 8u << 20), 0) << c.length;
        EXPECT_EQ(Reads(Comm().calls), c.reads) << c.length;
        EXPECT_EQ(ProgressCalls(), c.progress) << c.length;
        EXPECT_EQ(response.zonedata().size(), c.length) << c.length;
    }
}

// The label zone, read after the data-log area, shows its progress as the
// area's does: its size first, then each block but the last, which the end
// of the read reports.
TEST_F(ChargeurTest, TheLabelZoneReportsItsSizeThenEachBlockButItsLast)
{
    constexpr std::uint32_t kLabelBytes = 34338;
    // The division rounds down: 34338 / 2048 is 16, with 1570 bytes left over. The read therefore
    // takes 17 blocks, and the short last one is the block without a progress entry.
    constexpr std::uint32_t kWholeBlocks = kLabelBytes / 2048;
    Comm().calls.clear();
    ProgressCalls().clear();
    RequestChargeur request = Request(1, 78);
    Ethernet(request, 42424);
    SetLength(request.mutable_zonelabels(), kLabelBytes);
    RespChargeur response;
    EXPECT_EQ(Call(request, &response, 1u << 20), 0);
    std::vector<Progress> progress{{kLabelBytes, 0, 1, 1}};
    progress.insert(progress.end(), kWholeBlocks, Progress{0, 2048, 1, 0});
    EXPECT_EQ(ProgressCalls(), progress);
    EXPECT_EQ(Reads(Comm().calls).size(), kWholeBlocks + 1);
    EXPECT_EQ(response.zonelabels().size(), kLabelBytes);
}

// A block that fails sends the transfer back to its first block, not just to the failed one. Three
// tries of two reads make six reads, and the block at 0x81000 is never reached. The third progress
// field counts the tries 1, 2, 3, and the order ends with 10.
TEST_F(ChargeurTest, FailingBlockRetriesTheWholeSpan)
{
    RequestChargeur request = Request(5, 72);
    Serial(request);
    SetLength(request.mutable_zoneparam(), 3 * 2048);
    Comm().script = [](const CommCall& call, std::uint8_t*) {
        return call.command == kCommReadBase && call.address == 0x80800 ? 1 : 0;
    };
    EXPECT_EQ(Call(request), 10);
    const std::vector<Progress> expected = {{0, 2048, 1, 0}, {0, 2048, 2, 0}, {0, 2048, 3, 0}};
    EXPECT_EQ(ProgressCalls(), expected);
    EXPECT_EQ(Reads(Comm().calls).size(), 6u);
}

// Ethernet writes go in blocks of 2000 bytes. In a three-block table a middle block full of 0xFF
// is not sent, while the first and the last are sent even when they are all 0xFF. Progress still
// counts the skipped block: three blocks give two reports, a single block gives none.
TEST_F(ChargeurTest, EthernetWritesSkipErasedBlocksAfterTheFirst)
{
    struct Case {
        Bytes table;
        std::vector<std::uint32_t> addresses;
        std::size_t progress;
    };
    Bytes sparse = Pattern(6000, 1);
    // Erases exactly the second block, so the skip shows as a missing write at 0x40000 + 2000.
    std::fill(sparse.begin() + 2000, sparse.begin() + 4000, 0xFF);
    const Case cases[] = {
        {sparse, {0x40000, 0x40000 + 4000}, 2},
        {Bytes(2000, 0xFF), {0x40000}, 0},
        {Bytes(6000, 0xFF), {0x40000, 0x40000 + 4000}, 2},
    };
    for (const Case& c : cases) {
        Comm().calls.clear();
        ProgressCalls().clear();
        RequestChargeur request = Request(5, 70);
        Ethernet(request, 4000);
        SetZone(request.mutable_zonetabconf(), c.table);
        EXPECT_EQ(Call(request), 0);
        std::vector<std::uint32_t> addresses;
        for (const CommCall& call : Writes()) {
            addresses.push_back(call.address);
            EXPECT_EQ(call.count, 2000u);
            EXPECT_EQ(call.command, kCommWriteBase);
        }
        EXPECT_EQ(addresses, c.addresses);
        EXPECT_EQ(ProgressCalls(), std::vector<Progress>(c.progress, Progress{0, 2000, 1, 0}));
    }
}

// Driver result 4 on an open or a write becomes 86, 5 on a read becomes 19, and 1 becomes 10. A
// refused read is issued once, while a failed one is issued a second time before the order gives
// up.
TEST_F(ChargeurTest, DriverResultsBecomeLoaderResults)
{
    struct Case {
        const char* name;
        std::uint32_t failingCommand;
        std::int32_t driver;
        std::int32_t result;
        std::size_t readCalls;
    } cases[] = {
        {"open refused", kCommOpen, 4, 86, 0},
        {"open failed", kCommOpen, 1, 10, 0},
        {"single read refused", kCommReadBase, 5, 19, 1},
        {"single read failed", kCommReadBase, 1, 10, 2},
    };
    for (const Case& c : cases) {
        Comm().calls.clear();
        // The double records a call before it asks the script, so reads that the script fails
        // still count in readCalls.
        Comm().script = [c](const CommCall& call, std::uint8_t*) {
            return call.command == c.failingCommand ? c.driver : 0;
        };
        RequestChargeur request = Request(5, 46);
        Serial(request);
        EXPECT_EQ(Call(request), c.result) << c.name;
        EXPECT_EQ(Reads(Comm().calls).size(), c.readCalls) << c.name;
    }
    Comm().script = [](const CommCall& call, std::uint8_t*) { return call.command == kCommWriteBase ? 4 : 0; };
    RequestChargeur run = Request(5, 27);
    Serial(run);
    EXPECT_EQ(Call(run), 86) << "a refused write";
}

// The three orders share state kept between calls: 57 opens the link and leaves it open, 46 reuses
// it, and 58 closes it. Their order matters, so a failed step ends the test through ASSERT instead
// of letting later checks run on a wrong state.
TEST_F(ChargeurTest, EthernetSessionHoldsOneConnection)
{
    RequestChargeur start = Request(5, 57);
    Ethernet(start, 4000);
    SetCmd(start, {4});
    ASSERT_EQ(Call(start), 0);
    // The size is asserted before the entries are indexed, because a shorter list would make the
    // checks below read out of bounds.
    ASSERT_EQ(Comm().calls.size(), 2u);
    EXPECT_EQ(Comm().calls[0].command, kCommOpen);
    EXPECT_EQ(Comm().calls[0].mode, 0u);
    EXPECT_EQ(Comm().calls[0].timeoutMs, 2000u);
    EXPECT_EQ(Comm().calls[1].command, kCommWriteCf);
    EXPECT_EQ(Comm().calls[1].address, 0x300u);
    EXPECT_EQ(Comm().calls[1].written, (Bytes{0, 0x14}));

    // This request sets no link parameters and relies on the held connection. The marker seen by
    // the driver is 4, the value given to the start order.
    RequestChargeur status = Request(5, 46);
    Comm().calls.clear();
    ASSERT_EQ(Call(status), 0);
    ASSERT_EQ(Comm().calls.size(), 1u) << "no open inside a session";
    EXPECT_EQ(Comm().calls[0].holdMarker, 4);

    RequestChargeur end = Request(5, 58);
    SetCmd(end, {4});
    Comm().calls.clear();
    ASSERT_EQ(Call(end), 0);
    ASSERT_EQ(Comm().calls.size(), 2u);
    EXPECT_EQ(Comm().calls[0].command, kCommWriteCf);
    EXPECT_EQ(Comm().calls[0].address, 0x400u);
    // The end of the session is a write without data, where the address alone carries the meaning.
    // It has to precede the close, since it needs the open link.
    EXPECT_EQ(Comm().calls[0].count, 0u);
    EXPECT_EQ(Comm().calls[1].command, kCommClose);
}

// On a serial link the held condition decides what a session order does. Starting again with the
// same condition 4, or ending condition 3, succeeds without any driver call. Only the end for
// condition 4 sends its frame and closes the link.
TEST_F(ChargeurTest, SerialSessionEndsOnlyForItsCondition)
{
    RequestChargeur start = Request(5, 57);
    Serial(start, "COM3", 0);
    SetCmd(start, {4});
    ASSERT_EQ(Call(start), 0);
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0].written, (Bytes{0x14, 0, 0, 0x14}));
    EXPECT_EQ(Writes()[0].holdMarker, 4);

    Comm().calls.clear();
    ASSERT_EQ(Call(start), 0);
    EXPECT_TRUE(Comm().calls.empty()) << "a held condition is kept";

    RequestChargeur otherEnd = Request(5, 58);
    SetCmd(otherEnd, {3});
    ASSERT_EQ(Call(otherEnd), 0);
    EXPECT_TRUE(Comm().calls.empty());

    RequestChargeur end = Request(5, 58);
    SetCmd(end, {4});
    ASSERT_EQ(Call(end), 0);
    // The list was last cleared before the repeated start, so a size of two also proves that the
    // repeated start and the end for condition 3 sent nothing.
    ASSERT_EQ(Comm().calls.size(), 2u);
    EXPECT_EQ(Comm().calls[0].written, (Bytes{0x15, 0}));
    EXPECT_EQ(Comm().calls[1].command, kCommClose);

    Comm().calls.clear();
    RequestChargeur status = Request(5, 46);
    ASSERT_EQ(Call(status), 0);
    EXPECT_EQ(Comm().calls.front().command, kCommOpen) << "the marker was cleared";
}

// Forcing is accepted only between orders 14 and 15. Before order 14 it returns 12 and writes
// nothing. While monitoring holds the link, other orders run without an open or a close and carry
// marker 1.
TEST_F(ChargeurTest, MonitoringHoldsTheLinkWithMarkerOne)
{
    RequestChargeur forcing = Request(5, 21);
    Serial(forcing);
    SetCmd(forcing, {0, 2});
    SetZone(forcing.mutable_binaire2send(), Bytes(8, 1));
    EXPECT_EQ(Call(forcing), 12) << "monitoring not started";
    EXPECT_TRUE(Writes().empty());

    RequestChargeur begin = Request(5, 14);
    ASSERT_EQ(Call(begin), 0);
    EXPECT_EQ(Writes().back().written, (Bytes{4, 0}));
    Comm().calls.clear();
    RequestChargeur status = Request(5, 46);
    ASSERT_EQ(Call(status), 0);
    ASSERT_EQ(Comm().calls.size(), 1u);
    EXPECT_EQ(Comm().calls[0].holdMarker, 1);

    Comm().calls.clear();
    // The second command value is checked before anything is sent: 5 gives 89 with no write, while
    // 1 is accepted and written to 0x10000.
    SetCmd(forcing, {0, 5});
    EXPECT_EQ(Call(forcing), 89);
    EXPECT_TRUE(Writes().empty());
    SetCmd(forcing, {0, 1});
    EXPECT_EQ(Call(forcing), 0);
    EXPECT_EQ(Writes().back().address, 0x10000u);

    Comm().calls.clear();
    RequestChargeur end = Request(5, 15);
    ASSERT_EQ(Call(end), 0);
    // The held link is closed first, and the stop frame is written after that with the marker
    // already back at 0. A change that sends the frame under the old marker would fail here.
    EXPECT_EQ(Comm().calls[0].command, kCommClose);
    EXPECT_EQ(Writes().back().written, (Bytes{0x0A, 0}));
    EXPECT_EQ(Writes().back().holdMarker, 0);
}

// The long timeout of 60000 ms belongs to the kept link state, not to one order. The failed write
// leaves it in place, so a following request without link parameters still uses it. Giving the
// parameters again sets 7000 ms.
TEST_F(ChargeurTest, RaisedTimeoutStaysAfterAFailedWriteUntilNewLinkParameters)
{
    Comm().script = [](const CommCall& call, std::uint8_t*) {
        // Fails only the write to 0x47000002, so the orders that follow succeed with the same
        // script still installed.
        return call.command == kCommWriteCf && call.address == 0x47000002 ? 1 : 0;
    };
    RequestChargeur load = Request(5, 13);
    Ethernet(load, 4000);
    SetZone(load.mutable_zonemetierslot(), Bytes(256, 1));
    SetZone(load.mutable_zonemetier(), Bytes(544, 2));
    EXPECT_EQ(Call(load), 10);
    EXPECT_EQ(Writes().back().timeoutMs, 60000u);

    Comm().calls.clear();
    RequestChargeur bare = Request(5, 46);
    EXPECT_EQ(Call(bare), 0);
    EXPECT_EQ(Comm().calls.back().timeoutMs, 60000u);
    Comm().calls.clear();
    RequestChargeur fresh = Request(5, 46);
    Ethernet(fresh, 4000);
    EXPECT_EQ(Call(fresh), 0);
    EXPECT_EQ(Comm().calls.back().timeoutMs, 7000u);
}

} // namespace
} // namespace loadertest

// Records in zeroed pages: every record given out reads as zero, also when
// its pages were used and freed by an earlier record.
#include "platform/ZeroedPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/LeakChecked.h"

namespace {

using namespace k52::platform;

struct BigRecord {
    unsigned char bytes[31 * 4096 + 123];
};

bool AllZero(const BigRecord& record)
{
    return std::all_of(std::begin(record.bytes), std::end(record.bytes), [](unsigned char b) { return b == 0; });
}

TEST(ZeroedPagesTest, RecordsReadAsZeroEvenWhenMadeOfFreedPages)
{
    struct Case {
        const char* name;
        std::size_t at;  // first byte written before the free
        std::size_t length;
    } cases[] = {
        {"untouched", 0, 0},
        {"first byte", 0, 1},
        {"across a page edge", 4090, 20},
        {"last byte", sizeof(BigRecord) - 1, 1},
        {"every byte", 0, sizeof(BigRecord)},
    };
    for (const Case& c : cases) {
        ZeroedPagesPtr<BigRecord> record = MakeZeroedRecord<BigRecord>();
        ASSERT_TRUE(record) << c.name;
        EXPECT_TRUE(AllZero(*record)) << c.name;
        std::memset(record->bytes + c.at, 0xA5, c.length);
        record.reset();
        // The next record of the size takes the freed pages back.
        ZeroedPagesPtr<BigRecord> again = MakeZeroedRecord<BigRecord>();
        ASSERT_TRUE(again) << c.name;
        EXPECT_TRUE(AllZero(*again)) << c.name;
    }
}

TEST(ZeroedPagesTest, FreedPagesServeOnlyTheirOwnSize)
{
    void* small = AllocateZeroedPages(4096);
    ASSERT_NE(small, nullptr);
    std::memset(small, 0x5A, 4096);
    FreeZeroedPages(small, 4096);
    void* large = AllocateZeroedPages(3 * 4096);
    ASSERT_NE(large, nullptr);
    EXPECT_NE(large, small);
    const auto* bytes = static_cast<const unsigned char*>(large);
    EXPECT_TRUE(std::all_of(bytes, bytes + 3 * 4096, [](unsigned char b) { return b == 0; }));
    FreeZeroedPages(large, 3 * 4096);
    FreeZeroedPages(nullptr, 4096);
    EXPECT_EQ(AllocateZeroedPages(0), nullptr);
}

long PageFaultsSoFar()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Copies out of, into and between records in zeroed pages give every byte,
// and neither read nor write the pages that were never touched: a page read
// takes memory for it as a write does. The records are of a size no other
// test uses, all kept to the end: no freed (touched) pages come back.
// The address sanitizer's shadow memory takes page faults of its own as
// the copies run: there the count says nothing of the pages copied.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPageFaultsCount = false;
#else
constexpr bool kPageFaultsCount = true;
#endif

TEST(ZeroedPagesTest, CopiesTakeOnlyThePagesThatHoldData)
{
    struct FreshRecord {
        unsigned char bytes[29 * 4096 + 7];
    };
    struct Case {
        const char* name;
        std::size_t at;
        std::size_t length;
        unsigned char value;
    } cases[] = {
        {"nothing written", 0, 0, 1},
        {"first byte", 0, 1, 1},
        {"across a page edge", 4090, 20, 7},
        {"last byte", sizeof(FreshRecord) - 1, 1, 9},
        {"a page written with zeros", 8192, 4096, 0},
    };
    auto out = std::make_unique<FreshRecord>();
    std::vector<ZeroedPagesPtr<FreshRecord>> kept;
    const auto fresh = [&kept] {
        kept.push_back(MakeZeroedRecord<FreshRecord>());
        return kept.back().get();
    };
    for (const Case& c : cases) {
        FreshRecord* source = fresh();
        std::memset(source->bytes + c.at, c.value, c.length);

        std::memset(out->bytes, 0xA5, sizeof out->bytes);
        long before = PageFaultsSoFar();
        CopyOutOfZeroedPages(source, out.get(), sizeof(FreshRecord));
        if (kPageFaultsCount) {
            EXPECT_LT(PageFaultsSoFar() - before, 8) << c.name;
        }
        EXPECT_EQ(std::memcmp(out->bytes, source->bytes, sizeof out->bytes), 0) << c.name;

        FreshRecord* copy = fresh();
        before = PageFaultsSoFar();
        CopyBetweenZeroedPages(source, copy, sizeof(FreshRecord));
        if (kPageFaultsCount) {
            EXPECT_LT(PageFaultsSoFar() - before, 8) << c.name;
        }
        EXPECT_EQ(std::memcmp(copy->bytes, source->bytes, sizeof copy->bytes), 0) << c.name;

        // Into zeroed pages from an ordinary record, in memory already.
        FreshRecord* fromOrdinary = fresh();
        before = PageFaultsSoFar();
        CopyIntoZeroedPages(out.get(), fromOrdinary, sizeof(FreshRecord));
        if (kPageFaultsCount) {
            EXPECT_LT(PageFaultsSoFar() - before, 8) << c.name;
        }
        EXPECT_EQ(std::memcmp(fromOrdinary->bytes, source->bytes, sizeof out->bytes), 0) << c.name;

        // Moved out of a working record, which is left zero for its next use.
        FreshRecord* moved = fresh();
        before = PageFaultsSoFar();
        MoveIntoZeroedPages(out.get(), moved, sizeof(FreshRecord));
        EXPECT_LT(PageFaultsSoFar() - before, 8) << c.name;
        EXPECT_EQ(std::memcmp(moved->bytes, source->bytes, sizeof out->bytes), 0) << c.name;
        EXPECT_TRUE(std::all_of(std::begin(out->bytes), std::end(out->bytes), [](unsigned char b) { return b == 0; }))
            << c.name;

        // A working record given up is zeroed where it was written.
        std::memset(out->bytes + c.at, 0xA5, c.length);
        ZeroWrittenParts(out.get(), sizeof(FreshRecord));
        EXPECT_TRUE(std::all_of(std::begin(out->bytes), std::end(out->bytes), [](unsigned char b) { return b == 0; }))
            << c.name;
    }
}

// The exit status of `body` run in a forked child, or -1 when the child did
// not end by itself.
template <typename Body>
int ExitStatusInChild(Body body)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0)
        _exit(body());
    int status = -1;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(ZeroedPagesTest, AForkedChildZeroesThePagesItTouched)
{
    // The parent reads its page map before the fork.
    FreeZeroedPages(AllocateZeroedPages(4096), 4096);
    EXPECT_EQ(ExitStatusInChild([] {
                  // Pages mapped in the child alone: its parent's map knows nothing of them.
                  constexpr std::size_t kSize = 5 * 4096;
                  auto* pages = static_cast<unsigned char*>(AllocateZeroedPages(kSize));
                  if (!pages)
                      return 2;
                  std::memset(pages, 0xA5, kSize);
                  FreeZeroedPages(pages, kSize);
                  const auto* again = static_cast<const unsigned char*>(AllocateZeroedPages(kSize));
                  const bool zero =
                      again == pages && std::all_of(again, again + kSize, [](unsigned char b) { return b == 0; });
                  return zero ? 0 : 1;
              }),
              0);
}

TEST(ZeroedPagesTest, AtTheProgramsEndFreedPagesAreLeftAsTheyAreYetRecordsStillReadZero)
{
    // In a child of its own: the pool of this process stays as it is.
    EXPECT_EQ(ExitStatusInChild([] {
                  constexpr std::size_t kSize = 5 * 4096;
                  auto* pages = static_cast<unsigned char*>(AllocateZeroedPages(kSize));
                  if (!pages)
                      return 2;
                  BeginProgramEnd();
                  std::memset(pages + 4090, 0xA5, 20);
                  FreeZeroedPages(pages, kSize);
                  // Not zeroed at the free: the pages stay mapped, as written,
                  // for the system to take back with the process.
                  const bool leftAsWritten = pages[4090] == 0xA5 && pages[4109] == 0xA5;
                  // A record made of them again is zeroed when given out.
                  const auto* again = static_cast<const unsigned char*>(AllocateZeroedPages(kSize));
                  const bool zero =
                      again == pages && std::all_of(again, again + kSize, [](unsigned char b) { return b == 0; });
                  return leftAsWritten && zero ? 0 : 1;
              }),
              0);
}

#ifdef K52_LEAK_CHECKED
struct Holder {
    unsigned char before[5 * 4096];
    void* held;
};

// The block's address is left nowhere but in the record: not in this
// function's frame nor in a register the caller keeps.
[[gnu::noinline]] void HoldOnlyThere(Holder& record)
{
    record.held = std::malloc(48);
}

[[gnu::noinline]] void OverwriteTheStack()
{
    volatile unsigned char scratch[4096];
    for (unsigned char& byte : const_cast<unsigned char(&)[4096]>(scratch))
        byte = 0;
}

// A record in zeroed pages may hold the only pointer to a heap block (a
// block's record holds its cells): while the record lives, that block is no
// leak.
TEST(ZeroedPagesTest, HeapBlocksHeldOnlyByALiveRecordAreNoLeak)
{
    ZeroedPagesPtr<Holder> record = MakeZeroedRecord<Holder>();
    HoldOnlyThere(*record);
    OverwriteTheStack();
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    std::free(record->held);
}
#endif

}  // namespace

// The heap prepared for start-up: grown by its reserve, marked for huge
// pages, and serving allocations of a few megabytes itself. Each case runs in
// a child process: the preparation changes the allocator for good.
#include "platform/StartupHeap.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct HeapArea {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool hugePages = false;  // some part of it is marked for them
};

// The heap's span in the memory map (a part marked for huge pages is an
// area of its own) and whether a part is marked.
HeapArea ReadHeapArea()
{
    std::ifstream maps("/proc/self/smaps");
    HeapArea heap;
    bool inHeap = false;
    for (std::string line; std::getline(maps, line);) {
        const bool areaLine = line.find(" rw-p ") != std::string::npos || line.find(" r--p ") != std::string::npos ||
                              line.find(" r-xp ") != std::string::npos || line.find(" ---p ") != std::string::npos;
        if (areaLine)
            inHeap = line.find("[heap]") != std::string::npos;
        if (areaLine && inHeap) {
            std::istringstream range(line);
            std::uintptr_t start = 0, end = 0;
            char dash = 0;
            range >> std::hex >> start >> dash >> end;
            heap.start = heap.start ? std::min(heap.start, start) : start;
            heap.end = std::max(heap.end, end);
        } else if (inHeap && line.rfind("VmFlags:", 0) == 0 && line.find(" hg") != std::string::npos) {
            heap.hugePages = true;
        }
    }
    return heap;
}

bool HasHugePages()
{
    std::ifstream size("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
    std::uintptr_t bytes = 0;
    return static_cast<bool>(size >> bytes) && bytes > 0;
}

// A child's answer: the address space above its heap is taken.
constexpr int kHeapCannotGrow = 77;

// Runs `body` in a fresh run of this program, whose heap is a starting
// program's whatever earlier cases of this process did to theirs: the child
// runs only the current case, which calls `body` at once and exits with its
// code, the first check that failed.
int InChild(int (*body)())
{
    constexpr const char* kFreshChild = "K52_STARTUP_HEAP_CHILD";
    if (std::getenv(kFreshChild))
        _exit(body());
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + '.' + info->name();
    const pid_t child = fork();
    if (child == 0) {
        setenv(kFreshChild, "1", 1);
        execl("/proc/self/exe", "platform_tests", filter.c_str(), static_cast<char*>(nullptr));
        _exit(101);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(StartupHeapTest, TheHeapGrowsByItsReserveMarkedForHugePagesAndKeepsMegabyteAllocations)
{
    if (!HasHugePages())
        GTEST_SKIP() << "no huge pages on this system";
#if defined(__SANITIZE_ADDRESS__)
    // The preparation rightly declines there: the C library's heap serves no allocation.
    GTEST_SKIP() << "the address sanitizer's allocator serves malloc, not the C library's heap";
#endif
    const int failed = InChild([]() -> int {
        constexpr std::size_t kReserve = 16 << 20;
        // What the test program freed before (a large free end of the heap
        // makes the preparation decline) goes back to the system first.
        malloc_trim(0);
        // Where a mapping sits right above the heap, it cannot grow in place
        // and the preparation rightly declines: nothing to check then.
        if (sbrk(2 * kReserve) == reinterpret_cast<void*>(-1))
            return kHeapCannotGrow;
        sbrk(-static_cast<std::intptr_t>(2 * kReserve));
        if (!k52::platform::PrepareHeapForStartUp(kReserve))
            return 1;
        const HeapArea heap = ReadHeapArea();
        if (heap.end - heap.start < kReserve)
            return 2;
        if (!heap.hugePages)
            return 3;
        // A megabyte comes from the heap, whole and usable, and goes back to it.
        auto* block = static_cast<unsigned char*>(std::malloc(1 << 20));
        if (!block)
            return 4;
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        if (at < heap.start || at >= heap.end)
            return 5;
        std::memset(block, 0x5A, 1 << 20);
        const bool whole = block[0] == 0x5A && block[(1 << 20) - 1] == 0x5A;
        std::free(block);
        return whole ? 0 : 6;
    });
    if (failed == kHeapCannotGrow)
        GTEST_SKIP() << "the heap cannot grow in place in this process";
    EXPECT_EQ(failed, 0);
}

TEST(StartupHeapTest, AReserveBelowOneHugePageChangesNothing)
{
    if (!HasHugePages())
        GTEST_SKIP() << "no huge pages on this system";
    const int failed = InChild([]() -> int {
        const HeapArea before = ReadHeapArea();
        if (k52::platform::PrepareHeapForStartUp(4096))
            return 1;
        const HeapArea after = ReadHeapArea();
        return after.end == before.end && !after.hugePages ? 0 : 2;
    });
    EXPECT_EQ(failed, 0);
}

}  // namespace

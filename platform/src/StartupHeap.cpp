#include "platform/StartupHeap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace k52::platform {
namespace {

// Below this size an allocation comes from the heap; the C library's own
// threshold starts at 128 KB.
constexpr int kHeapAllocationsUpTo = 4 << 20;

// The size of a huge page of anonymous memory, 0 when the system has none.
std::uintptr_t HugePageSize()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
    std::uintptr_t size = 0;
    return file >> size ? size : 0;
}

}  // namespace

bool PrepareHeapForStartUp(std::size_t reserve)
{
#if defined(__GLIBC__)
    const std::uintptr_t huge = HugePageSize();
    if (huge == 0 || (huge & (huge - 1)) != 0 || reserve < huge || reserve > (std::size_t{1} << 30))
        return false;
    // One allocation larger than the free end of the heap makes it grow, by
    // the reserve on top.
    const std::size_t freeEnd = mallinfo2().keepcost;
    if (freeEnd >= kHeapAllocationsUpTo / 2)
        return false;
    if (mallopt(M_TOP_PAD, static_cast<int>(reserve)) != 1 || mallopt(M_MMAP_THRESHOLD, kHeapAllocationsUpTo) != 1)
        return false;
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Larger than any chunk a starting program holds free (those would serve
    // a small request without growing the heap), below the mapping threshold.
    void* volatile growth = std::malloc(std::max<std::size_t>(freeEnd + 4096, kHeapAllocationsUpTo / 2));
    // Its return may trim the heap's end back to the reserve: measured after.
    std::free(growth);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t start = (before + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = after & ~(huge - 1);
    return end > start && madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) == 0;
#else
    (void)reserve;
    return false;
#endif
}

}  // namespace k52::platform

#include "platform/ZeroedPages.h"

#include "platform/NeverDestroyed.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/LeakChecked.h"

namespace k52::platform {
namespace {

// Freed pages kept per process; beyond this many, pages go back to the system.
constexpr std::size_t kKeptAtMost = 256;
constexpr std::uint64_t kPresent = std::uint64_t{1} << 63;
constexpr std::uint64_t kSwapped = std::uint64_t{1} << 62;

std::size_t PageSize()
{
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// The process's page map, opened once per process (a forked child opens its
// own: the one it inherits describes its parent); -1 when it cannot be read.
// Its state lives in static storage and is never destroyed, so that static
// destructors may still read it; ClosePageMap gives the descriptor back.
struct PageMapState {
    std::mutex lock;
    int map = -1;
    pid_t owner = 0;
};

PageMapState& PageMapHolder()
{
    return NeverDestroyed<PageMapState>();
}

int PageMap()
{
    PageMapState& state = PageMapHolder();
    const std::lock_guard guard(state.lock);
    const pid_t self = getpid();
    if (state.owner != self) {
        if (state.map >= 0)
            close(state.map);
        state.map = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
        state.owner = self;
    }
    return state.map;
}

void ClosePageMap()
{
    PageMapState& state = PageMapHolder();
    const std::lock_guard guard(state.lock);
    if (state.map >= 0 && state.owner == getpid())
        close(state.map);
    state.map = -1;
    state.owner = 0;
}

// Which pages of a block from AllocateZeroedPages were ever touched (hold
// memory, present or swapped out), by the page map; empty when it cannot be
// read. A page never touched is zero.
std::vector<bool> TouchedPages(const void* pages, std::size_t size)
{
    const std::size_t pageSize = PageSize();
    const std::size_t count = (size + pageSize - 1) / pageSize;
    std::vector<std::uint64_t> entries(count);
    const int map = PageMap();
    const auto first = reinterpret_cast<std::uintptr_t>(pages) / pageSize;
    const auto wanted = static_cast<ssize_t>(count * sizeof(std::uint64_t));
    if (map < 0 || pread(map, entries.data(), static_cast<std::size_t>(wanted),
                         static_cast<off_t>(first * sizeof(std::uint64_t))) != wanted)
        return {};
    std::vector<bool> touched(count);
    for (std::size_t i = 0; i < count; ++i)
        touched[i] = (entries[i] & (kPresent | kSwapped)) != 0;
    return touched;
}

// Calls visit(offset, length, touched) for each page of a block from
// AllocateZeroedPages; false, visiting nothing, without the page map.
template <typename Visit>
bool VisitPages(const void* pages, std::size_t size, Visit visit)
{
    const std::vector<bool> touched = TouchedPages(pages, size);
    if (touched.empty())
        return false;
    const std::size_t pageSize = PageSize();
    for (std::size_t i = 0; i < touched.size(); ++i)
        visit(i * pageSize, std::min(pageSize, size - i * pageSize), touched[i]);
    return true;
}

// Zeroes every page of the block that was ever written; pages never touched
// are zero already and stay untouched (without the page map every page is
// zeroed).
void ZeroTouchedPages(void* pages, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(pages);
    const bool known = VisitPages(pages, size, [bytes](std::size_t offset, std::size_t length, bool touched) {
        if (touched)
            std::memset(bytes + offset, 0, length);
    });
    if (!known)
        std::memset(pages, 0, size);
}

bool IsAllZero(const unsigned char* bytes, std::size_t size)
{
    return size == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, size - 1) == 0);
}

// Calls visit(offset, length) for each part of a block that lies in one page
// of the memory at `at`, in order.
template <typename Visit>
void VisitPagesOf(const void* at, std::size_t size, Visit visit)
{
    const std::size_t pageSize = PageSize();
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    std::size_t offset = 0;
    while (offset < size) {
        const std::size_t pageEnd = (start + offset) / pageSize * pageSize + pageSize - start;
        const std::size_t end = std::min(size, pageEnd);
        visit(offset, end - offset);
        offset = end;
    }
}

struct KeptPages {
    void* pages;
    std::size_t size;
    bool written;  // freed once the program's end began: not zeroed yet
};

class PagePool {
public:
    void* Take(std::size_t size)
    {
        KeptPages taken{};
        {
            const std::lock_guard lock(m_lock);
            for (std::size_t i = m_count; i-- > 0;) {
                if (m_kept[i].size == size) {
                    taken = m_kept[i];
                    std::copy(m_kept.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                              m_kept.begin() + static_cast<std::ptrdiff_t>(m_count), m_kept.begin() + static_cast<std::ptrdiff_t>(i));
                    --m_count;
                    break;
                }
            }
        }
        if (taken.written)
            ZeroTouchedPages(taken.pages, taken.size);
        return taken.pages;
    }

    bool Keep(void* pages, std::size_t size)
    {
        {
            const std::lock_guard lock(m_lock);
            if (m_closed || m_count >= kKeptAtMost)
                return false;
            if (m_ending) {
                m_kept[m_count++] = {pages, size, true};
                return true;
            }
        }
        ZeroTouchedPages(pages, size);
        const std::lock_guard lock(m_lock);
        if (m_closed || m_count >= kKeptAtMost)
            return false;
        m_kept[m_count++] = {pages, size, false};
        return true;
    }

    // From the program's end on, freed blocks are kept unzeroed, and Close
    // leaves the kept ones to the system.
    void End()
    {
        const std::lock_guard lock(m_lock);
        m_ending = true;
    }

    // Gives every kept block back to the system; blocks freed afterwards go
    // back at once. Once the program's end began, the process is about to
    // go and the system takes every page back with it, at once: unmapping
    // block by block (each a shootdown of the other threads' mappings) would
    // only delay that.
    void Close()
    {
        const std::lock_guard lock(m_lock);
        m_closed = true;
        if (!m_ending) {
            for (std::size_t i = 0; i < m_count; ++i)
                munmap(m_kept[i].pages, m_kept[i].size);
        }
        m_count = 0;
    }

private:
    std::mutex m_lock;
    // A fixed table, not a container on the heap: nothing of the pool is lost
    // when the code holding it is unloaded.
    std::array<KeptPages, kKeptAtMost> m_kept{};
    std::size_t m_count = 0;
    bool m_closed = false;
    bool m_ending = false;
};

// Never destroyed: records may be freed by static destructors at exit, and
// then go straight back to the system.
PagePool& Pool()
{
    return NeverDestroyed<PagePool>();
}

// A plug-in library links its own copy of this code, with its own pool and
// page map: when the library is unloaded (or the program ends) both go back
// to the system, or every load of a library would lose the kept pages and a
// descriptor for good.
struct PoolCloser {
    ~PoolCloser()
    {
        Pool().Close();
        ClosePageMap();
    }
};
const PoolCloser g_poolCloser;

}  // namespace

namespace {

// A record in these pages may hold the only pointers to blocks on the heap:
// the leak checker, which reads the heap, the stacks and the globals, is
// told to read the pages of a live record too.
void* Registered(void* pages, [[maybe_unused]] std::size_t size)
{
#ifdef K52_LEAK_CHECKED
    if (pages)
        __lsan_register_root_region(pages, size);
#endif
    return pages;
}

}  // namespace

void* AllocateZeroedPages(std::size_t size)
{
    if (size == 0)
        return nullptr;
    if (void* kept = Pool().Take(size))
        return Registered(kept, size);
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return Registered(pages == MAP_FAILED ? nullptr : pages, size);
}

void BeginProgramEnd()
{
    Pool().End();
}

bool VisitTouchedPages(const void* pages, std::size_t size,
                       const std::function<void(std::size_t offset, std::size_t length)>& visit)
{
    return VisitPages(pages, size, [&visit](std::size_t offset, std::size_t length, bool touched) {
        if (touched)
            visit(offset, length);
    });
}

void CopyIntoZeroedPages(const void* from, void* to, std::size_t size)
{
    const auto* source = static_cast<const unsigned char*>(from);
    auto* target = static_cast<unsigned char*>(to);
    VisitPagesOf(to, size, [&](std::size_t offset, std::size_t length) {
        if (!IsAllZero(source + offset, length))
            std::memcpy(target + offset, source + offset, length);
    });
}

void MoveIntoZeroedPages(void* from, void* to, std::size_t size)
{
    auto* source = static_cast<unsigned char*>(from);
    auto* target = static_cast<unsigned char*>(to);
    VisitPagesOf(to, size, [&](std::size_t offset, std::size_t length) {
        if (IsAllZero(source + offset, length))
            return;
        std::memcpy(target + offset, source + offset, length);
        std::memset(source + offset, 0, length);
    });
}

void ZeroWrittenParts(void* block, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(block);
    VisitPagesOf(block, size, [&](std::size_t offset, std::size_t length) {
        if (!IsAllZero(bytes + offset, length))
            std::memset(bytes + offset, 0, length);
    });
}

void CopyOutOfZeroedPages(const void* from, void* to, std::size_t size)
{
    const auto* source = static_cast<const unsigned char*>(from);
    auto* target = static_cast<unsigned char*>(to);
    const bool known = VisitPages(from, size, [source, target](std::size_t offset, std::size_t length, bool touched) {
        if (touched)
            std::memcpy(target + offset, source + offset, length);
        else
            std::memset(target + offset, 0, length);
    });
    if (!known)
        std::memcpy(to, from, size);
}

void CopyBetweenZeroedPages(const void* from, void* to, std::size_t size)
{
    const auto* source = static_cast<const unsigned char*>(from);
    auto* target = static_cast<unsigned char*>(to);
    const bool known = VisitPages(from, size, [source, target](std::size_t offset, std::size_t length, bool touched) {
        if (touched && !IsAllZero(source + offset, length))
            std::memcpy(target + offset, source + offset, length);
    });
    if (!known)
        CopyIntoZeroedPages(from, to, size);
}

void FreeZeroedPages(void* pages, std::size_t size)
{
    if (!pages || size == 0)
        return;
#ifdef K52_LEAK_CHECKED
    __lsan_unregister_root_region(pages, size);
#endif
    if (!Pool().Keep(pages, size))
        munmap(pages, size);
}

}  // namespace k52::platform

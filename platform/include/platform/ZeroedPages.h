// Large records in pages of their own, zero until written. A zeroing
// allocation writes every page at once; here a page is only touched (and
// only then takes memory) when its part of the record is first used, which
// for the fixed-size records sized for the largest case is a small part.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <type_traits>

namespace k52::platform {

// Zeroed pages holding at least `size` bytes; nullptr when they cannot be had.
inline void* AllocateZeroedPages(std::size_t size)
{
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}

inline void FreeZeroedPages(void* pages, std::size_t size)
{
    if (pages)
        munmap(pages, size);
}

template <typename Record>
struct ZeroedPagesDeleter {
    void operator()(Record* record) const { FreeZeroedPages(record, sizeof(Record)); }
};

template <typename Record>
using ZeroedPagesPtr = std::unique_ptr<Record, ZeroedPagesDeleter<Record>>;

// A record whose every byte is zero, as value-initialisation gives it;
// throws std::bad_alloc as `new` does.
template <typename Record>
ZeroedPagesPtr<Record> MakeZeroedRecord()
{
    static_assert(std::is_trivially_default_constructible_v<Record> && std::is_trivially_destructible_v<Record>,
                  "only plain records are made of zeroed pages");
    void* pages = AllocateZeroedPages(sizeof(Record));
    if (!pages)
        throw std::bad_alloc();
    return ZeroedPagesPtr<Record>(static_cast<Record*>(pages));
}

}  // namespace k52::platform

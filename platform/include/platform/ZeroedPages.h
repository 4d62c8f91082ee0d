// Large records in pages of their own, zero until written. A zeroing
// allocation writes every page at once; here a page is only touched (and
// only then takes memory) when its part of the record is first used, which
// for the fixed-size records sized for the largest case is a small part.
// Freed pages are kept for the next record of the same size, the pages it
// touched zeroed again: giving them back to the system on every free costs
// more than keeping them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>

namespace k52::platform {

// Zeroed pages holding at least `size` bytes; nullptr when they cannot be had.
void* AllocateZeroedPages(std::size_t size);
// Pages from AllocateZeroedPages with the same `size`; null is ignored.
void FreeZeroedPages(void* pages, std::size_t size);
// For the program's end: pages freed from now on are kept as they are, not
// zeroed for records that will most likely never come (a block given out
// again is zeroed first), and the kept pages go back to the system with the
// process, all at once, rather than block by block at exit.
void BeginProgramEnd();
// Calls visit(offset, length) for each page of a block from
// AllocateZeroedPages that was ever touched; every other page is zero and is
// best left unread. False, visiting nothing, when that cannot be known.
bool VisitTouchedPages(const void* pages, std::size_t size,
                       const std::function<void(std::size_t offset, std::size_t length)>& visit);
// Copies `size` bytes into `to`, known to be zero, leaving every page of
// `to` alone whose bytes would stay zero: such a page is never touched.
void CopyIntoZeroedPages(const void* from, void* to, std::size_t size);
// The same copy from a working record kept zero between its uses: every
// part of `from` that held data is zeroed again once copied, the rest of it
// neither read twice nor written.
void MoveIntoZeroedPages(void* from, void* to, std::size_t size);
// Zeroes the parts of `block` that hold data, writing nothing where it is
// zero already.
void ZeroWrittenParts(void* block, std::size_t size);
// Copies a block from AllocateZeroedPages into any `to`, every byte of it:
// pages of `from` never touched are zero and are not read (reading a page
// takes memory for it as writing does).
void CopyOutOfZeroedPages(const void* from, void* to, std::size_t size);
// Copies between two blocks from AllocateZeroedPages, `to` still zero:
// only touched pages of `from` are read, only non-zero ones written.
void CopyBetweenZeroedPages(const void* from, void* to, std::size_t size);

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

// A copy, in zeroed pages, of a record in ordinary memory: only the pages
// that hold a non-zero byte are written.
template <typename Record>
ZeroedPagesPtr<Record> ZeroedCopyOf(const Record& record)
{
    ZeroedPagesPtr<Record> copy = MakeZeroedRecord<Record>();
    CopyIntoZeroedPages(&record, copy.get(), sizeof(Record));
    return copy;
}

// A copy, in zeroed pages, of a record that is itself in zeroed pages: only
// the pages that hold data are read and written.
template <typename Record>
ZeroedPagesPtr<Record> CopyZeroedRecord(const Record& record)
{
    ZeroedPagesPtr<Record> copy = MakeZeroedRecord<Record>();
    CopyBetweenZeroedPages(&record, copy.get(), sizeof(Record));
    return copy;
}

}  // namespace k52::platform

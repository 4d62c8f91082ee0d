#include "fct/FctBaseFonction.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ZeroedPages.h"

namespace {

constexpr std::size_t kPageSize = 4096;

struct FreeRecord {
    void operator()(BlockModelRecord* record) const { std::free(record); }
};

// The record a model source writes into, one per thread, kept for the
// next fill: it stays in memory, so writing it costs no page faults.
BlockModelRecord* ScratchRecord()
{
    thread_local std::unique_ptr<BlockModelRecord, FreeRecord> scratch;
    if (!scratch)
        scratch.reset(static_cast<BlockModelRecord*>(std::malloc(sizeof(BlockModelRecord))));
    return scratch.get();
}

bool IsAllZero(const unsigned char* bytes, std::size_t size)
{
    return size == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, size - 1) == 0);
}

// Copies `from` into the zeroed `to`, skipping every page of `to` whose
// bytes would stay zero: such pages are never touched. Most of a record is
// the unused end of its parameter table.
void CopyIntoZeroed(const unsigned char* from, unsigned char* to, std::size_t size)
{
    const auto start = reinterpret_cast<std::uintptr_t>(to);
    std::size_t offset = 0;
    while (offset < size) {
        const std::size_t pageEnd = (start + offset) / kPageSize * kPageSize + kPageSize - start;
        const std::size_t end = std::min(size, pageEnd);
        if (!IsAllZero(from + offset, end - offset))
            std::memcpy(to + offset, from + offset, end - offset);
        offset = end;
    }
}

}  // namespace

// Pages of its own, zero until written: a zeroing allocation would touch
// every page of the record, most of which no model uses.
BlockModelRecord* AllocateModelRecord()
{
    return static_cast<BlockModelRecord*>(k52::platform::AllocateZeroedPages(sizeof(BlockModelRecord)));
}

bool FillModelRecord(std::uint16_t type, BlockModelRecord* record)
{
    IFctModelSource* source = GetFctModelSource();
    BlockModelRecord* scratch = ScratchRecord();
    if (!record || !source || !scratch)
        return false;
    // What a source leaves unwritten stays zero, as in a fresh record.
    std::memset(scratch, 0, sizeof *scratch);
    // A record from a plug-in library is outside data.
    if (source->GetModele(type, scratch) != 1 || !SanitizeModelRecord(*scratch))
        return false;
    CopyIntoZeroed(reinterpret_cast<const unsigned char*>(scratch), reinterpret_cast<unsigned char*>(record),
                   sizeof *record);
    return true;
}

void FreeModelRecord(BlockModelRecord*& record)
{
    k52::platform::FreeZeroedPages(record, sizeof(BlockModelRecord));
    record = nullptr;
}

#include "fct/FctBaseFonction.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ZeroedPages.h"

namespace {

struct FreeRecord {
    void operator()(BlockModelRecord* record) const { std::free(record); }
};

}  // namespace

BlockModelRecord* ModelScratchRecord()
{
    thread_local std::unique_ptr<BlockModelRecord, FreeRecord> scratch;
    if (!scratch)
        scratch.reset(static_cast<BlockModelRecord*>(std::malloc(sizeof(BlockModelRecord))));
    return scratch.get();
}

namespace {

// The working record of FillModelRecord, one per thread: zero between uses.
BlockModelRecord* ZeroScratchRecord()
{
    thread_local std::unique_ptr<BlockModelRecord, FreeRecord> scratch;
    if (!scratch)
        scratch.reset(static_cast<BlockModelRecord*>(std::calloc(1, sizeof(BlockModelRecord))));
    return scratch.get();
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
    BlockModelRecord* scratch = ZeroScratchRecord();
    if (!record || !source || !scratch)
        return false;
    // What a source leaves unwritten stays zero, as in a fresh record: the
    // record is zero before each use, and only what a source wrote into it is
    // zeroed again after (whatever the outcome), not the whole record each time.
    struct ZeroAgain {
        BlockModelRecord* scratch;
        bool moved = false;
        ~ZeroAgain()
        {
            if (!moved)
                k52::platform::ZeroWrittenParts(scratch, sizeof *scratch);
        }
    } zeroAgain{scratch};
    // A record from a plug-in library is outside data.
    if (source->GetModele(type, scratch) != 1 || !SanitizeModelRecord(*scratch))
        return false;
    k52::platform::MoveIntoZeroedPages(scratch, record, sizeof *record);
    zeroAgain.moved = true;
    return true;
}

std::optional<FctPinCounts> ReadModelPinCounts(std::uint16_t type)
{
    IFctModelSource* source = GetFctModelSource();
    BlockModelRecord* record = ModelScratchRecord();
    if (!source || !record)
        return std::nullopt;
    // Only the record's head is read: it starts zero, as a fresh record
    // would, whatever the source leaves unwritten there. The rest is the
    // source's to write whole or not, and is never read.
    constexpr std::size_t kHead = offsetof(BlockModelRecord, parameterCount) + sizeof record->parameterCount;
    static_assert(offsetof(BlockModelRecord, inputCount) < kHead && offsetof(BlockModelRecord, outputCount) < kHead &&
                  offsetof(BlockModelRecord, psCount) < kHead);
    std::memset(record, 0, kHead);
    // The same check as a record filled for a block, on the fields it reads.
    if (source->GetModele(type, record) != 1 || !IsModelRecordUsable(*record))
        return std::nullopt;
    return FctPinCounts{record->inputCount, record->outputCount, record->psCount};
}

void FreeModelRecord(BlockModelRecord*& record)
{
    k52::platform::FreeZeroedPages(record, sizeof(BlockModelRecord));
    record = nullptr;
}

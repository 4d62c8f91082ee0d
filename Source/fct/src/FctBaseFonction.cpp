#include "fct/FctBaseFonction.h"

#include <algorithm>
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

// Pages of its own, zero until written: a zeroing allocation would touch
// every page of the record, most of which no model uses.
BlockModelRecord* AllocateModelRecord()
{
    return static_cast<BlockModelRecord*>(k52::platform::AllocateZeroedPages(sizeof(BlockModelRecord)));
}

bool FillModelRecord(std::uint16_t type, BlockModelRecord* record)
{
    IFctModelSource* source = GetFctModelSource();
    BlockModelRecord* scratch = ModelScratchRecord();
    if (!record || !source || !scratch)
        return false;
    // What a source leaves unwritten stays zero, as in a fresh record.
    std::memset(scratch, 0, sizeof *scratch);
    // A record from a plug-in library is outside data.
    if (source->GetModele(type, scratch) != 1 || !SanitizeModelRecord(*scratch))
        return false;
    k52::platform::CopyIntoZeroedPages(scratch, record, sizeof *record);
    return true;
}

void FreeModelRecord(BlockModelRecord*& record)
{
    k52::platform::FreeZeroedPages(record, sizeof(BlockModelRecord));
    record = nullptr;
}

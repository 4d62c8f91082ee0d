#include "fct/FctBaseFonction.h"

#include <cstdlib>

BlockModelRecord* AllocateModelRecord()
{
    return static_cast<BlockModelRecord*>(std::calloc(1, sizeof(BlockModelRecord)));
}

bool FillModelRecord(std::uint16_t type, BlockModelRecord* record)
{
    IFctModelSource* source = GetFctModelSource();
    if (!record || !source || source->GetModele(type, record) != 1)
        return false;
    // A record from a plug-in library is outside data.
    return SanitizeModelRecord(*record);
}

void FreeModelRecord(BlockModelRecord*& record)
{
    std::free(record);
    record = nullptr;
}

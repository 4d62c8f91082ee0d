/*
 * Reads and stores block models through the model library, fetched from the holder on each call;
 * both methods return 0 when the holder or library is absent.
 */
#include "app/ModelLibrarySource.h"

#include "dll/DllDC41.h"
#include "dll/DllGestDll.h"

int CModelLibrarySource::GetModele(std::uint16_t type, BlockModelRecord* buffer)
{
    CDllGestDll* holder = GetGestDll();
    CDllDC41* library = holder ? holder->GetDllModele() : nullptr;
    return library ? library->GetModele(type, buffer) : 0;
}

// Returns 1 only when RemoveModele and then AddModele both give nonzero; a zero from the removal
// skips the addition.
int CModelLibrarySource::AddModele(const BlockModelRecord* record)
{
    CDllGestDll* holder = GetGestDll();
    CDllDC41* library = holder ? holder->GetDllModele() : nullptr;
    if (!library || !record)
        return 0;
    // A library loaded again replaces its model.
    return library->RemoveModele(record->typeCode, record) && library->AddModele(record->typeCode, record) ? 1 : 0;
}

#include "app/ModelLibrarySource.h"

#include "dll/DllDC41.h"
#include "dll/DllGestDll.h"

int CModelLibrarySource::GetModele(std::uint16_t type, BlockModelRecord* buffer)
{
    CDllGestDll* holder = GetGestDll();
    CDllDC41* library = holder ? holder->GetDllModele() : nullptr;
    return library ? library->GetModele(type, buffer) : 0;
}

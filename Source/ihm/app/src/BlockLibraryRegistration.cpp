/*
 * Registers the block creators and the model source for as long as the object lives; the standard
 * blocks go first so that later registrations can replace theirs.
 */
#include "app/BlockLibraryRegistration.h"

#include "app/ModelLibrarySource.h"
#include "fct/FctBlockTypes.h"
#include "fct/FctGestFonction.h"
#include "fct/FctMetier.h"

namespace {
CModelLibrarySource g_modelSource;
}

CBlockLibraryRegistration::CBlockLibraryRegistration()
{
    RegisterStandardBlocks();
    // The plug-in creators replace the loader's generic one for plug-in blocks.
    CFctGestFonction::RegisterLoaderCreators();
    RegisterMetierCreators();
    SetFctModelSource(&g_modelSource);
}

CBlockLibraryRegistration::~CBlockLibraryRegistration()
{
    // A source that someone else has set in the meantime stays in place.
    if (GetFctModelSource() == &g_modelSource)
        SetFctModelSource(nullptr);
}

/*
 * Returns the load context, subscriber lists, object creators and id counter to their starting
 * state.
 */
#include "base/BaseProcess.h"

#include "base/BaseAbonne.h"
#include "base/BaseLoader.h"
#include "base/BaseObjet.h"

void ResetBaseProcessState()
{
    ResetLoadContextForTests();
    DeleteAllListsAbonne();
    ClearObjectCreators();
    ResetObjectIdsForTests();
}

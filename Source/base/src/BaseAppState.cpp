/*
 * Keeps one application state pointer for everyone; without it the user folder is empty.
 */
#include "base/BaseAppState.h"

namespace {
IBaseAppState* g_state = nullptr;
}

void SetBaseAppState(IBaseAppState* state)
{
    g_state = state;
}

IBaseAppState* GetBaseAppState()
{
    return g_state;
}

QString GetUserFolder()
{
    return g_state ? g_state->GetUserFolder() : QString();
}

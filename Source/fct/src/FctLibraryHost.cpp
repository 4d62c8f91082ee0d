/*
 * Keeps one shared host pointer, null until set, and never deletes it.
 */
#include "fct/FctLibraryHost.h"

namespace {
IFctLibraryHost* g_libraryHost = nullptr;
}

void SetFctLibraryHost(IFctLibraryHost* host)
{
    g_libraryHost = host;
}

IFctLibraryHost* GetFctLibraryHost()
{
    return g_libraryHost;
}

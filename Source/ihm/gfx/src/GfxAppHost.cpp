/*
 * Holds one process-wide host pointer, null until set and never deleted here.
 */
#include "gfx/GfxAppHost.h"

namespace {
IGfxAppHost* g_host = nullptr;
}

IGfxAppHost* GetGfxAppHost()
{
    return g_host;
}

void SetGfxAppHost(IGfxAppHost* host)
{
    g_host = host;
}

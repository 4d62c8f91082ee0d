/*
 * Keeps one program-wide copy of the document services and hands out its loader.
 */
#include "doc/DocHosts.h"

namespace {
DocServices g_services;
}

void SetDocServices(const DocServices& services)
{
    g_services = services;
}

const DocServices& GetDocServices()
{
    return g_services;
}

IDocLoaderBridge* GetCurrentDllChargeur()
{
    return g_services.loader;
}

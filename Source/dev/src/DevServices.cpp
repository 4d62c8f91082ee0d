#include "dev/DevServices.h"

namespace {
IDevModelLibrary* g_modelLibrary = nullptr;
IDevDocumentHost* g_documentHost = nullptr;
IDevUserHost* g_userHost = nullptr;
CDevCatalogue* g_catalogue = nullptr;
}  // namespace

void SetDevModelLibrary(IDevModelLibrary* library) { g_modelLibrary = library; }
IDevModelLibrary* GetDevModelLibrary() { return g_modelLibrary; }
void SetDevDocumentHost(IDevDocumentHost* host) { g_documentHost = host; }
IDevDocumentHost* GetDevDocumentHost() { return g_documentHost; }
void SetDevUserHost(IDevUserHost* host) { g_userHost = host; }
IDevUserHost* GetDevUserHost() { return g_userHost; }
CDevCatalogue* GetDevCatalogue() { return g_catalogue; }
void SetDevCatalogue(CDevCatalogue* catalogue) { g_catalogue = catalogue; }

/*
 * Keeps process-wide access points for device code: hosts, libraries and two settings are
 * registered through setters and fetched through getters, with no other logic.
 */
#include "dev/DevServices.h"

namespace {
// The pointers are borrowed: a setter replaces the value without deleting the old one, so a
// registered object must outlive its use. Until a setter has run, the getter returns nullptr.
IDevModelLibrary* g_modelLibrary = nullptr;
IDevDocumentHost* g_documentHost = nullptr;
IDevUserHost* g_userHost = nullptr;
CDevCatalogue* g_catalogue = nullptr;
IDevPluginLibraries* g_plugins = nullptr;
unsigned g_languageIndex = 0;
bool g_authoring = false;
}  // namespace

void SetDevModelLibrary(IDevModelLibrary* library) { g_modelLibrary = library; }
IDevModelLibrary* GetDevModelLibrary() { return g_modelLibrary; }
void SetDevDocumentHost(IDevDocumentHost* host) { g_documentHost = host; }
IDevDocumentHost* GetDevDocumentHost() { return g_documentHost; }
void SetDevUserHost(IDevUserHost* host) { g_userHost = host; }
IDevUserHost* GetDevUserHost() { return g_userHost; }
CDevCatalogue* GetDevCatalogue() { return g_catalogue; }
void SetDevCatalogue(CDevCatalogue* catalogue) { g_catalogue = catalogue; }
void SetDevPluginLibraries(IDevPluginLibraries* libraries) { g_plugins = libraries; }
IDevPluginLibraries* GetDevPluginLibraries() { return g_plugins; }
void SetDevLanguageIndex(unsigned index) { g_languageIndex = index; }
unsigned GetDevLanguageIndex() { return g_languageIndex; }
void SetDevCatalogueAuthoring(bool on) { g_authoring = on; }
bool IsDevCatalogueAuthoring() { return g_authoring; }

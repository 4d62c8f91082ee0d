// The platform layer behind the shell's texts and languages: profile files
// read afresh at each lookup, language modules loaded by full path.
#pragma once

#include <memory>
#include <optional>

#include "app/BaseRessources.h"
#include "app/Languages.h"
#include "platform/Registry.h"

CBaseRessources::ProfileReader PlatformProfileReader();
LangModuleLoader PlatformLangModuleLoader();

// The workshop's per-user settings key, Software\<company>\<product>\1.4.
std::unique_ptr<k52::platform::Registry> OpenSettingsKey(const QString& company, const QString& product);
// The interface language the person chose, value "Lang" of that key;
// nothing when no choice is stored.
std::optional<QString> ReadLanguageChoice(const k52::platform::Registry& key);

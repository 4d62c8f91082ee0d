// The platform layer behind the shell's texts and languages: profile files
// read afresh at each lookup, language modules loaded by full path.
#pragma once

#include "app/BaseRessources.h"
#include "app/Languages.h"

CBaseRessources::ProfileReader PlatformProfileReader();
LangModuleLoader PlatformLangModuleLoader();

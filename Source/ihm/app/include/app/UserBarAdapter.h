// The session files' user bar: the function bar's user tabs, stored at the
// end of "Infos.env".
#pragma once

#include "app/SessionFiles.h"
#include "base/BaseFile.h"
#include "dev/DevBarrePersonnalisee.h"

class CUserBarAdapter : public IUserBar {
public:
    void Save(CBaseFile& file) override { GetDevBarrePersonnalisee().Save(file); }
    // A stored bar that cannot be read leaves the six default tabs.
    void Load(CBaseFile& file) override { GetDevBarrePersonnalisee().Load(file); }
    void CreateDefaultOnglets() override { GetDevBarrePersonnalisee().CreateDefaultOnglets(); }
};

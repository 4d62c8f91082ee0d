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
    bool Load(CBaseFile& file) override { return GetDevBarrePersonnalisee().Load(file); }
    // They replace whatever a file read before left, never adding to it.
    void CreateDefaultOnglets() override
    {
        GetDevBarrePersonnalisee().DeleteAllOnglets();
        GetDevBarrePersonnalisee().CreateDefaultOnglets();
    }
};

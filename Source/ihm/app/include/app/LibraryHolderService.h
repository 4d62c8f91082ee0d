// The library holder as start-up, silent mode and shut-down see it.
#pragma once

#include "app/ShellNeighbours.h"
#include "app/SilentMode.h"

class CDllBase;

class CLibraryHolderService : public ILibraryHolder, public IBridgeDisplayFlags {
public:
    // Loads the back-end libraries from the program folder (ending in '/').
    bool LoadAll(const QString& programFolder, int controllerLanguage) override;
    IBridgeDisplayFlags* DisplayFlags() override { return this; }
    void Delete() override;

    bool GetErrorDisplay(int bridge) const override;
    void SetErrorDisplay(int bridge, bool display) override;

private:
    // The bridge of silent mode's index, or null without holder.
    static CDllBase* Bridge(int bridge);
};

// What graphics ask of the application window without linking it: the
// views install a host at start-up; without one the requests are dropped.
#pragma once

class CFctMacroDef;
class IGfxDiagramView;

class IGfxAppHost {
public:
    virtual ~IGfxAppHost() = default;
    // Posts the main window's refresh request (both parameters 0): the views
    // then purge the selection frames left without a follower.
    virtual void PostRefreshViews() = 0;
    // The active window's edit or macro view, or null.
    virtual IGfxDiagramView* GetActiveEditView() { return nullptr; }
    // The open macro definition of the active document whose view is that
    // view, or null.
    virtual CFctMacroDef* FindOpenMacroDef(const IGfxDiagramView* /*view*/) { return nullptr; }
};

// The installed host, or null. Not owned.
IGfxAppHost* GetGfxAppHost();
void SetGfxAppHost(IGfxAppHost* host);

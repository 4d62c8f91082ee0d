// The main frame as the application object starts and ends it: made at its
// step of start-up, placed from the settings, its bar layout kept in the
// per-user settings key.
#pragma once

#include <memory>

#include "app/OstraneMain.h"
#include "frame/IhmMainFrame.h"

class CIhmInstruFrame;

namespace k52::platform {
class Registry;
}
namespace k52::ui {
class RecentFileList;
}

class CMainFrameHost : public IMainWindowFrame, public IRecentFiles {
public:
    CMainFrameHost(MainFrameContext context, FrameNeighbours neighbours);
    ~CMainFrameHost() override;

    bool Create() override;
    void Destroy() override;
    bool Exists() override { return m_frame != nullptr; }
    void AcceptDroppedFiles() override;
    void ApplyPlacement(const WindowPlacement& placement) override;
    WindowPlacement GetPlacement() override;
    bool InitBarLayout() override;
    QWidget* Window() const override;
    IRecentFiles* RecentFiles() override { return this; }
    IInstruFrame* InstruFrame() override;

    // The application's recent files, kept in the settings key.
    void Load(int size) override;
    void Save() override;

    CIhmMainFrame* Frame() const { return m_frame.get(); }
    // What the frame will be made with (before Create).
    FrameNeighbours& Neighbours() { return m_neighbours; }

private:
    MainFrameContext m_context;
    FrameNeighbours m_neighbours;
    std::unique_ptr<k52::platform::Registry> m_registry;
    std::unique_ptr<k52::ui::LayoutStore> m_layoutStore;
    std::unique_ptr<k52::ui::RecentFileList> m_recentFiles;
    std::unique_ptr<CIhmMainFrame> m_frame;
    std::unique_ptr<CIhmInstruFrame> m_instruFrame;  // made on first ask, detached with the window
    WindowPlacement m_placement;
    int m_recentSize = 0;
};

// The program's maker of its main frame.
std::unique_ptr<IMainWindowFrame> MakeMainFrameHost(const MainFrameContext& context);

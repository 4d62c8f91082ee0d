// The remote front panel: with no program open, the connected controller's
// face is shown and driven through a document made only to carry the
// monitor session. Commands 32954 (start) and 32955 (stop).
#pragma once

#include <functional>

class CAppFileCommands;
class CDevVexa;
class CIhmMainFrame;
class CIhmFrameProjetDoc;
class CProjectDocTemplate;

inline constexpr unsigned kCmdRemotePanelStart = 32954;
inline constexpr unsigned kCmdRemotePanelStop = 32955;

class CRemoteFrontPanel {
public:
    // The connected controller's description (the catalogue's; not owned),
    // null when it does not answer.
    using Identify = std::function<const CDevVexa*()>;

    CRemoteFrontPanel(CIhmMainFrame& frame, CAppFileCommands& files, CProjectDocTemplate& templates,
                      Identify identify);

    // 1 when the session runs.
    int StartRemoteFrontPanel();
    // 0 without an active document, else 1.
    int StopRemoteFrontPanel();
    void Install();

private:
    CIhmFrameProjetDoc* ActiveProject() const;

    CIhmMainFrame& m_frame;
    CAppFileCommands& m_files;
    CProjectDocTemplate& m_templates;
    Identify m_identify;
    bool m_stopping = false;
};

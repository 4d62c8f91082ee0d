// The main frame as the project document sees it: each call goes to the
// frame's own service. What the frame does not offer yet is said so below.
#pragma once

#include <functional>

#include "doc/DocHosts.h"
#include "doc/DocTargetHosts.h"

class CIhmMainFrame;

class CFrameDocHost : public IDocMainFrame, public IDocSessionFrame {
public:
    explicit CFrameDocHost(CIhmMainFrame& frame) : m_frame(frame) {}

    // The frame keeps its current document as the frame reads documents: a
    // project document that is not also one of those is not kept (null).
    void SetCurrentDoc(CIhmProjetDoc* document) override;
    CIhmProjetDoc* GetCurrentDoc() override;
    void SetTargetRunState(int state) override;
    void SetJauge(int total, int used, int flag) override;
    void ShowFunctionBars(bool show) override;
    void UpdateStandardBarMode(int mode) override;
    void BuildMenus(int first, int second) override;
    // Over the document manager's templates; 0 without a manager.
    int CountTemplatesWithDocuments() override;
    int CountOpenDocuments() override;
    void RefreshFunctionBars() override;
    // Runs the command through the frame's route once the caller has
    // returned to the event loop.
    void PostCommand(std::uint32_t command) override;
    void SendCommand(std::uint32_t command) override;

    // --- the controller operations' side of the frame
    bool HasMainWindow() override { return true; }
    // The frame alone agrees to no controller operation and transfers no
    // firmware: the workshop's frame host brings the controller's password
    // check and the software update (they need the dialogs).
    bool PrepareControllerOperation(int) override { return false; }
    bool DownloadFirmware() override { return false; }
    // The controller's start, the simulated clock's stop and the frame's
    // side of a mode change, as the workshop sets them; nothing without.
    void StartController(int code) override
    {
        if (m_startController)
            m_startController(code);
    }
    void StopSimulatedClock() override
    {
        if (m_stopSimulatedClock)
            m_stopSimulatedClock();
    }
    void ShowWorkingMode(int oldMode, int newMode) override
    {
        if (m_showWorkingMode)
            m_showWorkingMode(oldMode, newMode);
    }
    void SetStartController(std::function<void(int)> start) { m_startController = std::move(start); }
    void SetShowWorkingMode(std::function<void(int, int)> show) { m_showWorkingMode = std::move(show); }
    void SetStopSimulatedClock(std::function<void()> stop) { m_stopSimulatedClock = std::move(stop); }
    // Code 4 shows the front-face bar, 0 hides it.
    void ShowFaceAvantBar(int code) override;

private:
    CIhmMainFrame& m_frame;
    std::function<void(int)> m_startController;
    std::function<void()> m_stopSimulatedClock;
    std::function<void(int, int)> m_showWorkingMode;
};

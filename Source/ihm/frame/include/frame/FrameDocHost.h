// The main frame as the project document sees it: each call goes to the
// frame's own service. What the frame does not offer yet is said so below.
#pragma once

#include "doc/DocHosts.h"

class CIhmMainFrame;

class CFrameDocHost : public IDocMainFrame {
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
    void RefreshFunctionBars() override;
    // Runs the command through the frame's route once the caller has
    // returned to the event loop.
    void PostCommand(std::uint32_t command) override;

private:
    CIhmMainFrame& m_frame;
};

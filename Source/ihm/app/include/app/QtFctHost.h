// What the blocks ask of the shell, on Qt: the wait cursor and today's date.
// The block parameter dialogs come with their own issue: until then a block
// gets no dialog and its command does nothing.
#pragma once

#include "fct/FctServices.h"

class CQtFctHost : public IFctHost {
public:
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    QDate Today() const override;
    std::unique_ptr<IFctParamDialog> CreateParamDialog() override { return nullptr; }
};

// Installs the host for the blocks while the scope exists.
class CFctHostScope {
public:
    explicit CFctHostScope(IFctHost& host) { SetFctHost(&host); }
    ~CFctHostScope() { SetFctHost(nullptr); }
    CFctHostScope(const CFctHostScope&) = delete;
    CFctHostScope& operator=(const CFctHostScope&) = delete;
};

// What the blocks ask of the shell, on Qt: the wait cursor, today's date and
// the block parameter dialog. The dialog comes from the parameter pages'
// library, above this one: the program hands its maker in; without one a
// block gets no dialog and its command does nothing.
#pragma once

#include <functional>

#include "fct/FctServices.h"

using ParamDialogMaker = std::function<std::unique_ptr<IFctParamDialog>()>;

class CQtFctHost : public IFctHost {
public:
    explicit CQtFctHost(ParamDialogMaker makeDialog = {}) : m_makeDialog(std::move(makeDialog)) {}
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    QDate Today() const override;
    std::unique_ptr<IFctParamDialog> CreateParamDialog() override;

private:
    ParamDialogMaker m_makeDialog;
};

// Installs the host for the blocks while the scope exists.
class CFctHostScope {
public:
    explicit CFctHostScope(IFctHost& host) { SetFctHost(&host); }
    ~CFctHostScope() { SetFctHost(nullptr); }
    CFctHostScope(const CFctHostScope&) = delete;
    CFctHostScope& operator=(const CFctHostScope&) = delete;
};

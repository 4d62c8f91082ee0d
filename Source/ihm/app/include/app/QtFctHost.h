// What the blocks ask of the shell, on Qt: the wait cursor, today's date,
// the block parameter dialog and the generic page of plug-in blocks. Both
// come from the parameter pages' library, above this one: the program hands
// their makers in; without one a block gets no dialog (or page) and its
// command does nothing.
#pragma once

#include <functional>

#include "fct/FctServices.h"

using ParamDialogMaker = std::function<std::unique_ptr<IFctParamDialog>()>;
using MetierPageMaker = std::function<std::unique_ptr<IFctPage>(const std::uint8_t* infos)>;

class CQtFctHost : public IFctHost {
public:
    explicit CQtFctHost(ParamDialogMaker makeDialog = {}, MetierPageMaker makeMetierPage = {})
        : m_makeDialog(std::move(makeDialog)), m_makeMetierPage(std::move(makeMetierPage))
    {
    }
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    QDate Today() const override;
    std::unique_ptr<IFctParamDialog> CreateParamDialog() override;
    std::unique_ptr<IFctPage> CreateMetierPage(const std::uint8_t* infos) override;

private:
    ParamDialogMaker m_makeDialog;
    MetierPageMaker m_makeMetierPage;
};

// Installs the host for the blocks while the scope exists.
class CFctHostScope {
public:
    explicit CFctHostScope(IFctHost& host) { SetFctHost(&host); }
    ~CFctHostScope() { SetFctHost(nullptr); }
    CFctHostScope(const CFctHostScope&) = delete;
    CFctHostScope& operator=(const CFctHostScope&) = delete;
};

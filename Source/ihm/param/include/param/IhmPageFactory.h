// The pages of block dialogs by class name: a table from name to maker, which
// each page family fills through its own registration function. Installed
// at start-up as the blocks' page factory; the parameter dialog comes with it.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "fct/FctPages.h"

class CIhmPageFactory : public IFctPageFactory {
public:
    using Maker = std::function<std::unique_ptr<IFctPage>(const FctPageSettings&)>;

    void Register(std::string_view className, Maker maker);
    std::unique_ptr<IFctPage> CreatePage(std::string_view className, const FctPageSettings& settings) override;

private:
    std::map<std::string, Maker, std::less<>> m_makers;
};

// The common pages of this folder: the value page of numeric outputs.
void RegisterValuePages(CIhmPageFactory& factory);
// The page of the display blocks.
void RegisterDisplayPages(CIhmPageFactory& factory);
// The pages of the standard blocks with a page of their own: retention,
// counters, numeric, comparison, totaliser, inputs, boolean, cam, backlight.
void RegisterBlockPages(CIhmPageFactory& factory);
// The timer, time-switch, text, event, data-logging and message pages.
void RegisterTimeAndMessagePages(CIhmPageFactory& factory);

// A factory with every page registered, and the parameter dialog.
CIhmPageFactory& GetBlockPageFactory();
std::unique_ptr<IFctParamDialog> MakeBlockParamDialog();
// The generic page of a plug-in block over its library's parameter
// description (null without one).
std::unique_ptr<IFctPage> MakeMetierPage(const std::uint8_t* infos);
